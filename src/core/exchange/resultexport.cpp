/*
 * Builds the export of a score table. archerTable turns the header row and each non-blank archer
 * row into cells, reading score columns (Total up to Remark1) as numbers where they parse as whole
 * numbers. teamTable runs teamTotals on its own work grids and reads their summary rows. fromTable
 * builds both tables with one Cp932Converter and then sizes their columns with fitWidths.
 * resultsCsv writes only the archer table, passing text cells through spreadsheetText and quoting
 * fields where needed.
 */
#include "resultexport.h"

#include "entrylist.h"
#include "grid/sortgrid.h"
#include "live/livepages.h"
#include "results/rankings.h"
#include "results/teams.h"
#include "sheet/layout.h"
#include "sheet/textlist.h"
#include "text/cp932.h"
#include "text/numbers.h"

namespace velquon {

namespace {

// Bounds on a column's width in display columns; widths start at kMinWidth and never pass
// kMaxWidth.
constexpr int kMinWidth = 4;
constexpr int kMaxWidth = 60;

// Code points in these ranges take two display columns, everything else one.
bool isWide(char32_t c)
{
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF)
           || (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF)
           || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60)
           || (c >= 0xFFE0 && c <= 0xFFE6) || c >= 0x20000;
}

// Counts by code point, so a surrogate pair counts once: "ab漢" gives 1 + 1 + 2 = 4.
int displayWidth(const QString &text)
{
    int width = 0;
    for (char32_t c : text.toUcs4())
        width += isWide(c) ? 2 : 1;
    return width;
}

// A column's width is its widest text plus 2, clamped: "合計" gives 4 + 2 = 6, and a text 70 wide
// gives 60. widths grows to the longest row, so a short row leaves later columns as they are.
void fitWidths(ExportTable &table)
{
    for (const std::vector<ExportCell> &row : table.rows) {
        if (table.widths.size() < row.size())
            table.widths.resize(row.size(), kMinWidth);
        for (size_t col = 0; col < row.size(); ++col) {
            const int width = displayWidth(row[col].text) + 2;
            table.widths[col]
                    = std::clamp(std::max(table.widths[col], width), kMinWidth, kMaxWidth);
        }
    }
}

// A cell the sheet keeps as a number: a whole number is a number, anything else its text.
ExportCell scoreCell(const QByteArray &bytes, Cp932Converter &converter)
{
    int value = 0;
    // A number cell keeps the sheet's own bytes as its text, read as Latin-1.
    if (tryStrToInt(bytes, &value))
        return ExportCell::ofNumber(value, QString::fromLatin1(bytes));
    return ExportCell::ofText(converter.decode(bytes));
}

// The team summary's decimal texts (the average) are written in the locale's separator.
ExportCell decimalCell(const QByteArray &bytes, Cp932Converter &converter)
{
    long double value = 0;
    // Empty bytes are never parsed and become an Empty cell through ofText.
    if (!bytes.isEmpty() && toExtended(bytes, &value))
        return ExportCell::ofNumber(double(value), QString::fromLatin1(bytes));
    return ExportCell::ofText(converter.decode(bytes));
}

bool isScoreColumn(int col)
{
    return col >= TableCol::Total && col < TableCol::Remark1;
}

ExportTable archerTable(const StringGrid &table, int archers, Cp932Converter &converter)
{
    ExportTable out;
    out.name = QStringLiteral("個人成績");
    // At least TableCol::Count columns, so every fixed column is exported even from a narrower
    // grid.
    const int columns = std::max(table.colCount(), int(TableCol::Count));
    std::vector<ExportCell> header;
    for (int col = 0; col < columns; ++col) {
        QString text = converter.decode(table.cell(col, 0));
        // A remark column with no header text is named 備考1 to 備考3 by its place.
        if (text.isEmpty() && col >= TableCol::Remark1 && col <= TableCol::Remark3)
            text = QStringLiteral("備考%1").arg(col - TableCol::Remark1 + 1);
        header.push_back(ExportCell::ofText(text));
    }
    out.rows.push_back(std::move(header));
    // The archer count is clamped to the grid's last row: with archers 50 and rowCount 31, rows 1
    // to 30 are read.
    for (int row = 1; row <= std::min(archers, table.rowCount() - 1); ++row) {
        if (isBlankArcherRow(table, row))
            continue;
        std::vector<ExportCell> cells;
        cells.reserve(columns);
        for (int col = 0; col < columns; ++col) {
            const QByteArray bytes = table.cell(col, row);
            cells.push_back(isScoreColumn(col) ? scoreCell(bytes, converter)
                                               : ExportCell::ofText(converter.decode(bytes)));
        }
        out.rows.push_back(std::move(cells));
    }
    return out;
}

ExportTable teamTable(const StringGrid &table,
                      int archers,
                      int topCount,
                      QString *refusal,
                      Cp932Converter &converter)
{
    ExportTable out;
    out.name = QStringLiteral("団体成績");
    // Work grids of the team totals' own shape, so the sheet's summary is left alone.
    TextList teamList;
    SortGrid members(101, 101, 1, 1);
    SortGrid sorted(20, 101, 1, 1);
    SortGrid summary(4, 2, 1, 1);
    // A refusal comes either as the returned text or as a thrown Failure; both end up in *refusal.
    try {
        if (const std::optional<QString> refused
            = teamTotals(table,
                         std::min(archers, table.rowCount() - 1),
                         topCount,
                         {teamList, members, sorted, summary}))
            *refusal = *refused;
    } catch (const Failure &failure) {
        *refusal = failure.message();
    }
    out.rows.push_back({ExportCell::ofText(QStringLiteral("チーム")),
                        ExportCell::ofText(converter.decode(teamTopHeader(topCount))),
                        ExportCell::ofText(QStringLiteral("合計")),
                        ExportCell::ofText(QStringLiteral("平均"))});
    // A refused team table keeps only its header row.
    if (!refusal->isEmpty())
        return out;
    // Summary rows with no team name are passed over; the columns are team, top-N sum, sum and
    // average.
    for (int row = 1; row < summary.rowCount(); ++row) {
        if (summary.cell(0, row).isEmpty())
            continue;
        out.rows.push_back({ExportCell::ofText(converter.decode(summary.cell(0, row))),
                            scoreCell(summary.cell(1, row), converter),
                            scoreCell(summary.cell(2, row), converter),
                            decimalCell(summary.cell(3, row), converter)});
    }
    return out;
}

// A field of the comma-separated text, quoted where it must be.
QString csvField(const ExportCell &cell)
{
    const QString text
            = cell.kind == ExportCell::Kind::Text ? spreadsheetText(cell.text) : cell.text;
    // A field is quoted only when it holds a comma, a quote, CR or LF.
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n')
        && !text.contains(u'\r'))
        return text;
    QString quoted = text;
    // Quotes inside the field are doubled: a"b becomes "a""b".
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

} // namespace

ResultExport ResultExport::fromTable(const StringGrid &table, int archers, int teamTopCount)
{
    ResultExport results;
    results.teamTopCount = teamTopCount;
    Cp932Converter converter;
    results.archers = archerTable(table, archers, converter);
    results.teams = teamTable(table, archers, teamTopCount, &results.teamsRefusal, converter);
    fitWidths(results.archers);
    fitWidths(results.teams);
    return results;
}

QByteArray resultsJson(const SnapshotSource &source)
{
    // The same snapshot the server builds, taken at change 0.
    return resultsJson(buildResultsSnapshot(source, 0));
}

QString spreadsheetText(const QString &text)
{
    // A leading tab or CR gets the apostrophe too, as a formula-like text does.
    if (looksLikeFormula(text) || text.startsWith(u'\t') || text.startsWith(u'\r'))
        return u'\'' + text;
    return text;
}

QByteArray resultsCsv(const ResultExport &results)
{
    QString text;
    for (const std::vector<ExportCell> &row : results.archers.rows) {
        for (size_t col = 0; col < row.size(); ++col) {
            if (col > 0)
                text += u',';
            text += csvField(row[col]);
        }
        text += QStringLiteral("\r\n");
    }
    // EF BB BF is the UTF-8 byte-order mark.
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

} // namespace velquon
