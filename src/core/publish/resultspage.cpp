#include "resultspage.h"

#include "grid/stringgrid.h"
#include "io/atomicwrite.h"
#include "platform/shell.h"
#include "sheet/sheet.h"
#include "text/cp932.h"

#include <QDir>

#include <algorithm>
#include <cstring>

namespace velquon {

namespace {

constexpr QByteArrayView kEol = "\r\n";
constexpr QByteArrayView kCellOpen = "<TD ALIGN=\"center\"> ";
constexpr QByteArrayView kCellClose = " </TD>";
constexpr QByteArrayView kBlankHeading = "<TD> &nbsp; </TD>";

// How a layout index reads: summary or detailed, all four distances or the first half,
// and the headings of the affiliation and remark 2 columns.
struct PageLayout
{
    bool detailed;
    int distances;
    bool school;
};

PageLayout pageLayout(int layout)
{
    return {layout >= 4, layout % 4 < 2 ? DistanceCount : 2, layout % 2 == 1};
}

// The page's fixed Japanese texts, encoded once.
struct PageTexts
{
    QByteArray rank = cp932(QStringLiteral("順位"));
    QByteArray name = cp932(QStringLiteral("氏名"));
    QByteArray affiliation = cp932(QStringLiteral("所属"));
    QByteArray age = cp932(QStringLiteral("年齢"));
    QByteArray school = cp932(QStringLiteral("学校名"));
    QByteArray year = cp932(QStringLiteral("学年"));
    QByteArray tens = cp932(QStringLiteral("１０"));
    QByteArray xs = cp932(QStringLiteral("Ｘ"));
};

const PageTexts &pageTexts()
{
    static const PageTexts texts;
    return texts;
}

// The longest form of one byte once escaped.
constexpr qsizetype kMaxEntity = 6;

// Appends the page's text into one buffer sized ahead, so a data cell costs a few copies
// and no allocation: the detailed page of a full sheet has 38,000 of them.
class PageWriter
{
public:
    explicit PageWriter(qsizetype expectedSize) { grow(expectedSize); }

    void line(QByteArrayView text)
    {
        char *out = room(text.size() + kEol.size());
        out = put(out, text);
        m_end = put(out, kEol);
    }
    // A heading cell: fixed text, not escaped.
    void heading(QByteArrayView text) { pieces(kCellOpen, text, kCellClose, false); }
    // A line made of fixed pieces around an outside text that is escaped.
    void escapedLine(QByteArrayView before, QByteArrayView text, QByteArrayView after)
    {
        pieces(before, text, after, true);
    }
    // A data cell: the cell's text, or the filler of an empty cell.
    void dataCell(const StringGrid &table, int col, int row)
    {
        const QByteArrayView text = table.cellView(col, row);
        if (!text.isEmpty())
            pieces(kCellOpen, text, kCellClose, true);
        else if (col == TableCol::Total || col == TableCol::Hits)
            line("<TD ALIGN=\"center\">  &nbsp;  </TD>");
        else
            line("<TD ALIGN=\"center\"> &nbsp;   </TD>");
    }

    QByteArray take()
    {
        m_page.truncate(m_end - m_page.data());
        return std::move(m_page);
    }

private:
    void pieces(QByteArrayView before, QByteArrayView text, QByteArrayView after, bool escaped)
    {
        char *out = room(before.size() + kMaxEntity * text.size() + after.size() + kEol.size());
        out = put(out, before);
        out = escaped ? putEscaped(out, text) : put(out, text);
        out = put(out, after);
        m_end = put(out, kEol);
    }
    // Where the next `size` bytes go.
    char *room(qsizetype size)
    {
        const qsizetype used = m_end - m_page.data();
        if (m_page.size() - used < size)
            grow(std::max(2 * m_page.size(), used + size));
        return m_end;
    }
    void grow(qsizetype size)
    {
        const qsizetype used = m_end ? m_end - m_page.data() : 0;
        m_page.resize(size);
        m_end = m_page.data() + used;
    }
    static char *put(char *out, QByteArrayView text)
    {
        if (text.isEmpty())
            return out;
        std::memcpy(out, text.data(), size_t(text.size()));
        return out + text.size();
    }
    static char *putEscaped(char *out, QByteArrayView text)
    {
        for (const char c : text) {
            switch (c) {
            case '&':
                out = put(out, "&amp;");
                break;
            case '<':
                out = put(out, "&lt;");
                break;
            case '>':
                out = put(out, "&gt;");
                break;
            case '"':
                out = put(out, "&quot;");
                break;
            default:
                *out++ = c;
            }
        }
        return out;
    }

    QByteArray m_page;
    char *m_end = nullptr;
};

void writeHead(PageWriter &page, QByteArrayView title)
{
    page.line("<HTML>");
    page.line("<HEAD>");
    page.escapedLine("<TITLE>", title, "</TITLE>");
    page.line("</HEAD>");
    page.escapedLine("<H1><CENTER>", title, "</CENTER></H1>");
    page.line("<Table border>");
}

void writeNameHeadings(PageWriter &page, const PageLayout &layout)
{
    const PageTexts &texts = pageTexts();
    page.heading(texts.rank);
    page.heading(texts.name);
    page.heading(layout.school ? texts.school : texts.affiliation);
    page.heading(layout.school ? texts.year : texts.age);
}

void writeCountHeadings(PageWriter &page)
{
    page.heading("Hits");
    page.heading(pageTexts().tens);
    page.heading(pageTexts().xs);
    page.line("</TR>");
}

void writeSummaryHeadings(PageWriter &page, const PageLayout &layout, const DistanceLabels &labels)
{
    page.line("<TR ALIGN=\"center\" >");
    writeNameHeadings(page, layout);
    for (int d = 0; d < layout.distances; ++d)
        page.escapedLine(kCellOpen, labels[d], kCellClose);
    page.heading("Total");
    writeCountHeadings(page);
}

void writeDetailedHeadings(PageWriter &page, const PageLayout &layout, const DistanceLabels &labels)
{
    // The spacing of the distance cells differs between A, B and the others; the page has
    // always been written this way and readers' copies compare equal to it.
    static constexpr QByteArrayView kDistanceOpen[DistanceCount]
            = {"<TD COLSPAN=7>", "<TD  COLSPAN=7> ", "<TD COLSPAN=7> ", "<TD COLSPAN=7> "};
    page.line("<TR ALIGN=\"center\" >");
    for (int i = 0; i < 4; ++i)
        page.line(kBlankHeading);
    for (int d = 0; d < layout.distances; ++d)
        page.escapedLine(kDistanceOpen[d], labels[d], kCellClose);
    for (int i = 0; i < 4; ++i)
        page.line(kBlankHeading);
    page.line("</TR>");

    page.line("<TR >");
    writeNameHeadings(page, layout);
    static constexpr QByteArrayView kEndHeadings[EndsPerDistance + 1]
            = {"1", "2", "3", "4", "5", "6", "Total"};
    for (int d = 0; d < layout.distances; ++d) {
        for (QByteArrayView heading : kEndHeadings)
            page.heading(heading);
    }
    page.heading("G-Total");
    writeCountHeadings(page);
}

void writeBodyRow(PageWriter &page, const StringGrid &table, int row, const PageLayout &layout)
{
    page.line("<TR >");
    for (int col : {TableCol::Remark1, TableCol::Name, TableCol::Affiliation, TableCol::Remark2})
        page.dataCell(table, col, row);
    for (int d = 1; d <= layout.distances; ++d) {
        if (layout.detailed) {
            for (int e = 1; e <= EndsPerDistance; ++e)
                page.dataCell(table, TableCol::end(d, e), row);
        }
        page.dataCell(table, TableCol::subtotal(d), row);
    }
    for (int col : {TableCol::Total, TableCol::Hits, TableCol::Tens, TableCol::Xs})
        page.dataCell(table, col, row);
    page.line("</TR>");
}

} // namespace

const QStringList &resultsPageLayoutNames()
{
    static const QStringList names{
            QStringLiteral("順位を備考-1、年齢を備考-2にする（順位-氏名-所属-年齢-結果）"),
            QStringLiteral("順位を備考-1、学年を備考-2にする（順位-氏名-学校名-学年-結果）"),
            QStringLiteral("順位を備考-1、年齢を備考-2にし、前半の結果のみにする（順位-氏名-所属-"
                           "年齢-結果）"),
            QStringLiteral("順位を備考-1、学年を備考-2にし、前半の結果のみにする（順位-氏名-学校名-"
                           "学年-結果）"),
            QStringLiteral("順位を備考-1、年齢を備考-2にする（順位-氏名-所属-年齢-詳細結果）"),
            QStringLiteral("順位を備考-1、学年を備考-2にする（順位-氏名-学校名-学年-詳細結果）"),
            QStringLiteral("順位を備考-1、年齢を備考-2にし、前半の結果のみにする（順位-氏名-所属-"
                           "年齢-詳細結果）"),
            QStringLiteral("順位を備考-1、学年を備考-2にし、前半の結果のみにする（順位-氏名-学校名-"
                           "学年-詳細結果）"),
    };
    return names;
}

QByteArray escapeHtml(QByteArrayView text)
{
    PageWriter escaped(text.size());
    escaped.escapedLine({}, text, {});
    QByteArray result = escaped.take();
    result.chop(kEol.size());
    return result;
}

QByteArray buildResultsPage(const StringGrid &table,
                            int layout,
                            QByteArrayView title,
                            const DistanceLabels &labels)
{
    const bool known = layout >= 0 && layout < ResultsPageLayoutCount;
    const PageLayout form = pageLayout(layout);
    // The row count is read once, before the first body row.
    const int rows = table.rowCount();
    // About 36 bytes a line holds a score table's cells, so the page is built in one buffer.
    const int linesPerRow = 10 + (form.detailed ? EndsPerDistance + 1 : 1) * form.distances;
    PageWriter page(known ? qsizetype(rows + 2) * linesPerRow * 36 + 2 * title.size() : 64);
    if (known) {
        writeHead(page, title);
        if (form.detailed)
            writeDetailedHeadings(page, form, labels);
        else
            writeSummaryHeadings(page, form, labels);
        for (int row = 1; row < rows; ++row)
            writeBodyRow(page, table, row, form);
    }
    // The closing lines have no opening body or centre tag to match; browsers ignore them.
    for (QByteArrayView closing : {"</Table>", "</CENTER>", "<BR>", "<BR>", "</BODY>", "</HTML>"})
        page.line(closing);
    return page.take();
}

DistanceLabels pageDistanceLabels(const StringGrid &endGrid)
{
    DistanceLabels labels;
    for (int d = 0; d < DistanceCount; ++d)
        labels[d] = endGrid.cell(0, d + 1);
    return labels;
}

QString defaultResultsPagePath(const QString &programFolder)
{
    return outputPathInFolder(programFolder, QStringLiteral("kekka.html"));
}

QString outputPathInFolder(const QString &folder, const QString &path)
{
    const QString fileName = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    QString composed = folder + QLatin1Char('/') + fileName;
    composed.replace(QStringLiteral("//"), QStringLiteral("/"));
    return composed;
}

QByteArray resultsPageTitle(const QByteArray &title, const ProgramSettings &settings)
{
    if (!settings.TieBreakOnResultsPage)
        return title;
    return title + cp932(QStringLiteral("（%1）").arg(tieBreakCaption(settings.TieBreak)));
}

QString writeResultsPage(const Sheet &sheet, const ResultsPageChoice &choice)
{
    const QString path = choice.path.isEmpty() ? choice.path
                                               : QDir(choice.folder).absoluteFilePath(choice.path);
    // The page may live in a folder the user cannot write, or under several names (a site's
    // folder): then it is rewritten where it is.
    writeFileAtomically(path,
                        buildResultsPage(sheet.scoreTable,
                                         choice.layout,
                                         resultsPageTitle(choice.title, sheet.settings),
                                         pageDistanceLabels(sheet.endGrid)),
                        {.inPlaceFallback = true});
    return path;
}

void showResultsPage(const Sheet &sheet, const ResultsPageChoice &choice, Shell &shell)
{
    shell.openDocument(writeResultsPage(sheet, choice));
}

} // namespace velquon
