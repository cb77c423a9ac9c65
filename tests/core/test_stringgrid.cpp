/*
 * Tests StringGrid's sparse cell storage, count and fixed-count clamping, column widths,
 * current-cell moves, and row and column reordering and deletion. Most tests use Fixture, which
 * installs an onSelectCell handler. The handler records every selection check with the position
 * the grid reported while asking, and returns Fixture::allow. Tests use this to show when a check
 * is raised, what the grid reported at that moment, and whether a refusal stops the move.
 */
#include "grid/stringgrid.h"
#include "text/failure.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace velquon;

namespace {

// A grid with column 0 of rows 0..n-1 holding "r0", "r1", ... and a recorder of selection checks.
struct Fixture
{
    // One entry per onSelectCell call; comparing from* with the target shows the check runs before
    // the current cell changes.
    struct Check
    {
        int col, row;         // the target
        int fromCol, fromRow; // what the grid reported while asking
    };

    // Defaults give six rows with one fixed row, so the grid starts on row 1. The handler is
    // installed after the cells are written, so checks holds only the test's own moves.
    explicit Fixture(int cols = 3, int rows = 6, int fixedCols = 0, int fixedRows = 1)
        : grid(cols, rows, fixedCols, fixedRows)
    {
        for (int r = 0; r < rows; ++r)
            grid.setCell(0, r, "r" + QByteArray::number(r));
        // The lambda keeps this, so a Fixture must stay where it was built; copying or moving it
        // would leave the handler pointing at the old object.
        grid.onSelectCell = [this](int col, int row) {
            checks.push_back({col, row, grid.col(), grid.row()});
            return allow;
        };
    }

    // Only rows below rowCount() are joined, so hidden rows drop out: after deleting row 2 of six
    // the result is "r0 r1 r3 r4 r5".
    std::string column0() const
    {
        std::string out;
        for (int r = 0; r < grid.rowCount(); ++r)
            out += (r ? " " : "") + grid.cell(0, r).toStdString();
        return out;
    }

    StringGrid grid;
    std::vector<Check> checks;
    bool allow = true;
};

} // namespace

// Reads and writes outside the counts are allowed and lowering counts hides cells without erasing
// them; only a negative index throws.
TEST(StringGrid, CellsAreSparseAndOutliveCountChanges)
{
    StringGrid grid(3, 4);
    EXPECT_EQ(grid.cell(2, 3), QByteArray());
    EXPECT_EQ(grid.cell(500, 900), QByteArray());
    grid.setCell(40, 100, "far");
    EXPECT_EQ(grid.cell(40, 100), "far");

    grid.setCell(1, 3, "kept");
    grid.setCell(2, 1, "col");
    grid.setRowCount(2);
    grid.setColCount(2);
    EXPECT_EQ(grid.cell(1, 3), "kept");
    grid.setRowCount(4);
    grid.setColCount(3);
    EXPECT_EQ(grid.cell(1, 3), "kept");
    EXPECT_EQ(grid.cell(2, 1), "col");
    EXPECT_THROW(grid.setCell(-1, 0, "x"), GridIndexError);
}

// Writes are reported for identical text and for empty text outside the counts alike.
TEST(StringGrid, EveryWriteIsNotifiedEvenWithTheSameText)
{
    StringGrid grid(3, 3);
    std::vector<std::pair<int, int>> written;
    grid.onCellWritten = [&](int c, int r) { written.emplace_back(c, r); };
    grid.setCell(1, 2, "a");
    grid.setCell(1, 2, "a");
    grid.setCell(7, 9, "");
    EXPECT_EQ(written, (std::vector<std::pair<int, int>>{{1, 2}, {1, 2}, {7, 9}}));
}

// A count below 1 becomes 1, and the fixed count is cut to count-1: {2, 2} leaves 1 fixed row, {1,
// 1} leaves none. The column half reuses newCount with one fixed column, so its expected fixed
// count is min(1, count-1).
TEST(StringGrid, CountRules)
{
    struct Case
    {
        int fixedRows, newCount, expectCount, expectFixed;
    };
    const Case cases[] = {
            {1, 0, 1, 0},
            {1, -3, 1, 0},
            {1, 1, 1, 0},
            {1, 2, 2, 1},
            {2, 2, 2, 1},
            {0, 5, 5, 0},
    };
    for (const Case &c : cases) {
        StringGrid grid(4, 5, 1, c.fixedRows);
        grid.setRowCount(c.newCount);
        EXPECT_EQ(grid.rowCount(), c.expectCount) << c.newCount;
        EXPECT_EQ(grid.fixedRows(), c.expectFixed) << c.newCount;
        grid.setColCount(c.newCount);
        EXPECT_EQ(grid.colCount(), c.expectCount) << c.newCount;
        EXPECT_EQ(grid.fixedCols(), std::min(1, c.expectCount - 1)) << c.newCount;
    }
    StringGrid grid(3, 3);
    // A fixed count must be at least 0 and below the count: 3 fixed of 3 rows throws.
    EXPECT_THROW(grid.setFixedRows(3), GridIndexError);
    EXPECT_THROW(grid.setFixedCols(-1), GridIndexError);
}

// Column 1 stays within the lowered count and keeps 66; column 3 leaves the count and comes back
// at the default 42.
TEST(StringGrid, ReaddedColumnsGetTheDefaultWidth)
{
    StringGrid grid(4, 2);
    grid.setDefaultColWidth(42);
    grid.setColWidth(3, 99);
    grid.setColWidth(1, 66);
    grid.setColCount(2);
    grid.setColCount(4);
    EXPECT_EQ(grid.colWidth(1), 66);
    EXPECT_EQ(grid.colWidth(3), 42);
}

// The check sees row 1 while asked for row 3, a refusal leaves column and row unchanged, and
// moving to the current cell asks nothing.
TEST(StringGrid, SelectionCheckComesBeforeTheMoveAndMayRefuse)
{
    Fixture f;
    EXPECT_EQ(f.grid.row(), 1);
    f.grid.setRow(3);
    ASSERT_EQ(f.checks.size(), 1u);
    EXPECT_EQ(f.checks[0].row, 3);
    EXPECT_EQ(f.checks[0].fromRow, 1); // still the old row while asking
    EXPECT_EQ(f.grid.row(), 3);

    f.allow = false;
    f.grid.setCurrentCell(2, 4);
    EXPECT_EQ(f.checks.size(), 2u);
    EXPECT_EQ(f.grid.row(), 3);
    EXPECT_EQ(f.grid.col(), 0);

    f.allow = true;
    f.grid.setRow(3); // to itself: nothing raised
    f.grid.setCurrentCell(0, 3);
    EXPECT_EQ(f.checks.size(), 2u);
}

TEST(StringGrid, MoveOutsideTheCountsRaisesTheIndexError)
{
    // Row 6 and column 3 equal the counts, so they are outside like the negatives; the throw comes
    // before any check and row 1 stays.
    const std::pair<int, int> targets[] = {{0, -1}, {0, 6}, {-1, 2}, {3, 2}, {0, 99}};
    for (auto [col, row] : targets) {
        Fixture f;
        EXPECT_THROW(f.grid.setCurrentCell(col, row), GridIndexError) << col << "," << row;
        EXPECT_TRUE(f.checks.empty());
        EXPECT_EQ(f.grid.row(), 1);
    }
    Fixture f;
    f.grid.setCurrentCell(0, 0); // a fixed row is inside the counts
    EXPECT_EQ(f.grid.row(), 0);
}

// Lowering rows to 3 moves row 7 to 2 through one check, and the move holds though refused;
// lowering columns to 2 does the same for column 4.
TEST(StringGrid, LoweringACountBelowTheCurrentCellMovesItToTheLast)
{
    Fixture f(5, 8);
    f.grid.setCurrentCell(4, 7);
    f.checks.clear();
    f.allow = false; // the current cell must stay a real cell even when the check refuses
    f.grid.setRowCount(3);
    ASSERT_EQ(f.checks.size(), 1u);
    EXPECT_EQ(f.checks[0].row, 2);
    EXPECT_EQ(f.checks[0].fromRow, 7);
    EXPECT_EQ(f.grid.row(), 2);
    f.grid.setColCount(2);
    EXPECT_EQ(f.grid.col(), 1);
    EXPECT_EQ(f.checks.size(), 2u);

    f.grid.setRowCount(8); // raising moves nothing
    EXPECT_EQ(f.grid.row(), 2);
    EXPECT_EQ(f.checks.size(), 2u);
}

TEST(StringGrid, RowSelectKeepsTheFirstNonFixedColumn)
{
    // With one fixed column, row select pins the column to 1: target column 4 is asked as 1, and
    // setCol(3) on the same row is a no-op.
    Fixture f(5, 6, 1, 1);
    f.grid.setCurrentCell(3, 2);
    f.grid.setRowSelect(true);
    EXPECT_EQ(f.grid.col(), 1);
    f.checks.clear();
    f.grid.setCurrentCell(4, 4);
    ASSERT_EQ(f.checks.size(), 1u);
    EXPECT_EQ(f.checks[0].col, 1);
    EXPECT_EQ(f.grid.col(), 1);
    EXPECT_EQ(f.grid.row(), 4);
    f.grid.setCol(3); // same row, column pinned: nothing to do
    EXPECT_EQ(f.checks.size(), 1u);
}

TEST(StringGrid, RowAndColumnLists)
{
    StringGrid grid(3, 4, 0, 1);
    // Only colCount() entries are written, and a shorter list leaves the rest as they were.
    grid.setRowTexts(1, {"a", "b", "c", "d-not-written"});
    EXPECT_EQ(grid.rowTexts(1), (QList<QByteArray>{"a", "b", "c"}));
    EXPECT_EQ(grid.cell(3, 1), QByteArray());
    grid.setRowTexts(1, {"x"});
    EXPECT_EQ(grid.rowTexts(1), (QList<QByteArray>{"x", "b", "c"}));

    // The fifth entry lands on row 4, outside the four rows, so indexInCol cannot find it;
    // matching is case-sensitive and returns the first hit, 1.
    grid.setColTexts(2, {"h", "c", "m", "c", "beyond"});
    EXPECT_EQ(grid.colTexts(2), (QList<QByteArray>{"h", "c", "m", "c"}));
    EXPECT_EQ(grid.indexInCol(2, "c"), 1);
    EXPECT_EQ(grid.indexInCol(2, "C"), -1);
    EXPECT_EQ(grid.indexInCol(2, "beyond"), -1);

    grid.clearRowTexts(1);
    EXPECT_EQ(grid.rowTexts(1), (QList<QByteArray>{"", "", ""}));
    grid.clearColTexts(2);
    EXPECT_EQ(grid.colTexts(2), (QList<QByteArray>{"", "", "", ""}));
}

// Moving 1 to 4 shifts rows 2..4 up one, so current row 3 becomes 2 while row 5 stays; 5 to 2
// shifts 2..4 down, so row 2 becomes 3. The fixed row 0 can be moved too.
TEST(StringGrid, MoveRowShiftsTheRowsBetweenAndTheCurrentRowFollows)
{
    struct Case
    {
        int from, to, current;
        const char *order;
        int currentAfter;
    };
    const Case cases[] = {
            {1, 4, 1, "r0 r2 r3 r4 r1 r5", 4},
            {1, 4, 3, "r0 r2 r3 r4 r1 r5", 2},
            {1, 4, 5, "r0 r2 r3 r4 r1 r5", 5},
            {5, 2, 2, "r0 r1 r5 r2 r3 r4", 3},
            {5, 2, 5, "r0 r1 r5 r2 r3 r4", 2},
            {5, 2, 1, "r0 r1 r5 r2 r3 r4", 1},
            {3, 3, 3, "r0 r1 r2 r3 r4 r5", 3},
            {0, 5, 0, "r1 r2 r3 r4 r5 r0", 5},
    };
    for (const Case &c : cases) {
        Fixture f;
        f.grid.setRow(c.current);
        f.checks.clear();
        f.grid.moveRow(c.from, c.to);
        EXPECT_EQ(f.column0(), c.order) << c.from << "->" << c.to;
        EXPECT_EQ(f.grid.row(), c.currentAfter) << c.from << "->" << c.to;
        EXPECT_TRUE(f.checks.empty()); // following its row is no selection
    }
    Fixture f;
    // Target 6 equals the row count and throws.
    EXPECT_THROW(f.grid.moveRow(1, 6), GridIndexError);
}

TEST(StringGrid, MoveColumnMovesCellsOfEveryRowAndTheWidth)
{
    StringGrid grid(4, 3, 0, 1);
    for (int r = 0; r < 3; ++r)
        grid.setRowTexts(r, {"a", "b", "c", "d"});
    // Row 50 is outside the count, yet its cell still moves with the column, like the width and
    // the current column.
    grid.setCell(1, 50, "hidden-b"); // a row beyond the count moves too
    grid.setColWidth(0, 10);
    grid.setCurrentCell(0, 1);
    grid.moveColumn(0, 2);
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(grid.rowTexts(r), (QList<QByteArray>{"b", "c", "a", "d"}));
    EXPECT_EQ(grid.cell(0, 50), "hidden-b");
    EXPECT_EQ(grid.colWidth(2), 10);
    EXPECT_EQ(grid.col(), 2);
}

TEST(StringGrid, DeleteMovesTheRowLastAndLowersTheCount)
{
    Fixture f;
    f.grid.setRow(2);
    f.checks.clear();
    // Row 2 is moved to index 5 and the count drops to 5. The current row follows to 5, then is
    // cut to 4 with one check.
    f.grid.deleteGridRow(2);
    EXPECT_EQ(f.column0(), "r0 r1 r3 r4 r5");
    EXPECT_EQ(f.grid.cell(0, 5), "r2"); // hidden, not erased
    // The current row followed the deleted row out of the counts and came back as the last.
    EXPECT_EQ(f.grid.row(), 4);
    EXPECT_EQ(f.checks.size(), 1u);

    Fixture g;
    g.grid.setRow(4);
    g.checks.clear();
    // Row 4 shifts to 3 because row 1 left before it; following its row raises no check.
    g.grid.deleteGridRow(1);
    EXPECT_EQ(g.grid.row(), 3); // follows its row, no event
    EXPECT_TRUE(g.checks.empty());

    StringGrid cols(3, 2, 0, 0);
    cols.setRowTexts(0, {"a", "b", "c"});
    // Column deletion works the same way for columns: three columns become two, and column 0's
    // text moves out of view.
    cols.deleteGridColumn(0);
    EXPECT_EQ(cols.rowTexts(0), (QList<QByteArray>{"b", "c"}));
}
