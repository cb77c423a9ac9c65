/*
 * Checks the layout helpers without a Sheet. TableCol numbers the score-table columns, and
 * buildTableHeaders writes the header texts of the table, the end grid and the team summary from
 * the distance labels and the team top count. rankingMenuCaption and scoreValue turn a label and a
 * cell text into a caption and a number. Headers are compared as CP932 bytes through sj.
 */
#include "grid/sortgrid.h"
#include "sheet/layout.h"
#include "text/cp932.h"
#include "text/failure.h"

#include <gtest/gtest.h>

using namespace velquon;

namespace {

// The grids hold CP932 bytes, so UTF-8 literals are converted before comparing.
QByteArray sj(const char *utf8)
{
    return cp932(QString::fromUtf8(utf8));
}

} // namespace

TEST(SheetLayout, ColumnNumbers)
{
    struct Case
    {
        int col;
        int expected;
    };
    // The layout puts subtotals at 4 to 7, Hits, Tens and Xs at 8 to 10, and end e of distance d
    // at 11 + 6(d-1) + (e-1), so end(3, 1) is 23 and end(4, 6) is 34. Three remarks follow, up to
    // 37.
    const Case cases[] = {
            {TableCol::subtotal(1), 4},
            {TableCol::subtotal(4), 7},
            {TableCol::end(1, 1), 11},
            {TableCol::end(1, 6), 16},
            {TableCol::end(2, 1), 17},
            {TableCol::end(2, 6), 22},
            {TableCol::end(3, 1), 23},
            {TableCol::end(4, 6), 34},
            {TableCol::Remark3, 37},
            {TableCol::Count, 38},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.col, c.expected);
}

TEST(SheetLayout, HeadersFromLabelsAndTeamTopCount)
{
    SortGrid table(TableCol::Count, 20, 0, 1);
    StringGrid endGrid(EndGrid::ColCount, EndGrid::RowCount, 1, 1);
    SortGrid summary(4, 5, 1, 1);
    buildTableHeaders(table, endGrid, summary, {"90", "70", "50", "30"}, 4);

    struct Case
    {
        int col;
        const char *text;
    };
    // The remark columns 35 to 37 get empty headers.
    const Case tableCases[] = {
            {0, "ゼッケン"}, {1, "氏　名"}, {2, "所　属"}, {3, "Total"}, {4, "90計"},
            {5, "70計"},     {6, "50計"},   {7, "30計"},   {8, "Hits"},  {9, "１０"},
            {10, "Ｘ"},      {11, "90-1"},  {16, "90-6"},  {22, "70-6"}, {23, "50-1"},
            {34, "30-6"},    {35, ""},      {36, ""},      {37, ""},
    };
    for (const Case &c : tableCases)
        EXPECT_EQ(table.cell(c.col, 0), sj(c.text)) << c.col;

    const char *endRow0[] = {"", "１", "２", "３", "４", "５", "６", "小計"};
    for (int col = 0; col < EndGrid::ColCount; ++col)
        EXPECT_EQ(endGrid.cell(col, 0), sj(endRow0[col])) << col;
    const char *endCol0[] = {"", "90", "70", "50", "30"};
    for (int row = 0; row < EndGrid::RowCount; ++row)
        EXPECT_EQ(endGrid.cell(0, row), sj(endCol0[row])) << row;

    EXPECT_EQ(summary.cell(0, 0), QByteArray());
    EXPECT_EQ(summary.cell(1, 0), sj("上位4名計"));
    EXPECT_EQ(summary.cell(2, 0), sj("合計"));
    EXPECT_EQ(summary.cell(3, 0), sj("平均"));
}

TEST(SheetLayout, RankingMenuCaptionAndScoreValue)
{
    EXPECT_EQ(rankingMenuCaption("90"), sj("個人90点数順"));
    // Empty text counts as 0, but a trailing space is not trimmed: it throws ConversionError.
    EXPECT_EQ(scoreValue(""), 0);
    EXPECT_EQ(scoreValue("52"), 52);
    EXPECT_THROW(scoreValue("5 "), ConversionError);
}
