/*
 * Tests the team graphs. graphSeries groups archers by affiliation into teams and writes per-team
 * series into the sheet's graph tables; the graph commands then pass those series to a
 * GraphDisplay. Test tables are built from Archer records: row i + 1 gets bib i + 1, the
 * affiliation and the end scores from the first end on. The Graphs fixture calls graphSeries on
 * the sheet's grids and reads back rows of the series table. The GraphCommand fixture fills the
 * sheet's score table and records every showing. Checks cover each series kind, the archer count,
 * refusals for too many teams or members or no teams, and sums that are not numbers or overflow.
 */
#include "graphs/teamgraphs.h"
#include "results/teams.h"
#include "scripteddialogs.h"
#include "test_sheet_fixture.h"

#include <QByteArrayList>

#include <vector>

using namespace velquon;
using namespace velquon::test;

namespace {

// An archer of a team with the scores of the first ends; later ends stay empty.
struct Archer
{
    // Used as the team name.
    QByteArray affiliation;
    // Scores of ends 1, 2 and so on; missing ends stay empty cells.
    QList<QByteArray> ends;
};

SortGrid tableOf(const std::vector<Archer> &archers)
{
    // Row 0 is the header, so archer i sits on row i + 1.
    SortGrid table(TableCol::Count, int(archers.size()) + 1, 0, 1);
    for (int i = 0; i < int(archers.size()); ++i) {
        table.setCell(TableCol::Bib, i + 1, QByteArray::number(i + 1));
        table.setCell(TableCol::Affiliation, i + 1, archers[i].affiliation);
        for (int e = 0; e < archers[i].ends.size(); ++e)
            table.setCell(TableCol::end(1, 1) + e, i + 1, archers[i].ends[e]);
    }
    return table;
}

// Every end of the round shot with the same score.
QList<QByteArray> allEnds(int score)
{
    // GraphEndCount copies of the score, one for each end.
    return QList<QByteArray>(GraphEndCount, QByteArray::number(score));
}

// `count` teams "T00", "T01" … of one archer each.
std::vector<Archer> teams(int count)
{
    std::vector<Archer> archers;
    for (int t = 0; t < count; ++t)
        archers.push_back({QByteArray::number(t).rightJustified(2, '0').prepend('T'), {"50"}});
    return archers;
}

// The graph commands' grids, laid out as the window's.
class Graphs : public ::testing::Test
{
protected:
    // A negative archer count means every row under the header.
    GraphOutcome run(GraphKind kind, const SortGrid &table, int topCount = 6, int archers = -1)
    {
        return graphSeries(
                kind, table, archers < 0 ? table.rowCount() - 1 : archers, topCount, grids);
    }
    // Row t of the series table: the name, the values of the given ends and the count.
    QByteArray row(int t, std::initializer_list<int> ends) const
    {
        // Column 0 holds the team name and GraphMemberCountCol the number of members.
        QByteArrayList cells{sheet.graphSeries.cell(0, t)};
        for (int e : ends)
            cells << sheet.graphSeries.cell(e, t);
        cells << sheet.graphSeries.cell(GraphMemberCountCol, t);
        return cells.join(',');
    }
    // Any graph run, refused or not, must give back the member table at 101 by 101 and leave the
    // team list empty.
    void expectTotalsTableSize() const
    {
        EXPECT_EQ(sheet.memberTable.colCount(), 101);
        EXPECT_EQ(sheet.memberTable.rowCount(), 101);
        EXPECT_EQ(sheet.teamList.count(), 0);
    }

    Sheet sheet{ProgramSettings{}};
    GraphGrids grids = graphGrids(sheet);
};

} // namespace

TEST_F(Graphs, SeriesOfEachKind)
{
    // Running totals after ends 1 and 2: 50, 52, 54 and 110, 100, 108.
    const std::vector<Archer> threeArchers
            = {{"A", {"50", "60"}}, {"A", {"52", "48"}}, {"A", {"54", "54"}}};
    // row1 is the team name, the values of the listed end columns and the member count. For the
    // three archers, EndTotal gives 50 + 52 + 54 = 156 and 60 + 48 + 54 = 162, with 0 for unshot
    // ends 3 and 24; Cumulative gives 156, then 318, held to end 24.
    struct Case
    {
        const char *name;
        GraphKind kind;
        std::vector<Archer> archers;
        int topCount;
        std::initializer_list<int> ends;
        const char *row1;
    };
    // BestCumulative sums the topCount best running totals: with two, 54 + 52 = 106 after end 1
    // and 110 + 108 = 218 after end 2. EndAverage of 50, 52 and 55 is 157 / 3 = 52.3333. Twenty
    // archers with only zeros are counted but not refused.
    const Case cases[] = {
            {"EndTotal", GraphKind::EndTotal, threeArchers, 6, {1, 2, 3, 24}, "A,156,162,0,0,3"},
            {"EndAverage", GraphKind::EndAverage, threeArchers, 6, {1, 2, 3}, "A,52,54,0,3"},
            {"UnevenAverage",
             GraphKind::EndAverage,
             {{"A", {"50"}}, {"A", {"52"}}, {"A", {"55"}}},
             6,
             {1},
             "A,52.3333,3"},
            {"Cumulative",
             GraphKind::Cumulative,
             threeArchers,
             6,
             {1, 2, 3, 24},
             "A,156,318,318,318,3"},
            {"BestCumulativeTopTwo",
             GraphKind::BestCumulative,
             threeArchers,
             2,
             {1, 2, 24},
             "A,106,218,218,3"},
            {"BestCumulativeFewerThanTop",
             GraphKind::BestCumulative,
             threeArchers,
             6,
             {1, 2},
             "A,156,318,3"},
            // Sorted columns past the member places are never summed.
            {"TopCountAboveFifteenIsClamped",
             GraphKind::BestCumulative,
             threeArchers,
             99,
             {1, 2},
             "A,156,318,3"},
            {"EmptyEndsCountZero",
             GraphKind::EndTotal,
             {{"A", {"", "10", ""}}, {"A", {"5", "", ""}}},
             6,
             {1, 2, 3},
             "A,5,10,0,2"},
            {"ZeroScoresTakeNoPlace",
             GraphKind::EndTotal,
             std::vector<Archer>(20, Archer{"A", {"0", "0", ""}}),
             6,
             {1, 3},
             "A,0,0,20"},
    };
    // The series table holds a header and one row for the single team.
    for (const Case &c : cases) {
        const SortGrid table = tableOf(c.archers);
        EXPECT_EQ(run(c.kind, table, c.topCount), GraphOutcome::Ready) << c.name;
        EXPECT_EQ(row(1, c.ends), QByteArray(c.row1)) << c.name;
        EXPECT_EQ(sheet.graphSeries.rowCount(), 2) << c.name;
        expectTotalsTableSize();
    }
}

TEST_F(Graphs, CumulativeEndsWithTheTeamsWholeRound)
{
    std::vector<Archer> archers = {{"B", allEnds(60)}, {"a", allEnds(30)}, {"B", allEnds(9)}};
    // With a's first end empty, its running total starts at 0 and ends at 23 × 30 = 690; B's two
    // members give 69 per end, so 24 × 69 = 1656.
    archers[1].ends[0] = "";
    const SortGrid table = tableOf(archers);
    ASSERT_EQ(run(GraphKind::Cumulative, table), GraphOutcome::Ready);
    // Teams in case-insensitive order, not by score.
    EXPECT_EQ(row(1, {1, 2, 24}), "a,0,30,690,1");
    EXPECT_EQ(row(2, {1, 2, 24}), "B,69,138,1656,2");
    ASSERT_EQ(run(GraphKind::EndTotal, table), GraphOutcome::Ready);
    EXPECT_EQ(row(2, {1, 24}), "B,69,69,2");
}

TEST_F(Graphs, OnlyArchersUpToTheCountAreSummedButAllAreCounted)
{
    const SortGrid table = tableOf({{"A", allEnds(10)}, {"B", allEnds(20)}, {"A", allEnds(30)}});
    for (GraphKind kind : {GraphKind::EndTotal, GraphKind::BestCumulative}) {
        // With an archer count of 1, only row 1 is summed, yet A still counts both its members and
        // B is listed with zero values.
        ASSERT_EQ(run(kind, table, 6, 1), GraphOutcome::Ready);
        EXPECT_EQ(row(1, {1}), "A,10,2");
        // B exists only beyond the archer count.
        EXPECT_EQ(row(2, {1, 12, 24}), "B,0,0,0,1");
    }
}

TEST_F(Graphs, Refusals)
{
    // Fifteen is the limit for teams and for members; the sixteenth member is refused even with a
    // score of 0.
    std::vector<Archer> fifteen(15, Archer{"A", {"10"}});
    std::vector<Archer> sixteen = fifteen;
    sixteen.push_back({"A", {"10"}});
    std::vector<Archer> sixteenWithZero = fifteen;
    sixteenWithZero.push_back({"A", {"0"}});
    struct Case
    {
        const char *name;
        std::vector<Archer> archers;
        GraphOutcome outcome;
    };
    const Case cases[] = {
            {"FifteenTeams", teams(15), GraphOutcome::Ready},
            {"SixteenTeams", teams(16), GraphOutcome::TooManyTeams},
            {"FifteenMembers", fifteen, GraphOutcome::Ready},
            {"SixteenthMember", sixteen, GraphOutcome::TooManyMembers},
            {"AnySixteenthMember", sixteenWithZero, GraphOutcome::TooManyMembers},
            {"NoAffiliation", {{"", {"10"}}, {"", {"20"}}}, GraphOutcome::NoTeams},
    };
    // Both kinds must refuse alike and give the member table back each time.
    for (GraphKind kind : {GraphKind::EndTotal, GraphKind::BestCumulative}) {
        for (const Case &c : cases) {
            EXPECT_EQ(run(kind, tableOf(c.archers)), c.outcome) << c.name;
            expectTotalsTableSize();
        }
    }
    EXPECT_EQ(refusalText(GraphOutcome::TooManyTeams), QStringLiteral("チームが多すぎます"));
    EXPECT_EQ(refusalText(GraphOutcome::TooManyMembers), QStringLiteral("チームに人が多すぎます"));
    EXPECT_EQ(refusalText(GraphOutcome::NoTeams), QStringLiteral("チームがありません"));
}

TEST_F(Graphs, ANonNumberScoreStopsWithTheMemberTableGivenBack)
{
    // The second end of the first archer is not a number; the error quotes its text.
    const SortGrid table = tableOf({{"A", {"50", "x5"}}, {"A", {"40"}}});
    for (GraphKind kind : {GraphKind::EndTotal, GraphKind::BestCumulative}) {
        try {
            run(kind, table);
            ADD_FAILURE() << "no conversion error";
        } catch (const ConversionError &e) {
            EXPECT_EQ(e.message(), QStringLiteral("'x5' は整数ではありません"));
        }
        expectTotalsTableSize();
    }
    // Team totals after the failed graph still has its 100 places per team.
    std::vector<Archer> many(99, Archer{"A", {}});
    SortGrid totalsTable = tableOf(many);
    for (int row = 1; row < totalsTable.rowCount(); ++row)
        totalsTable.setCell(TableCol::Total, row, "100");
    const TeamGrids totals{
            sheet.teamList, sheet.memberTable, sheet.sortedMembers, sheet.teamSummary};
    // No refusal comes back, and the summary's cell (2, 1) holds 99 × 100 = 9900.
    EXPECT_EQ(teamTotals(totalsTable, 99, 6, totals), std::nullopt);
    EXPECT_EQ(sheet.teamSummary.cell(2, 1), "9900");
}

namespace {

// The graph window as a test sees it: records what each showing displayed.
class RecordingDisplay : public GraphDisplay
{
public:
    // Records the lines as they are at the moment of showing and returns the scripted button.
    DialogButton showModal() override
    {
        shown.push_back(lines);
        return result;
    }
    DialogButton result = DialogButton::Ok;
    std::vector<GraphLines> shown;
};

QList<QByteArray> titles(const GraphLines &lines)
{
    QList<QByteArray> list;
    for (const GraphLine &line : lines)
        list << line.title;
    return list;
}

} // namespace

class GraphCommand : public SheetFixture
{
protected:
    // Sets the archer count and copies rows 1 to n of a built table into the sheet's score table.
    void setArchers(const std::vector<Archer> &archers)
    {
        sheet.archerCountField.setValue(int(archers.size()));
        const SortGrid table = tableOf(archers);
        for (int row = 1; row <= int(archers.size()); ++row)
            sheet.scoreTable.setRowTexts(row, table.rowTexts(row));
    }

    RecordingDisplay display;
    ScriptedDialogs dialogs;
};

TEST_F(GraphCommand, ShowsOneLinePerTeamAndResetsTitlesAfterOk)
{
    setArchers({{"b", {"10", "20"}}, {"A", {"30"}}});
    cumulativeGraph(sheet, display, dialogs);
    ASSERT_EQ(display.shown.size(), 1u);
    const GraphLines &shown = display.shown[0];
    // A (30) comes before b, with unused lines titled " ". b's running total is 10, then 30, held
    // to end 24; end labels 1 to 24 appear only on the first line, and the third line has no
    // points.
    QList<QByteArray> expectedTitles(GraphLineCount, " ");
    expectedTitles[0] = "A";
    expectedTitles[1] = "b";
    EXPECT_EQ(titles(shown), expectedTitles);
    ASSERT_EQ(shown[0].points.size(), GraphEndCount);
    EXPECT_EQ(shown[0].points[0].value, 30);
    EXPECT_EQ(shown[1].points[1].value, 30);
    EXPECT_EQ(shown[1].points[23].value, 30);
    for (int e = 0; e < GraphEndCount; ++e) {
        EXPECT_EQ(shown[0].points[e].label, QByteArray::number(e + 1));
        EXPECT_TRUE(shown[1].points[e].label.isEmpty());
    }
    EXPECT_TRUE(shown[2].points.isEmpty());
    EXPECT_TRUE(dialogs.asked().isEmpty());
    // Closed with OK: titles back to " ", points kept.
    EXPECT_EQ(titles(display.lines), QList<QByteArray>(GraphLineCount, " "));
    EXPECT_EQ(display.lines[1].points.size(), GraphEndCount);

    // Closed with Cancel the titles stay as shown, and b's first end average is 10.
    display.result = DialogButton::Cancel;
    endAverageGraph(sheet, display, dialogs);
    EXPECT_EQ(titles(display.lines), expectedTitles);
    EXPECT_EQ(display.lines[1].points[0].value, 10);
}

TEST_F(GraphCommand, RefusalsShowTheirMessageAndNoGraph)
{
    setArchers({{"A", {"30"}}});
    endTotalGraph(sheet, display, dialogs);
    ASSERT_EQ(display.shown.size(), 1u);

    struct Case
    {
        const char *name;
        std::vector<Archer> archers;
        const char *message;
        bool pointsKept;
    };
    const Case cases[] = {
            {"TooManyTeams", teams(16), "チームが多すぎます", true},
            {"NoTeams", {{"", {"30"}}}, "チームがありません", false},
    };
    for (const Case &c : cases) {
        setArchers(c.archers);
        dialogs.answer(DialogButton::Ok);
        bestCumulativeGraph(sheet, display, dialogs);
        EXPECT_EQ(display.shown.size(), 1u) << c.name;
        ASSERT_FALSE(dialogs.asked().isEmpty());
        EXPECT_EQ(dialogs.asked().back().caption, QString()) << c.name;
        EXPECT_EQ(dialogs.asked().back().text, QString::fromUtf8(c.message)) << c.name;
        EXPECT_EQ(display.lines[0].points.size(), c.pointsKept ? GraphEndCount : 0) << c.name;
    }
}

// With a top count of 1 each team's running total stays at its single 50, and the fifteen teams
// T00 to T14 fill every line in order.
TEST_F(GraphCommand, FifteenTeamsFillEveryLine)
{
    setArchers(teams(15));
    sheet.settings.TeamTopCount = 1;
    bestCumulativeGraph(sheet, display, dialogs);
    ASSERT_EQ(display.shown.size(), 1u);
    for (int t = 0; t < GraphLineCount; ++t) {
        EXPECT_EQ(display.shown[0][t].title,
                  QByteArray::number(t).rightJustified(2, '0').prepend('T'));
        EXPECT_EQ(display.shown[0][t].points.last().value, 50);
    }
}

// Every number a graph writes into its tables reads back: a team's end sum or running
// total outside the 32-bit range is refused on its digits.
TEST_F(Graphs, SumsThatWouldNotReadBackAreRefused)
{
    // 2000000000 + 2000000000 = 4000000000 passes 2147483647: the first table overflows an end sum
    // across two members, the second a running total across two ends.
    const SortGrid endSum = tableOf({{"A", {"2000000000"}}, {"A", {"2000000000"}}});
    const SortGrid running = tableOf({{"A", {"2000000000", "2000000000"}}});
    const struct
    {
        GraphKind kind;
        const SortGrid &table;
    } cases[] = {{GraphKind::EndTotal, endSum},
                 {GraphKind::Cumulative, running},
                 {GraphKind::BestCumulative, running}};
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.kind));
        try {
            run(c.kind, c.table);
            ADD_FAILURE() << "no conversion error";
        } catch (const ConversionError &e) {
            EXPECT_EQ(e.message(), QStringLiteral("'4000000000' は整数ではありません"));
        }
    }
}
