#pragma once

#include "platform/userdialogs.h"
#include "results/teams.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>

namespace velquon {

class Sheet;
class SortGrid;
class StringGrid;
class TextList;

// The four team graphs: one line per team over the 24 ends of a round.
enum class GraphKind {
    EndTotal,      // "チームエンド毎合計点": sum of the members' scores at the end
    EndAverage,    // "チームエンド毎平均点": that sum divided by the member count
    Cumulative,    // "チーム累計合計点": end totals summed from end 1
    BestCumulative // "チーム上位者累計合計点": sum of the TeamTopCount best running totals
};

// Why a graph could not be drawn; the texts are the message boxes' (refusalText).
enum class GraphOutcome { Ready, TooManyTeams, TooManyMembers, NoTeams };
QString refusalText(GraphOutcome outcome);

// The most teams a graph shows, one line each.
inline constexpr int GraphLineCount = 15;
inline constexpr int GraphEndCount = 24;
// The series table's column holding each team's member count.
inline constexpr int GraphMemberCountCol = 40;

// The grids the graph commands work in (the sheet's hidden ones).
struct GraphGrids
{
    TextList &teamList;
    SortGrid &memberTable;   // 101 x 101 outside a graph command, 18 x 18 during one
    SortGrid &sortedMembers; // row t: team t's values of the current end, highest first
    SortGrid &graphSeries;   // row t: team name, ends 1 to 24 in columns 1 to 24, count in 40
    SortGrid &runningTotals; // best-cumulative only: archers' running totals after each end
};

// The sheet's hidden grids.
GraphGrids graphGrids(Sheet &sheet);

// Fills the series table with the graph of the score table's archer rows 1 to `archers`,
// teams in the team list's order; member counts read every row of the table. The member
// table is 18 x 18 while this runs and 101 x 101 again afterwards, however it ends. A
// refusal leaves the series table part way; a score that is not a whole number raises
// ConversionError. topCount (best-cumulative only) is taken within 0 to 15.
GraphOutcome graphSeries(GraphKind kind,
                         const StringGrid &table,
                         int archers,
                         int topCount,
                         const GraphGrids &grids);

// The end total of every listed team at end column `endCol` (11 to 34) into series-table
// column endCol - 10: the sum of its members' scores; memberRows are the teams' archer rows
// of the table (teamMemberRows of results/teams.h).
GraphOutcome sumTeamEnd(const StringGrid &table,
                        const TeamMemberRows &memberRows,
                        int endCol,
                        const GraphGrids &grids);
// As sumTeamEnd over the running-total copy, summing each team's `topCount` highest values.
GraphOutcome
sumTeamEndBest(const TeamMemberRows &memberRows, int endCol, int topCount, const GraphGrids &grids);

// The lines of the graph window, kept between showings until the next graph clears them.
struct GraphPoint
{
    double value = 0;
    QByteArray label; // shown on the bottom axis; line 1's points carry "1" to "24"
};
struct GraphLine
{
    QByteArray title = " "; // the legend text; " " for a line no team uses
    QList<GraphPoint> points;
};
using GraphLines = std::array<GraphLine, GraphLineCount>;

// The graph window as the commands see it: its lines, and its modal showing, which gives
// Ok when the window was closed with its OK button and Cancel otherwise.
class GraphDisplay
{
public:
    virtual ~GraphDisplay() = default;
    virtual DialogButton showModal() = 0;
    GraphLines lines;
};

// Loads the series table's rows 1 to `teams` into the lines: line t gets team t's name and
// its 24 values.
void fillGraphLines(GraphLines &lines, const SortGrid &series, int teams);

// The window's graph commands on the sheet, with its TeamTopCount: a refusal is shown as a
// message box with an empty caption and no graph; with no team at all the lines are
// cleared first. After closing with OK every line's title is " " again.
void showGraph(GraphKind kind, Sheet &sheet, GraphDisplay &display, UserDialogs &dialogs);
void endTotalGraph(Sheet &sheet, GraphDisplay &display, UserDialogs &dialogs);
void endAverageGraph(Sheet &sheet, GraphDisplay &display, UserDialogs &dialogs);
void cumulativeGraph(Sheet &sheet, GraphDisplay &display, UserDialogs &dialogs);
void bestCumulativeGraph(Sheet &sheet, GraphDisplay &display, UserDialogs &dialogs);

} // namespace velquon
