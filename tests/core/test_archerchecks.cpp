/*
 * Checks checkArcher on one row of a Sheet's score table. Each parameter case writes
 * roundOfNines(), or an empty row, plus its changes into row 3, then runs the check with the
 * case's default hit count. It compares the problem kinds and the columns each one names, in
 * order, and confirms the row is left unchanged. A second test checks the message text, which
 * names columns by the distance labels from the settings.
 */
#include "test_sheet_fixture.h"

#include "sheet/archerchecks.h"

#include <map>

using namespace velquon;
using namespace velquon::test;
using Kind = ArcherProblem::Kind;

namespace {

// A whole round of 24 ends of 9 with matching subtotals (54) and total (216).
std::map<int, QByteArray> roundOfNines()
{
    // Hits 144 equals the default hit count most cases pass, so a full round raises no
    // HitsAboveDefault, and 0 tens and Xs keep the count checks quiet.
    std::map<int, QByteArray> cells{{TableCol::Hits, "144"},
                                    {TableCol::Tens, "0"},
                                    {TableCol::Xs, "0"},
                                    {TableCol::Total, "216"}};
    for (int d = 1; d <= DistanceCount; ++d) {
        cells[TableCol::subtotal(d)] = "54";
        for (int e = 1; e <= EndsPerDistance; ++e)
            cells[TableCol::end(d, e)] = "9";
    }
    return cells;
}

struct CheckCase
{
    const char *name;
    std::map<int, QByteArray> changes; // written over roundOfNines(); "-" starts from an empty row
    int defaultHits;
    // Each problem as its kind and the columns it names, in the order checkArcher reports them.
    std::vector<std::pair<Kind, std::vector<int>>> expected;
};

// Lets GoogleTest print a failing case by its name instead of its bytes.
std::ostream &operator<<(std::ostream &out, const CheckCase &c)
{
    return out << c.name;
}

class ArcherChecks : public ::testing::TestWithParam<CheckCase>
{
};

TEST_P(ArcherChecks, FindsExactlyTheProblemsOfTheRow)
{
    const CheckCase &c = GetParam();
    Sheet sheet{ProgramSettings{}};
    std::map<int, QByteArray> cells = roundOfNines();
    // Key -1 is only a marker: it clears the round, and it is skipped when the changes are
    // written, since no column is negative.
    if (c.changes.count(-1))
        cells.clear();
    for (const auto &[col, text] : c.changes)
        if (col >= 0)
            cells[col] = text;
    // Only the listed cells of row 3 get text; the rest of the row stays empty.
    for (const auto &[col, text] : cells)
        sheet.scoreTable.setCell(col, 3, text);
    // Taken before the check so the last expectation can show the row was only read.
    const QList<QByteArray> before = sheet.scoreTable.rowTexts(3);

    const QList<ArcherProblem> problems = checkArcher(sheet.scoreTable, 3, c.defaultHits);

    std::vector<std::pair<Kind, std::vector<int>>> found;
    for (const ArcherProblem &p : problems) {
        found.emplace_back(p.kind, std::vector<int>(p.columns.begin(), p.columns.end()));
        EXPECT_FALSE(p.message.isEmpty());
    }
    EXPECT_EQ(found, c.expected);
    EXPECT_EQ(sheet.scoreTable.rowTexts(3), before) << "a check never writes";
}

using namespace TableCol;

// The changed cells keep the other checks passing. In EndAboveSixty a 61 replaces a 9, so distance
// 2 sums to 106 and the total to 268, leaving only the range problem; SixtyIsFine gives 105 and
// 267. StaleSubtotalAlsoBreaksTheTotal makes distance 1's ends sum to 55 against a subtotal of 54,
// yet the total still matches the subtotals, so only SubtotalMismatch is expected. A subtotal that
// is not a number skips the total check, and a count that is not a number is not compared.
// SeveralAtOnce fixes the order: Xs, 10s, Hits, then Total.
INSTANTIATE_TEST_SUITE_P(
        Table,
        ArcherChecks,
        ::testing::Values(CheckCase{"RoundThatAddsUp", {}, 144, {}},
                          CheckCase{"EmptyRow", {{-1, ""}}, 144, {}},
                          CheckCase{"OnlyHitsTensXsFromSelection",
                                    {{-1, ""}, {Hits, "144"}, {Tens, "0"}, {Xs, "0"}},
                                    144,
                                    {}},
                          CheckCase{"XsEqualTensIsFine", {{Tens, "5"}, {Xs, "5"}}, 144, {}},
                          CheckCase{"XsAboveTens",
                                    {{Tens, "5"}, {Xs, "6"}},
                                    144,
                                    {{Kind::XsAboveTens, {Xs, Tens}}}},
                          CheckCase{"TensAboveHits",
                                    {{Hits, "20"}, {Tens, "21"}},
                                    144,
                                    {{Kind::TensAboveHits, {Tens, Hits}}}},
                          CheckCase{"HitsAboveShortRound",
                                    {{Hits, "73"}},
                                    72,
                                    {{Kind::HitsAboveDefault, {Hits}}}},
                          CheckCase{"HitsAtDefaultIsFine", {{Hits, "72"}}, 72, {}},
                          CheckCase{"EmptyCountsAreNotCompared",
                                    {{Hits, ""}, {Tens, "30"}, {Xs, ""}},
                                    144,
                                    {}},
                          CheckCase{"EndAboveSixty",
                                    {{end(2, 3), "61"}, {subtotal(2), "106"}, {Total, "268"}},
                                    144,
                                    {{Kind::EndOutOfRange, {end(2, 3)}}}},
                          CheckCase{"NegativeEnd",
                                    {{end(1, 1), "-1"}, {subtotal(1), "44"}, {Total, "206"}},
                                    144,
                                    {{Kind::EndOutOfRange, {end(1, 1)}}}},
                          CheckCase{"SixtyIsFine",
                                    {{end(4, 6), "60"}, {subtotal(4), "105"}, {Total, "267"}},
                                    144,
                                    {}},
                          CheckCase{"EndNotAWholeNumber",
                                    {{end(3, 2), "9.5"}},
                                    144,
                                    {{Kind::NotANumber, {end(3, 2)}}}},
                          CheckCase{"StaleSubtotalAlsoBreaksTheTotal",
                                    {{end(1, 6), "10"}},
                                    144,
                                    {{Kind::SubtotalMismatch, {subtotal(1)}}}},
                          CheckCase{"TotalNotTheSumOfSubtotals",
                                    {{Total, "215"}},
                                    144,
                                    {{Kind::TotalMismatch, {Total}}}},
                          CheckCase{"EmptyTotalWithScores",
                                    {{Total, ""}},
                                    144,
                                    {{Kind::TotalMismatch, {Total}}}},
                          CheckCase{"BrokenSubtotalSkipsTheTotalCheck",
                                    {{subtotal(3), "x"}, {Total, "1"}},
                                    144,
                                    {{Kind::NotANumber, {subtotal(3)}}}},
                          CheckCase{"BrokenCountIsNotCompared",
                                    {{Tens, "ten"}, {Xs, "3"}},
                                    144,
                                    {{Kind::NotANumber, {Tens}}}},
                          CheckCase{"SeveralAtOnce",
                                    {{Hits, "150"}, {Tens, "151"}, {Xs, "152"}, {Total, "0"}},
                                    144,
                                    {{Kind::XsAboveTens, {Xs, Tens}},
                                     {Kind::TensAboveHits, {Tens, Hits}},
                                     {Kind::HitsAboveDefault, {Hits}},
                                     {Kind::TotalMismatch, {Total}}}}),
        [](const auto &info) { return std::string(info.param.name); });

// Row 1 holds only these four cells, so every subtotal and the Total are empty. End 2-3 is
// labelled 70-3 from the second distance label, and distance 2's empty subtotal reads as 0 against
// its ends' 61. No TotalMismatch and no TensAboveHits are expected, and the messages are joined by
// line breaks with none after the last.
TEST(ArcherCheckMessages, NameTheColumnsByTheirHeaders)
{
    ProgramSettings settings;
    settings.DistanceLabel = {"90", "70", "50", "30"};
    Sheet sheet{settings};
    sheet.scoreTable.setCell(TableCol::end(2, 3), 1, "61");
    sheet.scoreTable.setCell(TableCol::Hits, 1, "150");
    sheet.scoreTable.setCell(TableCol::Tens, 1, "2");
    sheet.scoreTable.setCell(TableCol::Xs, 1, "3");

    EXPECT_EQ(problemsText(checkArcher(sheet.scoreTable, 1, 144)),
              QStringLiteral("Ｘ数 3 が１０金数 2 より多い\n"
                             "ヒット数 150 が設定の本数 144 より多い\n"
                             "70-3 の 61 点は 0～60 の範囲外です\n"
                             "70計 0 がエンドの合計 61 と合わない"));
}

} // namespace
