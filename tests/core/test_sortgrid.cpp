/*
 * Tests SortGrid, a grid of byte cells with fixed leading rows and columns, a current cell, and
 * callbacks that report or veto what it does. Its constructor takes column count, row count, fixed
 * columns and fixed rows, and cells are addressed by column then row. Most tests build a
 * one-header-row grid with gridWithKeys and read back where each row went with ids. The sort tests
 * cover styles, direction, case, ties, a custom comparison, the begin, end and click callbacks,
 * and sortedList with undoSort. Further tests cover row and column insert, delete and swap, and
 * clearing, moving, searching, sizing and validating cells.
 */
#include "grid/sortgrid.h"
#include "text/failure.h"

#include <QDate>
#include <QLocale>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

using namespace velquon;

namespace {

// Row 0 is the header; row k (1-based) holds key k-1 in column 0 and the letter of row k
// in column 1, so the letters read after a sort show where every row went.
SortGrid gridWithKeys(const std::vector<QByteArray> &keys)
{
    // Two columns, one row per key plus one fixed header row.
    SortGrid grid(2, int(keys.size()) + 1, 0, 1);
    grid.setRowTexts(0, {"key", "id"});
    for (int i = 0; i < int(keys.size()); ++i)
        grid.setRowTexts(i + 1, {keys[i], QByteArray(1, char('A' + i))});
    return grid;
}

std::string ids(const SortGrid &grid)
{
    std::string out;
    // Starts after the fixed rows, so the header's "id" is never read.
    for (int r = grid.fixedRows(); r < grid.rowCount(); ++r)
        out += grid.cell(1, r).toStdString();
    return out;
}

// Ascending and case-sensitive unless told otherwise.
SortOptions options(SortStyle style,
                    SortDirection direction = SortDirection::Ascending,
                    bool caseSensitive = true)
{
    SortOptions o;
    o.style = style;
    o.direction = direction;
    o.caseSensitive = caseSensitive;
    return o;
}

constexpr auto Asc = SortDirection::Ascending;
constexpr auto Desc = SortDirection::Descending;

// One parameterised case. expected is the order of the row markers after the sort.
struct SortCase
{
    const char *name;
    SortStyle style;
    SortDirection direction;
    bool caseSensitive;
    std::vector<QByteArray> keys;
    std::string expected;
};

class SortByColumnCases : public ::testing::TestWithParam<SortCase>
{
};

} // namespace

TEST_P(SortByColumnCases, OrdersRows)
{
    const SortCase &c = GetParam();
    SortGrid grid = gridWithKeys(c.keys);
    grid.sortByColumn(0, options(c.style, c.direction, c.caseSensitive));
    EXPECT_EQ(ids(grid), c.expected);
    // The fixed header row is never moved by a sort.
    EXPECT_EQ(grid.rowTexts(0), (QList<QByteArray>{"key", "id"}));
}

INSTANTIATE_TEST_SUITE_P(Sort,
                         SortByColumnCases,
                         ::testing::Values(SortCase{"NumericTiesKeepOrderDescending",
                                                    SortStyle::Numeric,
                                                    Desc,
                                                    true,
                                                    {"500", "600", "500"},
                                                    "BAC"},
                                           SortCase{"AlphabeticIsByteOrder",
                                                    SortStyle::Alphabetic,
                                                    Asc,
                                                    true,
                                                    {"10", "9", "1"},
                                                    "CAB"},
                                           SortCase{"AlphabeticDescendingKeepsEqualOrder",
                                                    SortStyle::Alphabetic,
                                                    Desc,
                                                    true,
                                                    {"b", "a", "b", "a"},
                                                    "ACBD"},
                                           SortCase{"CaseInsensitiveTreatsCasesAlike",
                                                    SortStyle::Alphabetic,
                                                    Asc,
                                                    false,
                                                    {"abc", "ABC"},
                                                    "AB"},
                                           SortCase{"CaseInsensitiveTreatsCasesAlikeReversed",
                                                    SortStyle::Alphabetic,
                                                    Asc,
                                                    false,
                                                    {"ABC", "abc"},
                                                    "AB"},
                                           SortCase{"CaseSensitiveUpperFirst",
                                                    SortStyle::Alphabetic,
                                                    Asc,
                                                    true,
                                                    {"abc", "ABC"},
                                                    "BA"},
                                           SortCase{"PrefixFirstAndBytesUnsigned",
                                                    SortStyle::Alphabetic,
                                                    Asc,
                                                    true,
                                                    {"\x82\xa0", "z", "ab", "abc", "a"},
                                                    "ECDBA"},
                                           // Keys that do not convert compare equal to everything:
                                           // the outcomes below are those of the partitioning
                                           // procedure itself and must not change.
                                           SortCase{"NumericBlankInMiddleStays",
                                                    SortStyle::Numeric,
                                                    Asc,
                                                    true,
                                                    {"5", "", "3"},
                                                    "ABC"},
                                           SortCase{"NumericBlankAfterNumbers",
                                                    SortStyle::Numeric,
                                                    Asc,
                                                    true,
                                                    {"5", "3", "", "1"},
                                                    "DBAC"},
                                           SortCase{"NumericBlankFirst",
                                                    SortStyle::Numeric,
                                                    Asc,
                                                    true,
                                                    {"", "5", "3", "1"},
                                                    "ADCB"},
                                           SortCase{"NumericFormats",
                                                    SortStyle::Numeric,
                                                    Asc,
                                                    true,
                                                    {" 2.5", "1e1", "-3", "+0"},
                                                    "CDAB"},
                                           // 2^53 + 1 and 2^53 differ in extended precision only.
                                           SortCase{"NumericExtendedPrecision",
                                                    SortStyle::Numeric,
                                                    Asc,
                                                    true,
                                                    {"9007199254740993", "9007199254740992", "0.5"},
                                                    "CBA"},
                                           SortCase{"AutomaticNumeric",
                                                    SortStyle::Automatic,
                                                    Asc,
                                                    true,
                                                    {"3", "12", "7"},
                                                    "ACB"},
                                           SortCase{"AutomaticBlankMakesAlphabetic",
                                                    SortStyle::Automatic,
                                                    Asc,
                                                    true,
                                                    {"3", "", "7"},
                                                    "BAC"},
                                           SortCase{"UnknownStyleIsAlphabetic",
                                                    SortStyle(9),
                                                    Asc,
                                                    true,
                                                    {"10", "9", "1"},
                                                    "CAB"},
                                           SortCase{"UnknownDirectionIsAscending",
                                                    SortStyle::Numeric,
                                                    SortDirection(7),
                                                    true,
                                                    {"3", "1", "2"},
                                                    "BCA"}),
                         [](const auto &info) { return std::string(info.param.name); });

// Keys that compare consistently have one order; the ordering procedure (the Custom
// style's) and the grid's other styles must give the same, ties and direction included.
TEST(SortGrid, ConsistentKeysSortAsTheOrderingProcedureDoes)
{
    // A fixed seed, so a failing round can be repeated.
    std::mt19937 random(19);
    // Returns the sign of a plain byte comparison, as the alphabetic style compares.
    const auto bytes = [](const QByteArray &a, const QByteArray &b) {
        return std::string_view(a.constData(), size_t(a.size()))
                .compare(std::string_view(b.constData(), size_t(b.size())));
    };
    // Returns -1, 0 or 1 from the keys' integer values.
    const auto numbers = [](const QByteArray &a, const QByteArray &b) {
        return (a.toInt() > b.toInt()) - (a.toInt() < b.toInt());
    };
    for (int round = 0; round < 40; ++round) {
        // Rounds alternate between numeric and alphabetic. Rounds 0 and 1 of every four are
        // ascending and rounds 2 and 3 descending, so every pairing of style and direction occurs.
        const bool numeric = round % 2;
        std::vector<QByteArray> keys(size_t(1 + random() % 60));
        for (QByteArray &key : keys)
            key = numeric ? QByteArray::number(int(random() % 9) - 4)
                          : QByteArray(1 + random() % 2, "aBb\xa0"[random() % 4]);
        SortOptions styled = options(numeric ? SortStyle::Numeric : SortStyle::Alphabetic,
                                     round % 4 < 2 ? Asc : Desc);
        SortOptions custom = styled;
        custom.style = SortStyle::Custom;
        // Each lambda is wrapped in a std::function of its own type, and the matching one is
        // assigned to the shared compare.
        custom.compare = numeric ? std::function(numbers) : std::function(bytes);
        SortGrid byStyle = gridWithKeys(keys);
        SortGrid byProcedure = gridWithKeys(keys);
        byStyle.sortByColumn(0, styled);
        byProcedure.sortByColumn(0, custom);
        ASSERT_EQ(ids(byStyle), ids(byProcedure)) << "round " << round;
    }
}

TEST(SortGrid, SuccessiveSortsGiveAMultiKeyOrder)
{
    // Columns: Total 0, Hits 1, 10s 2, Xs 3, archer number 4; few values so ties abound.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> value(0, 3);
    const int archers = 300;
    SortGrid grid(5, archers + 1, 0, 1);
    std::vector<std::tuple<int, int, int, int, int>> expected;
    for (int r = 1; r <= archers; ++r) {
        const int total = value(random), hits = value(random), tens = value(random),
                  xs = value(random);
        grid.setRowTexts(r,
                         {QByteArray::number(total),
                          QByteArray::number(hits),
                          QByteArray::number(tens),
                          QByteArray::number(xs),
                          QByteArray::number(r)});
        // Negated values make an ascending std::sort give descending scores. The archer number
        // comes last, so ties keep their original order, as a stable sort would.
        expected.emplace_back(-total, -hits, -tens, -xs, r);
    }
    std::sort(expected.begin(), expected.end());
    // The sort goes from the least significant key to the most. A later stable sort keeps the
    // order of an earlier one among its ties, which builds the multi-key order Total, Hits, 10s,
    // Xs.
    for (int col : {3, 2, 1, 0})
        grid.sortByColumn(col, options(SortStyle::Numeric, Desc));
    for (int r = 1; r <= archers; ++r)
        ASSERT_EQ(grid.cell(4, r).toInt(), std::get<4>(expected[r - 1])) << "row " << r;
}

TEST(SortGrid, DateColumnsAreDetectedAndSortedByDate)
{
    // Dates are written in the system locale's short format, so detection matches whatever locale
    // the test runs under.
    const QLocale locale = QLocale::system();
    const auto text = [&](int y, int m, int d) {
        return locale.toString(QDate(y, m, d), QLocale::ShortFormat).toUtf8();
    };
    SortGrid grid = gridWithKeys({text(2024, 3, 5), text(2023, 12, 31), text(2024, 1, 10)});
    EXPECT_EQ(grid.detectSortStyle(0), SortStyle::DateTime);
    grid.sortByColumn(0, options(SortStyle::Automatic));
    // 2023-12-31 (B), 2024-01-10 (C), 2024-03-05 (A). Short-format text would not give this order
    // byte by byte in every locale.
    EXPECT_EQ(ids(grid), "BCA");
    // One cell that is no date makes the whole column alphabetic.
    EXPECT_EQ(gridWithKeys({text(2024, 3, 5), "x"}).detectSortStyle(0), SortStyle::Alphabetic);
    // Numbers without a date form are numeric, not dates.
    EXPECT_EQ(gridWithKeys({"1", "2.5"}).detectSortStyle(0), SortStyle::Numeric);
}

TEST(SortGrid, CurrentArcherStaysCurrentThroughTheSelectionCheck)
{
    SortGrid grid = gridWithKeys({"c", "a", "b"});
    grid.setRow(1);                          // archer A, key "c"
    std::vector<std::pair<int, int>> checks; // (target row, row reported while asking)
    bool allow = true;
    grid.onSelectCell = [&](int, int row) {
        // Records the target row together with the row that was still current when the question
        // was asked.
        checks.emplace_back(row, grid.row());
        return allow;
    };
    grid.sortByColumn(0, options(SortStyle::Alphabetic));
    EXPECT_EQ(ids(grid), "BCA");
    EXPECT_EQ(grid.row(), 3);
    // Archer A's key "c" sorts last, so the current row follows A to row 3. The question was asked
    // once, while row 1 was still current.
    EXPECT_EQ(checks, (std::vector<std::pair<int, int>>{{3, 1}}));

    allow = false;
    grid.sortByColumn(0, options(SortStyle::Alphabetic, Desc));
    EXPECT_EQ(ids(grid), "ACB");
    // A goes back to row 1, but the move is refused, so row 3 stays current even though it now
    // holds B.
    EXPECT_EQ(grid.row(), 3); // the move was refused

    checks.clear();
    allow = true;
    grid.setRow(2); // archer C, key "b", stays on row 2 in the same order
    checks.clear();
    grid.sortByColumn(0, options(SortStyle::Alphabetic, Desc));
    EXPECT_EQ(grid.row(), 2);
    // The current archer does not move, so no question is asked.
    EXPECT_TRUE(checks.empty());
}

TEST(SortGrid, TooFewRowsSortNothingAndRaiseNothing)
{
    for (int archers : {0, 1}) {
        SortGrid grid(2, archers + 1, 0, 1);
        grid.setCell(0, 0, "h");
        // With no archers this overwrites the header cell, which must then stay as it is.
        grid.setCell(0, archers, "only");
        int events = 0;
        grid.onBeginSort = [&](int, SortOptions &) { ++events; };
        grid.onEndSort = [&](int) { ++events; };
        grid.sortByColumn(0, options(SortStyle::Alphabetic));
        EXPECT_EQ(events, 0);
        EXPECT_EQ(grid.cell(0, archers), "only");
        // No sort takes place, so there is nothing to undo.
        EXPECT_TRUE(grid.sortedList().empty());
    }
}

TEST(SortGrid, EventsSurroundTheSortAndMayChangeTheOptions)
{
    SortGrid grid = gridWithKeys({"1", "3", "2"});
    grid.setRow(1);
    std::vector<std::string> log;
    grid.onBeginSort = [&](int col, SortOptions &o) {
        log.push_back("begin " + std::to_string(col));
        // Options changed here are the ones the sort uses: the alphabetic ascending request
        // becomes numeric descending.
        o.direction = Desc;
        o.style = SortStyle::Numeric;
    };
    grid.onEndSort = [&](int col) {
        log.push_back("end " + std::to_string(col) + " row " + std::to_string(grid.row()));
    };
    grid.sortByColumn(0, options(SortStyle::Alphabetic));
    // 3, 2, 1 descending is BCA. Archer A, who was current on row 1, ends on row 3 before the end
    // event runs.
    EXPECT_EQ(ids(grid), "BCA");
    EXPECT_EQ(log, (std::vector<std::string>{"begin 0", "end 0 row 3"}));
}

TEST(SortGrid, FailingCustomCompareLeavesTheRows)
{
    SortGrid grid = gridWithKeys({"c", "a", "b"});
    bool ended = false;
    grid.onEndSort = [&](int) { ended = true; };
    SortOptions o = options(SortStyle::Custom);
    o.compare = [](const QByteArray &, const QByteArray &) -> int { throw Failure("compare"); };
    // The sort must throw before any row moves, and it must skip the end event.
    EXPECT_THROW(grid.sortByColumn(0, o), Failure);
    EXPECT_EQ(ids(grid), "ABC");
    EXPECT_FALSE(ended);

    o.compare
            = [](const QByteArray &a, const QByteArray &b) { return int(b.at(0)) - int(a.at(0)); };
    grid.sortByColumn(0, o);
    EXPECT_EQ(ids(grid), "ACB");
    o.compare = nullptr; // no function: everything compares equal and nothing moves
    grid.sortByColumn(0, o);
    EXPECT_EQ(ids(grid), "ACB");
}

TEST(SortGrid, SortKeepsFixedRowsAndCellsBeyondTheColumnCount)
{
    SortGrid grid = gridWithKeys({"b", "a"});
    grid.setCell(5, 1, "hidden-1");
    grid.sortByColumn(0, options(SortStyle::Alphabetic));
    EXPECT_EQ(ids(grid), "BA");
    EXPECT_EQ(grid.cell(5, 1), "hidden-1");
    EXPECT_EQ(grid.cell(5, 2), QByteArray());
}

TEST(SortGrid, SortedListHoldsSourceRowsAndUndoSortRestores)
{
    SortGrid grid = gridWithKeys({"c", "a", "B"});
    grid.setRow(2); // archer B
    grid.sortByColumn(0, options(SortStyle::Alphabetic, Asc, false));
    EXPECT_EQ(ids(grid), "BCA");
    // Folded, the keys are a (B), b (C) and c (A). Each entry is the row that now-row came from,
    // so row 1 came from row 2.
    EXPECT_EQ(grid.sortedList(), (SortedList{2, 3, 1})); // the row each row came from
    EXPECT_EQ(grid.cell(0, 3), "c");                     // keys are folded for the comparison only
    // Archer B was current on row 2 and is now on row 1.
    EXPECT_EQ(grid.row(), 1);

    EXPECT_TRUE(grid.sortedListValid());
    grid.undoSort();
    EXPECT_EQ(ids(grid), "ABC");
    // Undo puts the rows back and the current row with them, then empties the list.
    EXPECT_EQ(grid.row(), 2);
    EXPECT_TRUE(grid.sortedList().empty());

    grid.sortByColumn(0, options(SortStyle::Alphabetic));
    // Inserting a row invalidates the sortedList, so undoSort does nothing.
    grid.insertRow(1);
    EXPECT_FALSE(grid.sortedListValid());
    EXPECT_TRUE(grid.sortedList().empty());
    grid.undoSort(); // nothing to undo
    // Four rows plus the inserted one.
    EXPECT_EQ(grid.rowCount(), 5);
}

TEST(SortGrid, InsertRowEmptiesTheNewRowAndMakesItCurrent)
{
    SortGrid grid(3, 21, 0, 1); // 20 archers
    for (int r = 1; r <= 20; ++r)
        grid.setCell(0, r, QByteArray::number(r));
    // Row 21 lies beyond the 21-row count. The inserted row must still come out empty.
    grid.setCell(1, 21, "ghost"); // kept from an earlier, larger table
    grid.setRow(5);
    std::vector<std::string> log;
    grid.onSelectCell = [&](int, int row) {
        log.push_back("select " + std::to_string(row));
        return true;
    };
    grid.onRowInsert = [&](int i) { log.push_back("insert " + std::to_string(i)); };
    grid.insertRow(5);
    EXPECT_EQ(grid.rowCount(), 22);
    EXPECT_EQ(grid.rowTexts(5), (QList<QByteArray>{"", "", ""}));
    EXPECT_EQ(grid.cell(0, 6), "5");
    EXPECT_EQ(grid.cell(0, 21), "20");
    EXPECT_EQ(grid.row(), 5);
    // The selection is asked for before the insert is reported.
    EXPECT_EQ(log, (std::vector<std::string>{"select 5", "insert 5"}));
}

TEST(SortGrid, DeleteRowMovesTheFollowingArcherUp)
{
    struct Case
    {
        int current, deleted, expectRow;
        const char *expectAtCurrent;
    };
    // A deleted current row goes last and comes back as the new last row; putting the
    // current row back is the caller's business.
    const Case cases[] = {{5, 5, 20, "21"}, {21, 21, 20, "20"}, {10, 3, 9, "10"}};
    for (const Case &c : cases) {
        SortGrid grid(3, 22, 0, 1); // 21 archers
        for (int r = 1; r <= 21; ++r)
            grid.setCell(0, r, QByteArray::number(r));
        grid.setRow(c.current);
        int deletedIndex = -1;
        grid.onRowDelete = [&](int i) { deletedIndex = i; };
        grid.deleteRow(c.deleted);
        EXPECT_EQ(grid.rowCount(), 21);
        EXPECT_EQ(grid.row(), c.expectRow) << c.deleted;
        EXPECT_EQ(grid.cell(0, grid.row()), c.expectAtCurrent) << c.deleted;
        // The row freed past the new count is emptied.
        EXPECT_EQ(grid.cell(0, 21), QByteArray()) << "the deleted row is emptied";
        EXPECT_EQ(deletedIndex, c.deleted);
    }
}

TEST(SortGrid, SwapRowsAndColumns)
{
    for (auto [a, b] : {std::pair{2, 5}, std::pair{5, 2}}) {
        SortGrid grid = gridWithKeys({"", "", "", "", ""});
        // Rows 2 and 5 hold B and E, and swapping them gives AECDB in either argument order.
        grid.swapRows(a, b);
        EXPECT_EQ(ids(grid), "AECDB");
    }
    SortGrid same = gridWithKeys({"", ""});
    // A row swapped with itself stays where it is.
    same.swapRows(1, 1);
    EXPECT_EQ(ids(same), "AB");

    SortGrid grid(3, 2, 0, 0);
    grid.setRowTexts(0, {"a", "b", "c"});
    // The middle column stays in place.
    grid.swapColumns(2, 0);
    EXPECT_EQ(grid.rowTexts(0), (QList<QByteArray>{"c", "b", "a"}));
}

TEST(SortGrid, ColumnInsertAndDelete)
{
    SortGrid grid(3, 2, 0, 0);
    grid.setRowTexts(0, {"a", "b", "c"});
    grid.setRowTexts(1, {"d", "e", "f"});
    std::vector<std::string> log;
    grid.onColumnInsert = [&](int i) { log.push_back("insert " + std::to_string(i)); };
    grid.onColumnDelete = [&](int i) { log.push_back("delete " + std::to_string(i)); };
    // The new column is blank and becomes current. Deleting column 0 then turns d, "", e, f into
    // "", e, f.
    grid.insertColumn(1);
    EXPECT_EQ(grid.rowTexts(0), (QList<QByteArray>{"a", "", "b", "c"}));
    EXPECT_EQ(grid.col(), 1);
    grid.deleteColumn(0);
    EXPECT_EQ(grid.rowTexts(1), (QList<QByteArray>{"", "e", "f"}));
    EXPECT_EQ(log, (std::vector<std::string>{"insert 1", "delete 0"}));
}

TEST(SortGrid, ClearEmptiesCellsInsideTheCountsOnly)
{
    SortGrid grid(3, 3, 1, 1);
    grid.setCurrentCell(2, 2);
    grid.setCell(1, 1, "in");
    grid.setCell(0, 0, "fixed");
    grid.setCell(3, 1, "beyond");
    grid.clear();
    EXPECT_EQ(grid.cell(1, 1), QByteArray());
    EXPECT_EQ(grid.cell(0, 0), QByteArray());
    // A cell past the column count is kept. Fixed cells inside the counts are emptied.
    EXPECT_EQ(grid.cell(3, 1), "beyond");
    EXPECT_EQ(grid.rowCount(), 3);
    EXPECT_EQ(grid.row(), 2);
    // The counts and the current cell are not changed by clear.
    EXPECT_EQ(grid.col(), 2);
}

TEST(SortGrid, MoveToCellRaisesIntoTheNonFixedAreaAndAsks)
{
    SortGrid grid(4, 4, 1, 1);
    grid.setCurrentCell(3, 3);
    bool allow = false;
    grid.onSelectCell = [&](int, int) { return allow; };
    grid.moveToCell(0, 0);
    // The move is refused, so the row stays at 3.
    EXPECT_EQ(grid.row(), 3);
    allow = true;
    grid.moveToCell(0, 0);
    // (0, 0) is inside the fixed row and column, so it is raised to (1, 1), the first non-fixed
    // cell.
    EXPECT_EQ(grid.col(), 1);
    EXPECT_EQ(grid.row(), 1);
}

TEST(SortGrid, FindTextSearchesColumnByColumnIgnoringCase)
{
    SortGrid grid(3, 4, 0, 1);
    grid.setCell(2, 0, "abc");
    grid.setCell(1, 3, "ABC");
    grid.setCell(1, 2, "Abc");
    int col = -1, row = -1;
    ASSERT_TRUE(grid.findText("aBc", &col, &row));
    EXPECT_EQ(col, 1);
    // Column 1 is searched before column 2, and row 2 before row 3, so (1, 2) is found. The case
    // of the letters does not count.
    EXPECT_EQ(row, 2);
    // Only whole cells match: "ab" is not found in "abc".
    EXPECT_FALSE(grid.findText("ab", &col, &row));

    // Only single-byte letters fold: "ヂ" (83 61) is not "ア" (83 41).
    grid.setCell(0, 1, "\x83\x41");
    EXPECT_FALSE(grid.findText("\x83\x61", &col, &row));
    ASSERT_TRUE(grid.findText("\x83\x41", &col, &row));
    // Column 0 comes before column 1, so the new cell is found first.
    EXPECT_EQ(col, 0);
    EXPECT_EQ(row, 1);
}

TEST(SortGrid, AutoSizeColumnsUseTheWidestText)
{
    SortGrid grid(3, 3, 1, 1);
    grid.textWidth = [](const QByteArray &t) { return int(t.size()) * 10; };
    grid.setCell(0, 1, "wide fixed");
    grid.setCell(1, 0, "hdr");
    grid.setCell(1, 2, "12345");
    grid.setColWidth(0, 33);
    grid.autoSizeColumn(1);
    // The widest text in column 1 is "12345", which is 50, plus 10, giving 60.
    EXPECT_EQ(grid.colWidth(1), 60);
    grid.autoSizeColumns(false, 4);
    EXPECT_EQ(grid.colWidth(0), 33);
    // false leaves fixed column 0 at 33. The extra 4 is added on top of the 10: column 1 is 50 +
    // 10 + 4 = 64, and empty column 2 is 0 + 10 + 4 = 14.
    EXPECT_EQ(grid.colWidth(1), 64);
    EXPECT_EQ(grid.colWidth(2), 14);
    grid.autoSizeColumns(true, 0);
    // true includes the fixed column. "wide fixed" is 100, plus 10, giving 110.
    EXPECT_EQ(grid.colWidth(0), 110);
}

TEST(SortGrid, HeaderClickSortsOnlyUnderItsConditions)
{
    struct Case
    {
        bool clickSorting;
        int row;
        MouseButton button;
        bool modifiers, focus;
        std::string expected;
    };
    // Left and Middle sort 1, 2, 10 ascending (CAB). Right sorts descending (BAC). Any of these
    // blocks the sort: click sorting off, a non-header row, a modifier held, or no focus.
    const Case cases[] = {
            {true, 0, MouseButton::Left, false, true, "CAB"},
            {true, 0, MouseButton::Right, false, true, "BAC"},
            {true, 0, MouseButton::Middle, false, true, "CAB"},
            {false, 0, MouseButton::Left, false, true, "ABC"},
            {true, 1, MouseButton::Left, false, true, "ABC"},
            {true, 0, MouseButton::Left, true, true, "ABC"},
            {true, 0, MouseButton::Left, false, false, "ABC"},
    };
    for (const Case &c : cases) {
        SortGrid grid = gridWithKeys({"2", "10", "1"}); // numeric when detected
        grid.clickSorting = c.clickSorting;
        std::vector<std::string> log;
        grid.onClickSort = [&](int col, int row, SortOptions &o) {
            log.push_back("click " + std::to_string(col) + "," + std::to_string(row));
            // The click handler first sees the default options, with automatic style and
            // case-sensitive.
            EXPECT_EQ(o.style, SortStyle::Automatic);
            EXPECT_TRUE(o.caseSensitive);
        };
        grid.onBusyBegin = [&] { log.push_back("busy"); };
        grid.onBusyEnd = [&] { log.push_back("idle"); };
        grid.headerMouseUp(0, c.row, c.button, c.modifiers, c.focus);
        EXPECT_EQ(ids(grid), c.expected);
        const bool sorted = c.expected != "ABC";
        const std::vector<std::string> expectedLog{"click 0,0", "busy", "idle"};
        // Without a sort even the click handler is not called. With one, the busy begin and end
        // come after the click handler.
        EXPECT_EQ(log, sorted ? expectedLog : std::vector<std::string>());
    }
}

TEST(SortGrid, HeaderClickRestoresTheCursorWhenTheSortFails)
{
    SortGrid grid = gridWithKeys({"b", "a"});
    int busy = 0;
    grid.onClickSort = [](int, int, SortOptions &o) {
        o.style = SortStyle::Custom;
        o.compare = [](const QByteArray &, const QByteArray &) -> int { throw Failure("x"); };
    };
    grid.onBusyBegin = [&] { ++busy; };
    grid.onBusyEnd = [&] { --busy; };
    EXPECT_THROW(grid.headerMouseUp(0, 0, MouseButton::Left, false, true), Failure);
    // The busy end still runs when the sort throws, so the count comes back to 0.
    EXPECT_EQ(busy, 0);
}

TEST(SortGrid, ValidateCellLetsTheHandlerRestoreAnEditedCell)
{
    SortGrid grid(2, 3, 0, 1);
    grid.setCell(0, 1, "old");
    // Stores the text of the current cell, here (0, 1), for validateCell to compare against.
    grid.rememberCell();
    int calls = 0;
    grid.onCellValidate = [&](int col, int row, QByteArray &text) {
        ++calls;
        EXPECT_EQ(col, 0);
        EXPECT_EQ(row, 1);
        EXPECT_EQ(text, "edited");
        text = "old";
    };
    // The text is the same as the remembered text, so no event is raised.
    grid.validateCell(); // unchanged: no event
    EXPECT_EQ(calls, 0);
    grid.setCell(0, 1, "edited");
    grid.validateCell();
    EXPECT_EQ(calls, 1);
    // The handler rewrote the text, and that text is written back into the cell.
    EXPECT_EQ(grid.cell(0, 1), "old");
}
