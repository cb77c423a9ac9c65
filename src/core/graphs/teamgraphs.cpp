/*
 * Builds the data of four team graphs from the score table: for each of the 24 end columns, sumEnd
 * places every team's member values in the small member table, has them sorted, and writes each
 * team's sum into one row of the series table. graphSeries drives that loop. It reads the raw
 * table, or a running-total copy for the best-cumulative graph, then adds member counts and turns
 * the per-end sums into running sums or averages. GraphMemberTable shrinks the shared member table
 * for the command, and it restores the table and empties the team list on every exit. showGraph
 * shows a refusal as a message box, or loads the series rows into the window's lines and shows the
 * window modally.
 */
#include "teamgraphs.h"

#include "grid/rawcell.h"
#include "grid/sortgrid.h"
#include "results/rankings.h"
#include "results/teams.h"
#include "sheet/layout.h"
#include "sheet/sheet.h"
#include "sheet/textlist.h"
#include "text/failure.h"
#include "text/numbers.h"

#include <algorithm>
#include <charconv>

namespace velquon {

namespace {

// A graph command works in an 18 x 18 member table: 16 places per team, place 16 never
// taken, so at most 15 teams of 15 scoring members.
constexpr int kGraphTableSize = 18;
constexpr int kMemberPlaces = 16;
constexpr int kMaxTeams = 15;
// The size team totals needs.
constexpr int kTotalsTableSize = 101;

constexpr int kFirstEndCol = TableCol::end(1, 1);
constexpr int kLastEndCol = kFirstEndCol + GraphEndCount - 1;

// The member table is the team totals' scratch space too: it gets its size back however a
// graph command ends, also through a conversion error.
class GraphMemberTable
{
public:
    // Resizing on construction means the object must exist before anything fills the member table.
    // Its destructor then runs on a normal return, an early refusal and an exception alike.
    GraphMemberTable(SortGrid &members, TextList &teams)
        : m_members(members)
        , m_teams(teams)
    {
        m_members.setColCount(kGraphTableSize);
        m_members.setRowCount(kGraphTableSize);
    }
    ~GraphMemberTable()
    {
        m_members.setColCount(kTotalsTableSize);
        m_members.setRowCount(kTotalsTableSize);
        m_teams.clear();
    }
    GraphMemberTable(const GraphMemberTable &) = delete;
    GraphMemberTable &operator=(const GraphMemberTable &) = delete;

private:
    SortGrid &m_members;
    TextList &m_teams;
};

// The per-end step of every graph: the sum of each team's `summed` highest values of the
// source's column endCol into the series table.
GraphOutcome sumEnd(const StringGrid &source,
                    const TeamMemberRows &memberRows,
                    int endCol,
                    int summed,
                    const GraphGrids &grids)
{
    SortGrid &members = grids.memberTable;
    static const QByteArray zero("0");
    // Row 0 and column 0 are left as they are. Places 1 to 17 of every row restart at "0", so
    // places no member takes read as 0.
    for (int row = 1; row < kGraphTableSize; ++row) {
        for (int col = 1; col < kGraphTableSize; ++col)
            members.setCell(col, row, zero);
    }
    const int teamCount = grids.teamList.count();
    if (teamCount > kMaxTeams)
        return GraphOutcome::TooManyTeams;
    if (!placeTeamMembers(source, memberRows, grids.teamList, endCol, kMemberPlaces, members))
        return GraphOutcome::TooManyMembers;
    sortTeamMembers(members, teamCount, kMemberPlaces, grids.sortedMembers);

    SortGrid &series = grids.graphSeries;
    // There are at least two rows even with no team, so row 1 exists for the member-count step of
    // graphSeries; 3 teams give rows 0 to 3.
    series.setRowCount(std::max(teamCount + 1, 2));
    // The first end column maps to series column 1 and kFirstEndCol + 23 maps to column 24.
    const int valueCol = endCol - kFirstEndCol + 1;
    for (int t = 1; t <= teamCount; ++t) {
        qint64 sum = 0;
        // Rows are sorted highest first, so the first `summed` columns are the best values. With
        // summed 3 and values 9, 7, 5, 0 the sum is 21.
        for (int col = 1; col <= summed; ++col)
            sum += strToInt(grids.sortedMembers.cell(col, t));
        series.setCell(0, t, grids.sortedMembers.cell(0, t));
        series.setCell(valueCol, t, sumToStr(sum));
    }
    return GraphOutcome::Ready;
}

// The running-total copy: columns 1 to 34 of the table's rows, each end column holding the
// archer's total after that end (an empty end counts 0).
void copyRunningTotals(const StringGrid &table, SortGrid &running)
{
    running.setColCount(table.colCount());
    running.setRowCount(table.rowCount());
    static const QByteArray zero("0");
    char digits[24];
    for (int row = 1; row < table.rowCount(); ++row) {
        for (int col = 1; col < kFirstEndCol; ++col)
            running.setCell(col, row, rawCell(table, col, row));
        // The first end keeps its text; every later one becomes the sum so far.
        const QByteArray first = rawCell(table, kFirstEndCol, row);
        running.setCell(kFirstEndCol, row, first.isEmpty() ? zero : first);
        qint64 total = first.isEmpty() ? 0 : strToInt(first);
        // Ends "9", empty and "7" become 9, 9 and 16.
        for (int col = kFirstEndCol + 1; col <= kLastEndCol; ++col) {
            const QByteArray score = rawCell(table, col, row);
            total += score.isEmpty() ? 0 : strToInt(score);
            // The digits are written before the range check so the error can carry the overflowing
            // total. The exception copies them, because the raw-data view only borrows the local
            // buffer.
            const auto end = std::to_chars(digits, digits + sizeof digits, total).ptr;
            const QByteArray text = QByteArray::fromRawData(digits, end - digits);
            if (!fitsInt(total))
                throw ConversionError(QByteArray(text));
            running.setCell(col, row, text);
        }
    }
}

// Works in place. Cumulative replaces end e by the sum of ends 1 to e, so 10, 12, 8 become 10, 22,
// 30. EndAverage divides each end by the member count that graphSeries wrote before this runs.
void transformSeries(GraphKind kind, SortGrid &series)
{
    if (kind != GraphKind::Cumulative && kind != GraphKind::EndAverage)
        return;
    for (int t = 1; t < series.rowCount(); ++t) {
        if (kind == GraphKind::Cumulative) {
            qint64 total = 0;
            for (int e = 1; e <= GraphEndCount; ++e) {
                total += strToInt(series.cell(e, t));
                series.setCell(e, t, sumToStr(total));
            }
        } else {
            const int count = strToInt(series.cell(GraphMemberCountCol, t));
            for (int e = 1; e <= GraphEndCount; ++e) {
                const double average = double(strToInt(series.cell(e, t))) / count;
                series.setCell(e, t, formatGeneral(average, 6));
            }
        }
    }
}

} // namespace

GraphGrids graphGrids(Sheet &sheet)
{
    return {sheet.teamList,
            sheet.memberTable,
            sheet.sortedMembers,
            sheet.graphSeries,
            sheet.runningTotals};
}

QString refusalText(GraphOutcome outcome)
{
    switch (outcome) {
    case GraphOutcome::TooManyTeams:
        return QStringLiteral("チームが多すぎます");
    case GraphOutcome::TooManyMembers:
        return QStringLiteral("チームに人が多すぎます");
    case GraphOutcome::NoTeams:
        return QStringLiteral("チームがありません");
    case GraphOutcome::Ready:
        break;
    }
    return {};
}

GraphOutcome sumTeamEnd(const StringGrid &table,
                        const TeamMemberRows &memberRows,
                        int endCol,
                        const GraphGrids &grids)
{
    return sumEnd(table, memberRows, endCol, kMemberPlaces, grids);
}

// topCount is clamped first: 20 sums the 15 best places, and a negative count sums nothing, giving
// 0 for every team.
GraphOutcome
sumTeamEndBest(const TeamMemberRows &memberRows, int endCol, int topCount, const GraphGrids &grids)
{
    // Sorted columns past the member places hold what team totals left there.
    return sumEnd(
            grids.runningTotals, memberRows, endCol, std::clamp(topCount, 0, kMaxTeams), grids);
}

GraphOutcome graphSeries(
        GraphKind kind, const StringGrid &table, int archers, int topCount, const GraphGrids &grids)
{
    const bool best = kind == GraphKind::BestCumulative;
    if (best)
        copyRunningTotals(table, grids.runningTotals);
    const StringGrid &source = best ? grids.runningTotals : table;

    // It is declared before collectTeams, so any refusal or exception from here on restores the
    // member table and empties the team list.
    GraphMemberTable scratch(grids.memberTable, grids.teamList);
    collectTeams(grids.teamList, source);
    // The archers and their affiliations stay the same through the 24 ends.
    const TeamMemberRows memberRows = teamMemberRows(source, archers, grids.teamList);
    for (int col = kFirstEndCol; col <= kLastEndCol; ++col) {
        const GraphOutcome outcome = best ? sumTeamEndBest(memberRows, col, topCount, grids)
                                          : sumTeamEnd(source, memberRows, col, grids);
        if (outcome != GraphOutcome::Ready)
            return outcome;
    }

    SortGrid &series = grids.graphSeries;
    // Counts cover every row of the source and are keyed by the team name in series column 0; a
    // name with no entry gets 0.
    const QHash<QByteArray, int> counts = affiliationCounts(source);
    for (int t = 1; t < series.rowCount(); ++t)
        series.setCell(GraphMemberCountCol, t, QByteArray::number(counts.value(series.cell(0, t))));
    // This is checked only after the loop, so with an empty team list the end loop still runs
    // before the refusal.
    if (grids.teamList.count() == 0)
        return GraphOutcome::NoTeams;
    transformSeries(kind, series);
    return GraphOutcome::Ready;
}

// Every line is reset first, so lines beyond the teams shown read as unused. Teams past the 15th
// get no line.
void fillGraphLines(GraphLines &lines, const SortGrid &series, int teams)
{
    for (GraphLine &line : lines) {
        line.title = " ";
        line.points.clear();
    }
    for (int t = 1; t <= std::min(teams, GraphLineCount); ++t) {
        GraphLine &line = lines[t - 1];
        line.title = series.cell(0, t);
        line.points.reserve(GraphEndCount);
        for (int e = 1; e <= GraphEndCount; ++e) {
            const QByteArray text = series.cell(e, t);
            long double value = 0;
            if (!toExtended(text, &value))
                throw ConversionError(text);
            line.points.append({double(value), t == 1 ? QByteArray::number(e) : QByteArray()});
        }
    }
}

void showGraph(GraphKind kind, Sheet &sheet, GraphDisplay &display, UserDialogs &dialogs)
{
    const GraphOutcome outcome = graphSeries(kind,
                                             sheet.scoreTable,
                                             sheetArcherCount(sheet),
                                             sheet.settings.TeamTopCount,
                                             graphGrids(sheet));
    if (outcome == GraphOutcome::NoTeams) {
        for (GraphLine &line : display.lines)
            line.points.clear();
    }
    if (outcome != GraphOutcome::Ready) {
        showMessage(dialogs, QString(), refusalText(outcome));
        return;
    }
    // Row 0 is not a team, so rowCount - 1 is the number of team rows.
    fillGraphLines(display.lines, sheet.graphSeries, sheet.graphSeries.rowCount() - 1);
    if (display.showModal() == DialogButton::Ok) {
        for (GraphLine &line : display.lines)
            line.title = " ";
    }
}

void endTotalGraph(Sheet &sheet, GraphDisplay &display, UserDialogs &dialogs)
{
    showGraph(GraphKind::EndTotal, sheet, display, dialogs);
}

void endAverageGraph(Sheet &sheet, GraphDisplay &display, UserDialogs &dialogs)
{
    showGraph(GraphKind::EndAverage, sheet, display, dialogs);
}

void cumulativeGraph(Sheet &sheet, GraphDisplay &display, UserDialogs &dialogs)
{
    showGraph(GraphKind::Cumulative, sheet, display, dialogs);
}

void bestCumulativeGraph(Sheet &sheet, GraphDisplay &display, UserDialogs &dialogs)
{
    showGraph(GraphKind::BestCumulative, sheet, display, dialogs);
}

} // namespace velquon
