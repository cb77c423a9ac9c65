/*
 * Checks missingEnds, describeMissingEnds, cardsOf and firstEmptyEnd against a sheet with some
 * ends entered and some not. halfEnteredTable builds the shared grid. missingEnds lists only rows
 * lacking an end, in table order, and describeMissingEnds turns each into a line of bib, name and
 * per-distance runs of end numbers. firstEmptyEnd finds where entry resumes within one row.
 */
#include "grid/stringgrid.h"
#include "publish/missingends.h"
#include "sheet/layout.h"

#include <gtest/gtest.h>

using namespace velquon;

namespace {

// A half-entered sheet: row 1 complete (a 0 among its ends), row 2 through distance B,
// row 3 nothing yet, row 4 blank, row 5 all but end 3 of distance A.
StringGrid halfEnteredTable()
{
    StringGrid table(TableCol::Count, 6, 0, 1);
    // Fills distances 1 to distancesDone with ends 41 to 46, so every filled end is a non-empty
    // number.
    const auto archer = [&](int row, const char *bib, int distancesDone) {
        table.setCell(TableCol::Bib, row, bib);
        table.setCell(TableCol::Name, row, QByteArray("archer") + bib);
        for (int d = 1; d <= distancesDone; ++d) {
            for (int e = 1; e <= EndsPerDistance; ++e)
                table.setCell(TableCol::end(d, e), row, QByteArray::number(40 + e));
        }
    };
    archer(1, "11", 4);
    // A 0 end counts as entered, so row 1 must not be listed.
    table.setCell(TableCol::end(4, 6), 1, "0");
    archer(2, "12", 2);
    archer(3, "13", 0);
    archer(5, "15", 4);
    table.setCell(TableCol::end(1, 3), 5, QByteArray());
    return table;
}

} // namespace

TEST(MissingEnds, ListTheArchersLackingEndsByDistanceInTableOrder)
{
    const StringGrid table = halfEnteredTable();
    const std::vector<MissingEnds> list = missingEnds(table);
    const DistanceLabels labels{"90", "70", "50", "30"};
    std::vector<QByteArray> lines;
    std::vector<int> rows;
    for (const MissingEnds &missing : list) {
        lines.push_back(describeMissingEnds(missing, labels));
        rows.push_back(missing.archer.row);
    }
    // Row 1 is complete and row 4 has no archer, so neither appears. 12 lacks distances 3 and 4,
    // which is 2 × 6 = 12 ends.
    EXPECT_EQ(rows, (std::vector<int>{2, 3, 5}));
    EXPECT_EQ(lines,
              (std::vector<QByteArray>{"12 archer12 50:1-6 30:1-6",
                                       "13 archer13 90:1-6 70:1-6 50:1-6 30:1-6",
                                       "15 archer15 90:3"}));
    EXPECT_EQ(list[0].count(), 12);
    EXPECT_EQ(list[2].ends[0], (std::vector<int>{3}));

    std::vector<QByteArray> bibs;
    for (const ScoreCard &card : cardsOf(list))
        bibs.push_back(card.bib);
    EXPECT_EQ(bibs, (std::vector<QByteArray>{"12", "13", "15"}));
}

TEST(MissingEnds, DescribeScatteredEndsAsRuns)
{
    MissingEnds missing{{1, "7", "Ann", {}}, {}};
    // Consecutive ends join into a range, single ends stand alone, and distance B, with nothing
    // missing, is left out.
    missing.ends = {std::vector<int>{1, 2, 4, 6}, {}, {5, 6}, {3}};
    EXPECT_EQ(describeMissingEnds(missing, {"A", "B", "C", "D"}), "7 Ann A:1-2,4,6 C:5-6 D:3");
}

TEST(MissingEnds, FindTheFirstEmptyEndOfARow)
{
    const StringGrid table = halfEnteredTable();
    EXPECT_EQ(firstEmptyEnd(table, 1), std::nullopt);
    // Positions are given as distance, then end: row 2 resumes at end 1 of distance 3.
    EXPECT_EQ(firstEmptyEnd(table, 2), (EndPosition{3, 1}));
    EXPECT_EQ(firstEmptyEnd(table, 3), (EndPosition{1, 1}));
    EXPECT_EQ(firstEmptyEnd(table, 5), (EndPosition{1, 3}));
}
