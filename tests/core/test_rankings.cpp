/*
 * Checks rankTable and removeBlankRows on bare score tables, then the sheet's ranking commands
 * through SheetFixture. Table rows are written as comma-separated cells in column order Bib, Name,
 * Affiliation, Total, subtotals A to D, Hits, Tens and Xs, and column() joins one column with '|'.
 * The bare-table tests cover each RankingOrder's sort keys, the zeros written into empty keys,
 * shared ranks in Remark 1 and which rows count as blank. The sheet tests check that every command
 * keeps all archers, ends on row 1 and updates the panel and the archer count.
 */
#include "results/rankings.h"
#include "scoretable.h"
#include "test_sheet_fixture.h"

#include <QByteArrayList>

#include <algorithm>
#include <vector>

using namespace velquon;
using namespace velquon::test;

namespace {

struct OrderCase
{
    const char *name;
    RankingOrder order;
    std::vector<const char *> rows;
    const char *names; // expected name column after the command
};

class RankingOrderCases : public ::testing::TestWithParam<OrderCase>
{
};

} // namespace

TEST_P(RankingOrderCases, OrdersTheTable)
{
    const OrderCase &c = GetParam();
    SortGrid table = scoreTable(c.rows);
    rankTable(table, c.order, nullptr);
    EXPECT_EQ(column(table, TableCol::Name), QByteArray(c.names));
    // Every order must leave row 1 as the current row.
    EXPECT_EQ(table.row(), 1);
}

// Score compares Total, Hits, Tens, then Xs, and rows equal on all keys keep their input order.
// Affiliation sorts text in descending byte order, B before A with empty last, and by score within
// one affiliation. Bibs and names compare as bytes, so 10 precedes 2 and B precedes a. Distance
// orders use only that subtotal, with empty read as zero. In BlankRowsRemoved, the Total 5 row and
// the row holding only affiliation C stay, hence the two empty names.
INSTANTIATE_TEST_SUITE_P(
        Rankings,
        RankingOrderCases,
        ::testing::Values(
                OrderCase{"TotalThenHits",
                          RankingOrder::Score,
                          {"1,a,,600,,,,,70,0,0", "2,b,,600,,,,,72,0,0", "3,c,,580,,,,,72,0,0"},
                          "b|a|c"},
                OrderCase{"TensThenXs",
                          RankingOrder::Score,
                          {"1,a,,600,,,,,72,5,1", "2,b,,600,,,,,72,5,3", "3,c,,600,,,,,72,6,0"},
                          "c|b|a"},
                OrderCase{"AllKeysEqualKeepTheirOrder",
                          RankingOrder::Score,
                          {"1,x,,500,,,,,72,5,1",
                           "2,a,,600,,,,,72,5,1",
                           "3,b,,600,,,,,72,5,1",
                           "4,c,,600,,,,,72,5,1"},
                          "a|b|c|x"},
                OrderCase{"EmptyKeysRankAsZero",
                          RankingOrder::Score,
                          {"1,a", "2,b,,10", "3,c,,,,,,,,,1"},
                          "b|c|a"},
                OrderCase{"ScoreWithRanksOrdersAsScore",
                          RankingOrder::ScoreWithRanks,
                          {"1,a,,600,,,,,70", "2,b,,600,,,,,72", "3,c,,580,,,,,72"},
                          "b|a|c"},
                OrderCase{"AffiliationDescendingThenScore",
                          RankingOrder::Affiliation,
                          {"1,a1,A,500", "2,b,B,400", "3,a2,A,600"},
                          "b|a2|a1"},
                OrderCase{"EmptyAffiliationLast",
                          RankingOrder::Affiliation,
                          {"1,none,,900", "2,b,B,400", "3,a,A,600"},
                          "b|a|none"},
                OrderCase{"BibsAsText",
                          RankingOrder::Bib,
                          {"2,two", "10,ten", "1,one"},
                          "one|ten|two"},
                OrderCase{"EmptyBibFirst",
                          RankingOrder::Bib,
                          {"2,two", ",none", "1,one"},
                          "none|one|two"},
                OrderCase{"NamesByByte", RankingOrder::Name, {"1,b", "2,B", "3,a"}, "B|a|b"},
                OrderCase{"DistanceA",
                          RankingOrder::DistanceA,
                          {"1,a,,,100,300", "2,b,,,300,100", "3,c,,,200"},
                          "b|c|a"},
                OrderCase{"DistanceBEmptyAsZeroTiesKeepOrder",
                          RankingOrder::DistanceB,
                          {"1,a,,,,0", "2,b,,,,20", "3,c,,,,", "4,d,,,,20"},
                          "b|d|a|c"},
                OrderCase{"DistanceC", RankingOrder::DistanceC, {"1,a,,,,,5", "2,b,,,,,50"}, "b|a"},
                OrderCase{"DistanceD",
                          RankingOrder::DistanceD,
                          {"1,a,,,,,,5", "2,b,,,,,,50", "3,c,,,,,,abc"},
                          "b|a|c"},
                OrderCase{"BlankRowsRemovedNamedZeroKept",
                          RankingOrder::Score,
                          {"1,a,,600", ",,,0", ",,,", "2,b,,0", ",,,", ",,,5", ",,C"},
                          "a||b|"},
                OrderCase{"NonNumberKeysStopNothing",
                          RankingOrder::Score,
                          // "abc" equals every key: the partitioning leaves it first.
                          {"1,a,,abc,,,,,x", "2,b,,600", "3,c,,1e3"},
                          "a|c|b"}),
        [](const ::testing::TestParamInfo<OrderCase> &info) {
            return std::string(info.param.name);
        });

TEST(Rankings, EmptyScoreCellsBecomeZeroForTheKeysSorted)
{
    struct Case
    {
        RankingOrder order;
        const char *filled; // Total, subtotals A to D, Hits, 10s, Xs of the row afterwards
    };
    // Score, ScoreWithRanks and Affiliation fill Total, Hits, Tens and Xs of the empty row with 0
    // but leave the subtotals. Bib and Name fill nothing, and a distance order fills only its own
    // subtotal.
    const Case cases[] = {
            {RankingOrder::Score, "0|||||0|0|0"},
            {RankingOrder::ScoreWithRanks, "0|||||0|0|0"},
            {RankingOrder::Affiliation, "0|||||0|0|0"},
            {RankingOrder::Bib, "|||||||"},
            {RankingOrder::Name, "|||||||"},
            {RankingOrder::DistanceA, "|0||||||"},
            {RankingOrder::DistanceD, "||||0|||"},
    };
    for (const Case &c : cases) {
        // Row a has every score cell empty, while row b is all 5s.
        SortGrid table = scoreTable({"1,a", "2,b,,5,5,5,5,5,5,5,5"});
        rankTable(table, c.order, nullptr);
        // Where row a lands depends on the order, so it is found by name.
        const int row = table.cell(TableCol::Name, 1) == "a" ? 1 : 2;
        QByteArrayList cells;
        for (int col = TableCol::Total; col <= TableCol::Xs; ++col)
            cells << table.cell(col, row);
        EXPECT_EQ(cells.join('|'), QByteArray(c.filled)) << int(c.order);
    }
}

TEST(Rankings, RanksAreSharedOnlyWhenAllFourKeysAreEqual)
{
    struct Case
    {
        const char *name;
        std::vector<const char *> rows;
        const char *ranks;
    };
    // b and c share 590, so d gets rank 4, not 3. Hits or Xs alone separate two rows, and blank
    // rows are removed, so they get no rank at all.
    const Case cases[] = {
            {"SharedRank",
             {"1,a,,600,,,,,72,5,1",
              "2,b,,590,,,,,72,5,1",
              "3,c,,590,,,,,72,5,1",
              "4,d,,580,,,,,72,5,1"},
             "1|2|2|4"},
            {"HitsDiffer", {"1,a,,600,,,,,70", "2,b,,600,,,,,72"}, "1|2"},
            {"XsDiffer", {"1,a,,600,,,,,72,5,1", "2,b,,600,,,,,72,5,2"}, "1|2"},
            {"AllTied", {"1,a,,600", "2,b,,600", "3,c,,600"}, "1|1|1"},
            {"BlankRowsGetNoRank", {",,,", "1,a,,5", ",,,0"}, "1"},
    };
    for (const Case &c : cases) {
        SortGrid table = scoreTable(c.rows);
        // Remark 1 is preset so that a row left without a rank would still show old.
        for (int row = 1; row < table.rowCount(); ++row)
            table.setCell(TableCol::Remark1, row, "old");
        rankTable(table, RankingOrder::ScoreWithRanks, nullptr);
        EXPECT_EQ(column(table, TableCol::Remark1), QByteArray(c.ranks)) << c.name;
    }
}

TEST(Rankings, RemoveBlankRowsKeepsAtLeastOneArcherRow)
{
    struct Case
    {
        const char *name;
        std::vector<const char *> rows;
        const char *hits; // Hits column afterwards: which rows are left
    };
    // A row is blank when bib, name and affiliation are empty and Total is empty or exactly 0,
    // whereas " 0" and "00" do not count. When all rows are blank, the last one is kept, as in
    // AllBlankLastStays.
    const Case cases[] = {
            {"OnlyRowBlank", {",,,,,,,,1"}, "1"},
            {"OnlyRowNamed", {"7,a,,,,,,,1"}, "1"},
            {"AllBlankLastStays", {",,,0,,,,,1", ",,,,,,,,2", ",,,0,,,,,3"}, "3"},
            {"BlankAtTopMiddleAndEnd",
             {",,,,,,,,1", "1,a,,,,,,,2", ",,,0,,,,,3", ",,,,,,,,4", "2,b,,,,,,,5", ",,,0,,,,,6"},
             "2|5"},
            {"TotalOtherThanZeroIsNotBlank", {",,,5,,,,,1", ",,, 0,,,,,2", ",,,00,,,,,3"}, "1|2|3"},
            {"AnyOfBibNameAffiliationKeeps",
             {"1,,,0,,,,,1", ",n,,0,,,,,2", ",,A,0,,,,,3"},
             "1|2|3"},
    };
    for (const Case &c : cases) {
        SortGrid table = scoreTable(c.rows);
        // The current row starts on the last row, which may be removed, and must end at 1.
        table.setRow(table.rowCount() - 1);
        removeBlankRows(table, nullptr);
        EXPECT_EQ(column(table, TableCol::Hits), QByteArray(c.hits)) << c.name;
        EXPECT_EQ(table.row(), 1) << c.name;
    }
}

namespace {

// A sheet of archers entered as in the window, every score cell filled, so that a ranking
// writes nothing but the rank numbers and the table can be compared row by row.
class RankingSheet : public SheetFixture
{
protected:
    void enter(const std::vector<const char *> &rows)
    {
        sheet.archerCountField.setValue(int(rows.size()));
        for (int r = 0; r < int(rows.size()); ++r) {
            QByteArrayList cells = QByteArray(rows[r]).split(',');
            while (cells.size() < TableCol::Count)
                cells << QByteArray::number(r * 7 + cells.size());
            sheet.scoreTable.setRowTexts(r + 1, cells);
        }
    }

    // Every archer row's texts except remark 1, in a fixed order.
    std::vector<QByteArrayList> archers() const
    {
        std::vector<QByteArrayList> rows;
        for (int row = 1; row < sheet.scoreTable.rowCount(); ++row) {
            QByteArrayList cells = sheet.scoreTable.rowTexts(row);
            // Remark 1 is dropped because ScoreWithRanks writes ranks there.
            cells.removeAt(TableCol::Remark1);
            rows.push_back(cells);
        }
        // Sorting makes the comparison ignore the order the ranking left the rows in.
        std::sort(rows.begin(), rows.end());
        return rows;
    }
};

// All nine orders, so that one test runs each command.
const RankingOrder kAllOrders[] = {RankingOrder::Score,
                                   RankingOrder::ScoreWithRanks,
                                   RankingOrder::Affiliation,
                                   RankingOrder::Bib,
                                   RankingOrder::Name,
                                   RankingOrder::DistanceA,
                                   RankingOrder::DistanceB,
                                   RankingOrder::DistanceC,
                                   RankingOrder::DistanceD};

} // namespace

TEST_F(RankingSheet, EveryCommandEndsOnRowOneShownInThePanelAndLosesNothing)
{
    enter({"3,c,B,590,150,150,150,140,70,20,5",
           "1,a,A,600,150,150,150,150,72,20,5",
           "10,d,A,580,140,150,150,140,72,20,5",
           "2,b,B,600,150,150,140,160,70,20,5"});
    // Row 3 is selected first, then row 2 before each command, so no command starts with row 1
    // current.
    select(3);
    for (RankingOrder order : kAllOrders) {
        select(2);
        const auto before = archers();
        rank(sheet, order);
        settle();
        // After each command, the same set of rows, Remark 1 aside, must remain.
        EXPECT_EQ(archers(), before) << int(order);
        EXPECT_EQ(archerRow(), 1) << int(order);
        // The panel must now show row 1's position, bib, name and first end.
        EXPECT_EQ(sheet.positionText(), QStringLiteral("選択位置　:　1")) << int(order);
        EXPECT_EQ(sheet.bibField.text(), cell(TableCol::Bib, 1)) << int(order);
        EXPECT_EQ(sheet.nameField.text(), cell(TableCol::Name, 1)) << int(order);
        EXPECT_EQ(end(1, 1), cell(TableCol::end(1, 1), 1)) << int(order);
        EXPECT_EQ(sheet.archerCountField.value(), 4) << int(order);
    }
}

TEST_F(RankingSheet, MenuHandlersRunTheirOrders)
{
    // Each distance has a different leader: A is c with 400, B is b with 400, C is a with 400 and
    // D is b with 300.
    enter({"2,b,A,500,100,400,200,300", "10,c,B,600,400,300,100,200", "1,a,C,400,200,100,400,100"});
    struct Case
    {
        const char *name;
        void (*command)(Sheet &);
        const char *names;
    };
    const Case cases[] = {
            {"rankByScore", rankByScore, "c|b|a"},
            {"rankByScoreWithRanks", rankByScoreWithRanks, "c|b|a"},
            {"rankByAffiliation", rankByAffiliation, "a|c|b"},
            {"rankByBib", rankByBib, "a|c|b"},
            {"rankByName", rankByName, "a|b|c"},
            {"rankByDistanceA", rankByDistanceA, "c|a|b"},
            {"rankByDistanceB", rankByDistanceB, "b|c|a"},
            {"rankByDistanceC", rankByDistanceC, "a|b|c"},
            {"rankByDistanceD", rankByDistanceD, "b|c|a"},
    };
    for (const Case &c : cases) {
        // The commands run one after another on the same sheet. No keys tie, so each expected
        // order follows from its own keys.
        c.command(sheet);
        settle();
        EXPECT_EQ(column(sheet.scoreTable, TableCol::Name), QByteArray(c.names)) << c.name;
    }
}

TEST_F(RankingSheet, RanksShowInThePanel)
{
    // a and c tie at 590 with equal counts, so they share rank 2 behind b.
    enter({"1,a,A,590,,,,,72,5,1", "2,b,A,600,,,,,72,5,1", "3,c,A,590,,,,,72,5,1"});
    select(3);
    rankByScoreWithRanks(sheet);
    settle();
    EXPECT_EQ(column(sheet.scoreTable, TableCol::Remark1), "1|2|2");
    EXPECT_EQ(sheet.totalField.text(), "600");
    // The panel shows row 1, which is now b with 600 and rank 1.
    EXPECT_EQ(sheet.remark1Field.text(), "1");
    EXPECT_EQ(sheet.remark2Field.text(), cell(TableCol::Remark2, 1));
    EXPECT_EQ(sheet.remark3Field.text(), cell(TableCol::Remark3, 1));
}

TEST_F(RankingSheet, ArcherCountFollowsTheRowsLeft)
{
    // Three rows have no bib, name or affiliation and a Total of 0 or empty, so three archers
    // remain and the table holds them plus row 0.
    enter({"1,a,,600", ",,,0", ",,,", "2,b,,500", ",,,0", "3,c,,400"});
    select(2);
    rankByScore(sheet);
    settle();
    EXPECT_EQ(sheet.archerCountField.value(), 3);
    EXPECT_EQ(sheet.scoreTable.rowCount(), 4);
    EXPECT_EQ(column(sheet.scoreTable, TableCol::Name), "a|b|c");
}

// The panel's selection fills an empty Hits with DefaultHits; a bare table is not selected.
TEST_F(RankingSheet, OnlyASelectionFillsDefaultHits)
{
    const std::vector<const char *> rows = {"1,a", "2,b"};
    SortGrid bare = scoreTable(rows);
    rankTable(bare, RankingOrder::Bib, nullptr);
    // On a bare table, Bib order leaves Hits empty.
    EXPECT_EQ(bare.cell(TableCol::Hits, 1), "");

    sheet.archerCountField.setValue(2);
    for (int r = 0; r < 2; ++r) {
        // Rows are cleared first so that only the two given fields are set.
        sheet.scoreTable.clearRowTexts(r + 1);
        sheet.scoreTable.setRowTexts(r + 1, QByteArray(rows[r]).split(','));
    }
    rankByBib(sheet);
    // Through the sheet, row 1 comes out with Hits 144 and Tens 0.
    EXPECT_EQ(cell(TableCol::Hits, 1), "144");
    EXPECT_EQ(cell(TableCol::Tens, 1), "0");
}
