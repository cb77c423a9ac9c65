/*
 * Drives the team-totals calculation through bare score grids and reads back the summary grid it
 * fills, one row per affiliation with its top-N sum, total and average. tableOf, team and
 * operator+ build the archer rows. The TeamTotals fixture runs the calculation on a Sheet it owns,
 * whose grids persist across runs, so each case also shows that the previous summary is replaced.
 * A refusal comes back as a message and leaves the summary as it was, while totals that are not
 * integers, or sums past the int range, throw ConversionError. The sheet-level command is checked
 * for taking its top count from the settings and for reporting refusals through the dialogs.
 */
#include "results/teams.h"
#include "scripteddialogs.h"
#include "test_sheet_fixture.h"

#include <QByteArrayList>

#include <vector>

using namespace velquon;
using namespace velquon::test;

namespace {

// One archer row's input. Both fields are kept as cell text, so cases can feed empty or
// non-numeric totals.
struct Member
{
    QByteArray affiliation;
    QByteArray total;
};

// A bare score table with one archer row per member.
SortGrid tableOf(const std::vector<Member> &members)
{
    // Row 0 is left as the header, so n members give n + 1 rows, and member i lands on row i + 1
    // with bib i + 1.
    SortGrid table(TableCol::Count, int(members.size()) + 1, 0, 1);
    for (int i = 0; i < int(members.size()); ++i) {
        table.setCell(TableCol::Bib, i + 1, QByteArray::number(i + 1));
        table.setCell(TableCol::Affiliation, i + 1, members[i].affiliation);
        table.setCell(TableCol::Total, i + 1, members[i].total);
    }
    return table;
}

// Every member shares the given affiliation, and the totals become decimal text in the order
// given.
std::vector<Member> team(const QByteArray &name, std::initializer_list<int> totals)
{
    std::vector<Member> members;
    for (int total : totals)
        members.push_back({name, QByteArray::number(total)});
    return members;
}

// Appends b after a and keeps the row order of both.
std::vector<Member> operator+(std::vector<Member> a, const std::vector<Member> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Team totals in grids laid out as the window's, header row included.
class TeamTotals : public ::testing::Test
{
protected:
    // The archer count excludes the header row. An empty optional means the run was accepted;
    // otherwise it holds the refusal text.
    std::optional<QString> run(const SortGrid &table, int topCount = 6)
    {
        return teamTotals(table, table.rowCount() - 1, topCount, grids);
    }
    // Summary rows 1 to its row count - 1, cells joined by ',' and rows by '/'.
    QByteArray summary() const
    {
        QByteArrayList rows;
        for (int row = 1; row < sheet.teamSummary.rowCount(); ++row) {
            QList<QByteArray> cells = sheet.teamSummary.rowTexts(row);
            rows << QByteArrayList(cells).join(',');
        }
        return rows.join('/');
    }

    // Shared by every run in a test, so a later run sees the rows an earlier run left behind.
    Sheet sheet{ProgramSettings{}};
    // Points the calculation at the sheet's own team list, member tables and summary grid.
    TeamGrids grids{sheet.teamList, sheet.memberTable, sheet.sortedMembers, sheet.teamSummary};
};

} // namespace

TEST_F(TeamTotals, SumsAndAverages)
{
    struct Case
    {
        const char *name;
        std::vector<Member> members;
        int topCount;
        const char *summary;
    };
    // Top six of eight: 600+590+580+570+560+550 = 3450, all eight sum to 4520, and 4520 / 8 = 565.
    // An average divides by every member of the team, so an empty total gives 600 / 2 = 300 and
    // zeros give 1100 / 5 = 220. Averages show four significant digits, so 1001 / 4 = 250.25
    // becomes 250.3. Teams go by top sum, largest first, with equal sums in case-insensitive name
    // order, and Club and club stay apart.
    const Case cases[] = {
            {"TopSixOfEight",
             team("A", {560, 600, 530, 590, 580, 570, 550, 540}),
             6,
             "A,3450,4520,565"},
            {"FewerThanTopCount", team("A", {600, 500, 400}), 6, "A,1500,1500,500"},
            {"TopZero", team("A", {600, 500}), 0, "A,0,1100,550"},
            {"Averages",
             team("a", {400, 434, 400}) + team("b", {500, 500}) + team("c", {250, 251, 250, 250}),
             6,
             "a,1234,1234,411.3/c,1001,1001,250.3/b,1000,1000,500"},
            {"BestTopSumFirst",
             team("A", {300, 300}) + team("B", {700}) + team("C", {400, 100}),
             1,
             "B,700,700,700/C,400,500,250/A,300,600,300"},
            {"EqualTopSumsInCaseInsensitiveListOrder",
             team("b", {500}) + team("C", {500}) + team("a", {500}) + team("B2", {500}),
             6,
             "a,500,500,500/b,500,500,500/B2,500,500,500/C,500,500,500"},
            {"CaseDistinctTeams",
             team("Club", {600}) + team("club", {100}) + team("Club", {500, 400}),
             6,
             "Club,1500,1500,500/club,100,100,100"},
            {"EmptyAffiliationIsNoTeam",
             team("A", {600}) + team("", {900, 800}),
             6,
             "A,600,600,600"},
            {"EmptyTotalCountsForTheAverage",
             team("A", {600}) + std::vector<Member>{{"A", ""}},
             6,
             "A,600,600,300"},
            {"ZeroTotalsTakeNoPlace", team("A", {0, 0, 600, 0, 500}), 2, "A,1100,1100,220"},
            {"NoTeams", team("", {600}), 6, ",,,"},
            // 3143 / 40 = 78.575 exactly; as a binary double it lies just below the half.
            {"HalvesRoundUpOnTheExactQuotient",
             team("H", {101, 78, 78, 78, 78, 78, 78, 78, 78, 78, 78, 78, 78, 78,
                        78,  78, 78, 78, 78, 78, 78, 78, 78, 78, 78, 78, 78, 78,
                        78,  78, 78, 78, 78, 78, 78, 78, 78, 78, 78, 78}),
             6,
             "H,491,3143,78.58"},
    };
    // Cases run one after another on the same fixture sheet, and the team list must be empty again
    // after each run.
    for (const Case &c : cases) {
        const SortGrid table = tableOf(c.members);
        EXPECT_EQ(run(table, c.topCount), std::nullopt) << c.name;
        EXPECT_EQ(summary(), QByteArray(c.summary)) << c.name;
        EXPECT_EQ(sheet.teamList.count(), 0) << c.name;
    }
}

TEST_F(TeamTotals, RowsOfAnEarlierRunAreReplacedOrCleared)
{
    // Three teams fill rows 1 to 3 below the header.
    run(tableOf(team("A", {600}) + team("B", {500}) + team("C", {400})));
    ASSERT_EQ(sheet.teamSummary.rowCount(), 4);

    // One team leaves a row count of 2, so summary() reads only row 1.
    run(tableOf(team("D", {300})));
    EXPECT_EQ(summary(), "D,300,300,300");
    // Rows beyond the count are hidden, not cleared.
    EXPECT_EQ(sheet.teamSummary.cell(0, 2), "B");

    // With no team at all, one blank row remains, and the header row keeps an empty first cell and
    // the three column captions.
    run(tableOf(team("", {300})));
    EXPECT_EQ(summary(), ",,,");
    EXPECT_EQ(sheet.teamSummary.rowTexts(0),
              (QList<QByteArray>{"", sj("上位6名計"), sj("合計"), sj("平均")}));
}

// Each case first runs a one-team table, so that a refusal can be seen to leave that summary in
// place.
TEST_F(TeamTotals, RefusalsLeaveTheSummaryUnchanged)
{
    // teams(n) gives n one-member teams, T0 to T(n-1).
    auto teams = [](int count) {
        std::vector<Member> members;
        for (int t = 0; t < count; ++t)
            members.push_back({"T" + QByteArray::number(t), "500"});
        return members;
    };
    // members(n) gives team A n members with totals 100 to 100 + n - 1, between optional rows
    // placed before and after.
    auto members = [](int count, std::vector<Member> before = {}, std::vector<Member> after = {}) {
        std::vector<Member> list = before;
        for (int m = 0; m < count; ++m)
            list.push_back({"A", QByteArray::number(100 + m)});
        return list + after;
    };
    // Zero and empty totals placed before 99 real members are not counted against the member
    // limit, yet any member after the 99th, even one with a zero total, is refused.
    const std::vector<Member> zeros = {{"A", "0"}, {"A", ""}, {"A", "0"}};
    struct Case
    {
        const char *name;
        std::vector<Member> members;
        std::optional<QString> refusal;
    };
    const Case cases[] = {
            {"NinetyNineTeams", teams(99), std::nullopt},
            {"HundredTeams", teams(100), QStringLiteral("チームが多すぎます")},
            {"NinetyNineMembers", members(99), std::nullopt},
            {"HundredthMember", members(100), QStringLiteral("チームに人が多すぎます")},
            {"ZerosBeforeTakeNoPlace", members(99, zeros), std::nullopt},
            {"AnyMemberAfterNinetyNine",
             members(99, {}, {{"A", "0"}}),
             QStringLiteral("チームに人が多すぎます")},
    };
    for (const Case &c : cases) {
        run(tableOf(team("Old", {600})));
        ASSERT_EQ(summary(), "Old,600,600,600");
        EXPECT_EQ(run(tableOf(c.members)), c.refusal) << c.name;
        if (c.refusal) {
            EXPECT_EQ(summary(), "Old,600,600,600") << c.name;
            EXPECT_EQ(sheet.teamList.count(), 0) << c.name;
        } else {
            EXPECT_NE(summary(), "Old,600,600,600") << c.name;
        }
    }
    // A full team of 99 sums all its members.
    run(tableOf(members(99)));
    // Totals 100 to 198 sum to 99 × 100 + 99 × 98 / 2 = 14751 in the total column.
    EXPECT_EQ(sheet.teamSummary.cell(2, 1), QByteArray::number(99 * 100 + 99 * 98 / 2));
    // The top six are 198 down to 193: 6 × 198 - (0+1+2+3+4+5) = 1173.
    EXPECT_EQ(sheet.teamSummary.cell(1, 1), QByteArray::number(6 * 198 - 15));
}

TEST_F(TeamTotals, NonNumberTotalRaisesTheConversionError)
{
    // A leading space and a decimal point are rejected as well as letters, and the run throws
    // rather than returning a refusal.
    for (const QByteArray total : {QByteArray("abc"), QByteArray(" 5"), QByteArray("5.0")}) {
        try {
            run(tableOf(team("A", {600}) + std::vector<Member>{{"A", total}}));
            ADD_FAILURE() << total.constData();
        } catch (const ConversionError &e) {
            EXPECT_EQ(e.message(),
                      QStringLiteral("'%1' は整数ではありません").arg(QString::fromLatin1(total)));
        }
    }
}

// Each affiliation is listed once, ordered ignoring letter case, but names that differ only in
// case both stay. Empty affiliations are skipped, and the stale entry is dropped.
TEST(collectTeams, ListsEachAffiliationOnceCaseInsensitively)
{
    const SortGrid table = tableOf(std::vector<Member>{{"club", ""},
                                                       {"B", ""},
                                                       {"", ""},
                                                       {"Club", ""},
                                                       {"a", ""},
                                                       {"club", ""},
                                                       {"B", ""},
                                                       {"Club", ""},
                                                       {sj("弓道部"), ""}});
    TextList teams;
    teams.add("stale");
    collectTeams(teams, table);
    EXPECT_EQ(teams.items(), (QList<QByteArray>{"a", "B", "club", "Club", sj("弓道部")}));
    // The list's own sorted flag stays off. The order checked above is the one collectTeams
    // produced.
    EXPECT_FALSE(teams.sorted());

    // A table whose only affiliation is empty leaves the list empty.
    collectTeams(teams, tableOf({{"", "600"}}));
    EXPECT_EQ(teams.count(), 0);
}

// The sheet's TeamTopCount of 1 gives a top sum of 300 from 100, 200 and 300, with total 600 and
// average 200, and no dialog is shown.
TEST(TeamTotalsCommand, UsesTheSheetsSettingsAndShowsRefusalsWithAnEmptyCaption)
{
    ProgramSettings settings;
    settings.TeamTopCount = 1;
    Sheet sheet(settings);
    sheet.archerCountField.setValue(3);
    for (int row = 1; row <= 3; ++row) {
        sheet.scoreTable.setCell(TableCol::Affiliation, row, "A");
        sheet.scoreTable.setCell(TableCol::Total, row, QByteArray::number(100 * row));
    }
    ScriptedDialogs dialogs;
    teamTotals(sheet, dialogs);
    EXPECT_TRUE(dialogs.asked().isEmpty());
    EXPECT_EQ(sheet.teamSummary.rowTexts(1), (QList<QByteArray>{"A", "300", "600", "200"}));

    // Giving 100 archers their own affiliation makes 100 teams, one over the limit. The scripted
    // Ok answers the message box.
    sheet.archerCountField.setValue(100);
    for (int row = 1; row <= 100; ++row)
        sheet.scoreTable.setCell(TableCol::Affiliation, row, "T" + QByteArray::number(row));
    dialogs.answer(DialogButton::Ok);
    teamTotals(sheet, dialogs);
    ASSERT_EQ(dialogs.asked().size(), 1);
    EXPECT_EQ(dialogs.asked()[0].kind, DialogRequest::Kind::Message);
    EXPECT_EQ(dialogs.asked()[0].caption, QString());
    EXPECT_EQ(dialogs.asked()[0].text, QStringLiteral("チームが多すぎます"));
    EXPECT_EQ(dialogs.asked()[0].buttons, QStringList{QStringLiteral("OK")});
    // The refused run leaves the first run's row in place.
    EXPECT_EQ(sheet.teamSummary.rowTexts(1), (QList<QByteArray>{"A", "300", "600", "200"}));
}

TEST_F(TeamTotals, SumsThatWouldNotReadBackAreRefusedWithTheSummaryUnchanged)
{
    run(tableOf(team("Old", {600})));
    ASSERT_EQ(summary(), "Old,600,600,600");
    // The top-two sum fits; the sum of all three does not.
    const SortGrid table = tableOf(team("A", {2000000000, 147483647, 1}));
    try {
        run(table, 2);
        ADD_FAILURE() << "no conversion error";
    } catch (const ConversionError &e) {
        // The overflowing sum is reported as cell text that does not read back as an integer.
        EXPECT_EQ(e.message(), QStringLiteral("'2147483648' は整数ではありません"));
    }
    // The error is raised before any row is written, so the old summary stays.
    EXPECT_EQ(summary(), "Old,600,600,600");
    // At the top of the range every sum is written.
    EXPECT_EQ(run(tableOf(team("A", {2000000000, 147483647})), 2), std::nullopt);
    EXPECT_EQ(sheet.teamSummary.cell(2, 1), QByteArray("2147483647"));
}
