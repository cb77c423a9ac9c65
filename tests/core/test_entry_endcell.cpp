/*
 * Checks endCellLook, which reads one cell of a StringGrid and reports its colouring and, in total
 * modes 1 and 2, a running total, given four per-distance thresholds. Ends compare against their
 * distance's threshold, a subtotal against six times it, and running totals against the thresholds
 * summed over the ends they cover. Each call reads the grid afresh, so tests set cells and look
 * again.
 */
#include "grid/stringgrid.h"
#include "sheet/endcell.h"
#include "sheet/layout.h"
#include "text/failure.h"

#include <gtest/gtest.h>

using namespace velquon;

namespace {

// Indexed by distance: rows 1 and 3 use 45, rows 2 and 4 use 55, giving subtotal limits of 6 × 45
// = 270 and 6 × 55 = 330.
const std::array<int, 4> kThresholds{45, 55, 45, 55};

class EndCellLookTest : public ::testing::Test
{
protected:
    EndCellLook look(int col, int row, int mode, const std::array<int, 4> &t = kThresholds)
    {
        return endCellLook(grid, col, row, t, mode);
    }
    StringGrid grid{EndGrid::ColCount, EndGrid::RowCount, 1, 1};
};

} // namespace

TEST_F(EndCellLookTest, ScoresAndSubtotalsAtOrAboveTheThresholdAreRed)
{
    struct Case
    {
        int col, row;
        const char *text;
        bool red;
    };
    // Row 0 and column 0 are headers and never turn red, whatever their value.
    const Case cases[] = {
            {1, 1, "45", true},
            {2, 1, "44", false},
            {3, 2, "54", false},
            {4, 2, "55", true},
            {5, 3, "45", true},
            {6, 4, "54", false},
            {6, 4, "60", true},
            {1, 1, "", false},
            {7, 1, "270", true},
            {7, 1, "269", false},
            {7, 2, "330", true},
            {7, 2, "329", false},
            {0, 1, "90", false},
            {1, 0, "60", false},
    };
    for (const Case &c : cases) {
        grid.setCell(c.col, c.row, c.text);
        EXPECT_EQ(look(c.col, c.row, 0).textRed, c.red) << c.col << "," << c.row << " " << c.text;
    }
}

TEST_F(EndCellLookTest, CumulativeRunningTotals)
{
    // Mode 1 sums every end in reading order across distances, empty ends counting as 0, so (1, 2)
    // shows 50 + 40 = 90 and later (6, 4) shows 50 + 40 + 235 = 325.
    grid.setCell(1, 1, "50");
    grid.setCell(2, 1, "40");
    const EndCellLook a2 = look(2, 1, 1);
    EXPECT_TRUE(a2.hasRunningTotal);
    EXPECT_EQ(a2.runningTotal, QByteArray("90"));
    EXPECT_TRUE(a2.runningTotalRed); // threshold 2 x 45
    const EndCellLook b1 = look(1, 2, 1);
    EXPECT_EQ(b1.runningTotal, QByteArray("90"));
    EXPECT_FALSE(b1.runningTotalRed); // threshold 6 x 45 + 55 = 325
    EXPECT_FALSE(b1.textRed);
    EXPECT_FALSE(look(1, 1, 1).hasRunningTotal);

    grid.setCell(1, 2, "235");
    EXPECT_TRUE(look(1, 2, 1).runningTotalRed); // 325 reached
    EXPECT_EQ(look(6, 4, 1).runningTotal, QByteArray("325"));
}

TEST_F(EndCellLookTest, PerDistanceRunningTotals)
{
    // Mode 2 restarts the sum on each distance from end 2 on: (2, 2) shows 50 + 55 = 105 without
    // distance 1's 60, and the empty distance 3 gives 0.
    grid.setCell(1, 1, "60");
    grid.setCell(1, 2, "50");
    grid.setCell(2, 2, "55");
    grid.setCell(3, 2, "60");
    EXPECT_FALSE(look(1, 2, 2).hasRunningTotal);
    const EndCellLook b2 = look(2, 2, 2);
    EXPECT_EQ(b2.runningTotal, QByteArray("105"));
    EXPECT_FALSE(b2.runningTotalRed); // 2 x 55
    const EndCellLook b3 = look(3, 2, 2);
    EXPECT_EQ(b3.runningTotal, QByteArray("165"));
    EXPECT_TRUE(b3.runningTotalRed); // 3 x 55
    grid.setCell(3, 2, "59");
    EXPECT_FALSE(look(3, 2, 2).runningTotalRed);
    EXPECT_EQ(look(6, 3, 2).runningTotal, QByteArray("0"));
}

TEST_F(EndCellLookTest, RunningTotalsOnlyInEndCellsOfTheirMode)
{
    grid.setCell(1, 1, "10");
    for (int mode : {0, 1, 2, 5}) {
        for (int row = 0; row < EndGrid::RowCount; ++row) {
            for (int col = 0; col < EndGrid::ColCount; ++col) {
                // Mode 1 marks every end cell but the first, mode 2 every end from column 2; modes
                // 0 and 5 mark none, and headers and subtotals never get one.
                const bool endCell = row >= 1 && col >= 1 && col <= 6;
                const bool expected
                        = endCell
                          && ((mode == 1 && !(row == 1 && col == 1)) || (mode == 2 && col >= 2));
                EXPECT_EQ(look(col, row, mode).hasRunningTotal, expected)
                        << "mode " << mode << " cell " << col << "," << row;
            }
        }
    }
}

TEST_F(EndCellLookTest, ZeroThresholdsMakeEveryShotEndAndEveryRunningTotalRed)
{
    const std::array<int, 4> zero{0, 0, 0, 0};
    // "0" counts as a score and is red against a zero threshold; only empty cells stay uncoloured.
    grid.setCell(1, 1, "0");
    grid.setCell(3, 2, "7");
    for (int row = 1; row <= 4; ++row) {
        for (int col = 1; col <= 6; ++col) {
            const EndCellLook l = look(col, row, 1, zero);
            EXPECT_EQ(l.textRed, !grid.cell(col, row).isEmpty()) << col << "," << row;
            if (l.hasRunningTotal)
                EXPECT_TRUE(l.runningTotalRed) << col << "," << row;
        }
    }
    EXPECT_FALSE(look(7, 3, 1, zero).textRed); // empty subtotal: nothing to colour
    grid.setCell(7, 3, "0");
    EXPECT_TRUE(look(7, 3, 1, zero).textRed);
}

TEST_F(EndCellLookTest, NonNumberCellRaisesTheConversionError)
{
    // The conversion error comes from the looked-at cell in every mode, and from a subtotal cell
    // as well.
    grid.setCell(4, 3, "4.5");
    for (int mode : {0, 1, 2}) {
        try {
            look(4, 3, mode);
            FAIL() << mode;
        } catch (const ConversionError &e) {
            EXPECT_EQ(e.message(), QStringLiteral("'4.5' は整数ではありません"));
        }
    }
    grid.setCell(4, 3, "");
    grid.setCell(7, 2, "x");
    EXPECT_THROW(look(7, 2, 0), ConversionError);
}
