/*
 * Checks how tied totals are ranked. The chosen rule orders archers by hits, 10s and Xs after the
 * total, archers who are still equal share a rank, and a recorded shoot-off reorders a tied run
 * only when it names every archer in that run. The parameterized cases rank one fixed five-archer
 * table under each rule, with and without shoot-offs, and check the names and ranks written. The
 * single tests cover shared ranks, place crossing, the current row, recording shoot-offs, and the
 * rule names, captions and numbers.
 */
#include "grid/sortgrid.h"
#include "results/rankings.h"
#include "scoretable.h"
#include "sheet/layout.h"

#include <gtest/gtest.h>

#include <QByteArrayList>

#include <vector>

using namespace velquon;
using namespace velquon::test;

namespace {

// bib, name, affiliation, Total, subtotals A to D, Hits, 10s, Xs. All Totals 600 but e's:
// Hits order a b c|d, 10s order b|d c a, Xs order c a b|d.
const std::vector<const char *> kArchers = {"1,a,,600,,,,,72,20,5",
                                            "2,b,,600,,,,,71,22,4",
                                            "3,c,,600,,,,,70,21,8",
                                            "4,d,,600,,,,,70,22,4",
                                            "5,e,,590,,,,,72,30,9"};

// Each named archer gets the bib of its letter's position, a to 1 and b to 2, matching the bibs in
// kArchers. Letters past those in the table give bibs that no row has.
ShootOff shootOff(std::initializer_list<const char *> names)
{
    ShootOff result;
    for (const char *name : names)
        result.order.push_back({QByteArray(1, name[0] - 'a' + '1'), name});
    return result;
}

// Names and ranks are the Name and Remark1 columns, joined by '|'.
struct RuleCase
{
    const char *name;
    TieBreakRule rule;
    ShootOffs shootOffs;
    const char *names; // the order after the score order with ranks
    const char *ranks; // remark 1
};

class TieBreakRuleCases : public ::testing::TestWithParam<RuleCase>
{
};

} // namespace

TEST_P(TieBreakRuleCases, RanksByTheRuleThenTheShootOffs)
{
    const RuleCase &c = GetParam();
    // ScoreWithRanks writes each archer's rank to Remark1.
    SortGrid table = scoreTable(kArchers);
    rankTable(table, RankingOrder::ScoreWithRanks, nullptr, c.rule, c.shootOffs);
    EXPECT_EQ(column(table, TableCol::Name), QByteArray(c.names));
    EXPECT_EQ(column(table, TableCol::Remark1), QByteArray(c.ranks));

    // The plain score order and the affiliation order (one affiliation) agree.
    for (RankingOrder order : {RankingOrder::Score, RankingOrder::Affiliation}) {
        // A fresh table each time, since rankTable reorders the rows in place.
        SortGrid again = scoreTable(kArchers);
        rankTable(again, order, nullptr, c.rule, c.shootOffs);
        EXPECT_EQ(column(again, TableCol::Name), QByteArray(c.names)) << int(order);
    }
}

// Under HitsTensXs, c and d tie on 70 hits, and d's 22 tens put it first. Under XsTens, b and d
// tie on 4 Xs and 22 tens and share rank 3, so the next rank is 5. A shoot-off reorders a tie only
// when it names both tied archers, and absent names are passed over. Two shoot-offs that each name
// only one of b and d leave their tie as it was.
INSTANTIATE_TEST_SUITE_P(
        TieBreak,
        TieBreakRuleCases,
        ::testing::Values(
                RuleCase{"HitsTensXs", TieBreakRule::HitsTensXs, {}, "a|b|d|c|e", "1|2|3|4|5"},
                // b and d are equal in 10s and Xs: they share 1, in the order they came.
                RuleCase{"TensXs", TieBreakRule::TensXs, {}, "b|d|c|a|e", "1|1|3|4|5"},
                RuleCase{"XsTens", TieBreakRule::XsTens, {}, "c|a|b|d|e", "1|2|3|3|5"},
                RuleCase{"ShootOffResolvesTheTie",
                         TieBreakRule::TensXs,
                         {shootOff({"d", "b"})},
                         "d|b|c|a|e",
                         "1|2|3|4|5"},
                RuleCase{"ShootOffNamingAbsentArchersToo",
                         TieBreakRule::XsTens,
                         {shootOff({"x", "d", "y", "b"})},
                         "c|a|d|b|e",
                         "1|2|3|4|5"},
                // The shoot-off was between archers the default rule does not tie.
                RuleCase{"ShootOffOfNoTieChangesNothing",
                         TieBreakRule::HitsTensXs,
                         {shootOff({"d", "b"})},
                         "a|b|d|c|e",
                         "1|2|3|4|5"},
                RuleCase{"ShootOffMissingOneOfTheTiedIsIgnored",
                         TieBreakRule::TensXs,
                         {shootOff({"d", "a"}), shootOff({"b", "c"})},
                         "b|d|c|a|e",
                         "1|1|3|4|5"}),
        [](const ::testing::TestParamInfo<RuleCase> &info) {
            // Each instance is named after its case.
            return std::string(info.param.name);
        });

TEST(TieBreak, SharedRanksCountTiesAndShootOffsSplitWholeRunsOnly)
{
    // Three archers tied on everything: a shoot-off naming two of them resolves nothing; one
    // naming an archer twice neither.
    const std::vector<const char *> tied = {"1,a,,600,,,,,72,5,1",
                                            "2,b,,600,,,,,72,5,1",
                                            "3,c,,600,,,,,72,5,1",
                                            "4,d,,500,,,,,72,5,1"};
    struct Case
    {
        const char *name;
        ShootOffs shootOffs;
        std::vector<SharedRank> ranks;
    };
    // A run of three shares rank 1 with a count of 3, and d after it takes rank 4, not 2.
    const Case cases[] = {
            {"NoShootOff", {}, {{1, 3}, {1, 3}, {1, 3}, {4, 1}}},
            {"PartOfTheRun", {shootOff({"c", "a"})}, {{1, 3}, {1, 3}, {1, 3}, {4, 1}}},
            {"ArcherNamedTwice",
             {shootOff({"c", "a", "b", "a"})},
             {{1, 3}, {1, 3}, {1, 3}, {4, 1}}},
            {"WholeRun", {shootOff({"c", "a", "b"})}, {{1, 1}, {2, 1}, {3, 1}, {4, 1}}},
    };
    for (const Case &c : cases) {
        const SortGrid table = scoreTable(tied);
        EXPECT_EQ(sharedRanks(table, TieBreakRule::TensXs, c.shootOffs), c.ranks) << c.name;
    }

    // Two archers with the same bib and name cannot be told apart by a shoot-off.
    SortGrid twins = scoreTable({"1,a,,600", "1,a,,600"});
    // Neither twin row can be split by the shoot-off, so both share rank 1 with a count of 2.
    EXPECT_EQ(sharedRanks(twins, TieBreakRule::XsTens, {shootOff({"a", "b"})}),
              (std::vector<SharedRank>{{1, 2}, {1, 2}}));
}

TEST(TieBreak, ATieCrossesAPlaceWhenItStandsAcrossIt)
{
    // A tie crosses place p when its ranks hold both p and p + 1. {2,2} covers ranks 2 and 3, so
    // only place 2 is crossed, while {7,3} covers 7 to 9 and crosses 8.
    const SharedRank second{2, 2}; // ranks 2 and 3
    EXPECT_FALSE(second.crossesPlace(1));
    EXPECT_TRUE(second.crossesPlace(2));
    EXPECT_FALSE(second.crossesPlace(3));
    EXPECT_FALSE((SharedRank{4, 1}).crossesPlace(4));
    EXPECT_TRUE((SharedRank{7, 3}).crossesPlace(8));
}

TEST(TieBreak, TheCurrentArcherIsFollowedThroughTheShootOff)
{
    SortGrid table = scoreTable({"1,a,,600", "2,b,,600", "3,c,,600"});
    // Row 1 holds a. After the shoot-off puts a last, the current row moves with it to row 3.
    table.setRow(1);
    applyShootOffs(table, TieBreakRule::HitsTensXs, {shootOff({"c", "b", "a"})});
    EXPECT_EQ(column(table, TableCol::Name), "c|b|a");
    EXPECT_EQ(table.row(), 3);
}

TEST(TieBreak, RecordingAShootOffReplacesTheOnesNamingItsArchers)
{
    ShootOffs shootOffs = {shootOff({"a", "b"}), shootOff({"c", "d"}), shootOff({"e", "f"})};
    // Every stored shoot-off that shares an archer with the new one, here a,b and c,d, is removed,
    // and the new one is appended.
    recordShootOff(shootOffs, shootOff({"d", "b", "g"}));
    EXPECT_EQ(shootOffs, (ShootOffs{shootOff({"e", "f"}), shootOff({"d", "b", "g"})}));
    // A one-archer shoot-off removes e,f but is not itself kept.
    recordShootOff(shootOffs, shootOff({"f"}));
    EXPECT_EQ(shootOffs, (ShootOffs{shootOff({"d", "b", "g"})}));
}

TEST(TieBreak, RulesHaveNamesCaptionsAndNumbers)
{
    // For every rule, its name and number map back to it, and the total is the first ranking key.
    for (int n = 0; n < TieBreakRuleCount; ++n) {
        const TieBreakRule rule = TieBreakRule(n);
        EXPECT_EQ(tieBreakRuleNamed(QLatin1String(tieBreakName(rule))), rule);
        EXPECT_EQ(tieBreakRuleFromNumber(n), rule);
        EXPECT_EQ(rankingKeys(rule).front(), TableCol::Total);
    }
    EXPECT_EQ(tieBreakCaption(TieBreakRule::HitsTensXs), QStringLiteral("合計→的中数→10→X"));
    EXPECT_EQ(tieBreakCaption(TieBreakRule::TensXs), QStringLiteral("合計→10（X含む）→X"));
    EXPECT_EQ(tieBreakCaption(TieBreakRule::XsTens), QStringLiteral("合計→X→10"));
    // A name that tieBreakName does not give, here Tens-Xs, finds no rule. Numbers out of range,
    // such as 3 and -1, fall back to HitsTensXs.
    EXPECT_EQ(tieBreakRuleNamed("Tens-Xs"), std::nullopt);
    EXPECT_EQ(tieBreakRuleFromNumber(3), TieBreakRule::HitsTensXs);
    EXPECT_EQ(tieBreakRuleFromNumber(-1), TieBreakRule::HitsTensXs);
}
