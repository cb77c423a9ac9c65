/*
 * Finds archer rows by bib and selects one with the end cursor on its first empty end, asking the
 * operator when several rows share the bib. ScanBurst tells a scanner from a person by timing. An
 * Enter that closes a quick enough, long enough burst returns the code; slower typing returns an
 * empty text.
 */
#include "scannedbib.h"

#include "grid/stringgrid.h"
#include "platform/userdialogs.h"
#include "publish/missingends.h"
#include "sheet/layout.h"
#include "sheet/sheet.h"
#include "text/cp932.h"

namespace velquon {

std::vector<int> rowsWithBib(const StringGrid &table, const QByteArray &bib)
{
    std::vector<int> rows;
    // An empty bib matches nothing, so the blank bib cells of unfilled rows are never returned.
    if (bib.isEmpty())
        return rows;
    for (int row = table.fixedRows(); row < table.rowCount(); ++row) {
        if (table.cellView(TableCol::Bib, row) == bib)
            rows.push_back(row);
    }
    return rows;
}

namespace {

// "3行目: 山田 (東京)" for the question.
QString describeRow(const StringGrid &table, int row)
{
    QString line
            = QStringLiteral("%1行目: %2").arg(row).arg(fromCp932(table.cell(TableCol::Name, row)));
    const QByteArray affiliation = table.cell(TableCol::Affiliation, row);
    if (!affiliation.isEmpty())
        line += QStringLiteral(" (%1)").arg(fromCp932(affiliation));
    return line;
}

// The operator's choice among rows sharing one bib, asked row by row; -1 for none.
int chooseAmong(const StringGrid &table,
                UserDialogs &dialogs,
                const QByteArray &bib,
                const std::vector<int> &rows)
{
    // Every question lists all the rows, so the operator sees the alternatives while answering for
    // one row at a time.
    QStringList lines;
    for (const int row : rows)
        lines << describeRow(table, row);
    for (const int row : rows) {
        const QString text
                = QStringLiteral("ゼッケン %1 の選手が%2人います:\n%3\n\n%4 を選びますか？")
                          .arg(visibleCp932(bib))
                          .arg(rows.size())
                          .arg(lines.join(QLatin1Char('\n')), describeRow(table, row));
        // Yes picks this row and No moves on to the next. Any other answer stops the asking, and
        // No to every row also gives -1.
        switch (confirm(dialogs, text, true)) {
        case DialogButton::Yes:
            return row;
        case DialogButton::No:
            continue;
        default:
            return -1;
        }
    }
    return -1;
}

} // namespace

bool jumpToScannedBib(Sheet &sheet, UserDialogs &dialogs, const QByteArray &bib)
{
    const std::vector<int> rows = rowsWithBib(sheet.scoreTable, bib);
    if (rows.empty()) {
        showMessage(dialogs,
                    QString(),
                    QStringLiteral("ゼッケン %1 の選手はいません").arg(visibleCp932(bib)));
        return false;
    }
    const int row
            = rows.size() == 1 ? rows.front() : chooseAmong(sheet.scoreTable, dialogs, bib, rows);
    if (row < 0)
        return false;
    selectArcherForEntry(sheet, row);
    return true;
}

void selectArcherForEntry(Sheet &sheet, int row)
{
    sheet.scoreTable.setRow(row);
    const EndPosition end = firstEmptyEnd(sheet.scoreTable, row).value_or(EndPosition{});
    sheet.endGrid.setCurrentCell(end.end, end.distance);
}

void ScanBurst::character(QChar c, qint64 ms)
{
    // Example: characters at 100, 110 and 200 ms. The 90 ms gap exceeds MaxGapMs, so the text
    // restarts with the third character.
    if (!pending(ms))
        m_text.clear();
    m_text += c;
    m_last = ms;
}

QString ScanBurst::enter(qint64 ms)
{
    QString scanned;
    // The Enter must itself come within MaxGapMs of the last character. A single quick key plus
    // Enter stays below MinLength.
    if (pending(ms) && m_text.size() >= MinLength)
        scanned = m_text;
    clear();
    return scanned;
}

bool ScanBurst::pending(qint64 ms) const
{
    return !m_text.isEmpty() && ms - m_last <= MaxGapMs;
}

void ScanBurst::clear()
{
    m_text.clear();
}

} // namespace velquon
