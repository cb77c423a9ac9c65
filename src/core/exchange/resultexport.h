#pragma once

#include "live/resultssnapshot.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace velquon {

class StringGrid;

// One cell of an exported table.
struct ExportCell
{
    enum class Kind { Empty, Number, Text };
    Kind kind = Kind::Empty;
    double number = 0;
    QString text; // a text cell's text; a number cell's text as the sheet holds it

    static ExportCell ofNumber(double value, const QString &text)
    {
        return {Kind::Number, value, text};
    }
    static ExportCell ofText(const QString &text)
    {
        return text.isEmpty() ? ExportCell{} : ExportCell{Kind::Text, 0, text};
    }
};

// A table of results: row 0 its header row, column widths fitted to the texts.
struct ExportTable
{
    QString name;
    std::vector<std::vector<ExportCell>> rows;
    std::vector<int> widths; // in characters, a wide (Japanese) character counting two
};

// The results of a score table for other programs: the individual results (every column of
// the table, ends, subtotals, Total, Hits, 10s and Xs as numbers) and the team totals.
struct ResultExport
{
    int teamTopCount = 0;
    ExportTable archers;  // "個人成績": the archer rows 1 to `archers` that are not blank
    ExportTable teams;    // "団体成績": team, top-N sum, sum, average; best first
    QString teamsRefusal; // why there are no team totals (too many teams or members)

    // Pure: the table is only read. A Total that is not a whole number gives no team totals
    // (the reason in teamsRefusal), as too many teams do.
    static ResultExport fromTable(const StringGrid &table, int archers, int teamTopCount);
};

// The individual results as UTF-8 comma-separated text with a byte-order mark (so Excel
// reads Japanese intact), CR LF line ends, fields quoted where they hold a comma, a quote
// or a line end. A text that a spreadsheet would run as a formula is written with a
// leading apostrophe, so it is shown as text.
QByteArray resultsCsv(const ResultExport &results);

// The results as the results server's "/api/v1/results" document (live/livepages.h) of
// the same source, change 0: archers in ranking order with their ranks, ends and counts,
// the teams and the distance labels, so a program reads an exported file and the server
// alike.
QByteArray resultsJson(const SnapshotSource &source);

// The text a spreadsheet must show as it is: a leading apostrophe before one that would
// otherwise start a formula (looksLikeFormula).
QString spreadsheetText(const QString &text);

} // namespace velquon
