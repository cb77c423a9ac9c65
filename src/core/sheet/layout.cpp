/*
 * Writes the header texts of the score table, end grid and summary grid from fixed texts and the
 * distance labels. Every UTF-16 literal is turned into code page 932 bytes, the encoding the grid
 * cells hold. It also holds helpers for label commas, menu captions, score parsing and the score
 * table's sizes.
 */
#include "layout.h"

#include "grid/stringgrid.h"
#include "text/cp932.h"
#include "text/numbers.h"

namespace velquon {

namespace {

// Pairs a score-table column with its fixed header, for the headers that do not depend on the
// labels.
struct FixedHeader
{
    int col;
    const char16_t *text;
};

const FixedHeader kTableHeaders[] = {
        {TableCol::Bib, u"ゼッケン"},
        {TableCol::Name, u"氏　名"},
        {TableCol::Affiliation, u"所　属"},
        {TableCol::Total, u"Total"},
        {TableCol::Hits, u"Hits"},
        {TableCol::Tens, u"１０"},
        {TableCol::Xs, u"Ｘ"},
};

const char16_t *const kEndNumbers[EndsPerDistance] = {u"１", u"２", u"３", u"４", u"５", u"６"};

QByteArray text(const char16_t *utf16)
{
    return cp932(QString::fromUtf16(utf16));
}

} // namespace

void buildTableHeaders(StringGrid &table,
                       StringGrid &endGrid,
                       StringGrid &summary,
                       const DistanceLabels &labels,
                       int teamTopCount)
{
    for (const FixedHeader &header : kTableHeaders)
        table.setCell(header.col, 0, text(header.text));
    writeDistanceHeaders(table, labels);

    for (int e = 1; e <= EndsPerDistance; ++e)
        endGrid.setCell(e, 0, text(kEndNumbers[e - 1]));
    endGrid.setCell(EndGrid::SubtotalCol, 0, text(u"小計"));
    for (int d = 1; d <= DistanceCount; ++d)
        endGrid.setCell(0, d, labels[d - 1]);

    summary.setCell(1, 0, teamTopHeader(teamTopCount));
    summary.setCell(2, 0, text(u"合計"));
    summary.setCell(3, 0, text(u"平均"));
}

bool replaceLabelCommas(DistanceLabels &labels)
{
    bool replaced = false;
    // The call comes before ||, so every label is processed even after an earlier one returned
    // true.
    for (QByteArray &label : labels)
        replaced = replaceCp932Commas(label) || replaced;
    return replaced;
}

QString labelCommasReplacedNote()
{
    return QStringLiteral("設定ファイルの距離の表示名のカンマ（,）を「，」に置き換えました");
}

void writeDistanceHeaders(StringGrid &table, const DistanceLabels &labels)
{
    for (int d = 1; d <= DistanceCount; ++d) {
        const QByteArray &label = labels[d - 1];
        table.setCell(TableCol::subtotal(d), 0, label + text(u"計"));
        for (int e = 1; e <= EndsPerDistance; ++e)
            table.setCell(TableCol::end(d, e), 0, label + '-' + QByteArray::number(e));
    }
}

QByteArray teamTopHeader(int teamTopCount)
{
    return text(u"上位") + intToStr(teamTopCount) + text(u"名計");
}

QByteArray rankingMenuCaption(const QByteArray &label)
{
    return text(u"個人") + label + text(u"点数順");
}

int scoreValue(const QByteArray &cell)
{
    return cell.isEmpty() ? 0 : strToInt(cell);
}

void setScoreTableSizes(StringGrid &table)
{
    table.setDefaultColWidth(42);
    for (int col : {TableCol::Bib, TableCol::Name, TableCol::Affiliation}) {
        // Columns the table does not have get no width, so a table narrower than three columns is
        // left as it is.
        if (col < table.colCount())
            table.setColWidth(col, 66);
    }
    table.setDefaultRowHeight(15);
}

} // namespace velquon
