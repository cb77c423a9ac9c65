/*
 * Drives score entry through the sheet fixture. A press stores a value in the end grid and in the
 * selected archer's row of the score table, recomputes the distance subtotals and the total, then
 * moves the cursor or the archer selection as InputAssistMode asks. Grid, total field and table
 * are checked side by side, so a change that updates only one of them shows up.
 */
#include "test_sheet_fixture.h"
#include "text/numbers.h"

using namespace velquon;
using namespace velquon::test;

class ScoreEntry : public SheetFixture
{
protected:
    void setMode(int mode) { sheet.settings.InputAssistMode = mode; }
};

TEST_F(ScoreEntry, OnlyA1EnteredFillsEverySubtotalAndLeavesOtherEndsEmpty)
{
    // Mode 0 leaves the cursor where it is, and no cursor is set, so the press lands on end 1 of
    // distance 1 of archer 5.
    setMode(0);
    select(5);
    press(50);

    // A distance with no ends still gets the sum "0", while its end cells stay empty: sums are
    // written for all four distances, entries only where pressed.
    const char *subtotals[] = {"50", "0", "0", "0"};
    for (int d = 1; d <= 4; ++d) {
        EXPECT_EQ(end(EndGrid::SubtotalCol, d), QByteArray(subtotals[d - 1])) << d;
        EXPECT_EQ(cell(TableCol::subtotal(d), 5), QByteArray(subtotals[d - 1])) << d;
        for (int e = 1; e <= 6; ++e) {
            const QByteArray expected = d == 1 && e == 1 ? "50" : "";
            EXPECT_EQ(end(e, d), expected) << d << "-" << e;
            EXPECT_EQ(cell(TableCol::end(d, e), 5), expected) << d << "-" << e;
        }
    }
    EXPECT_EQ(sheet.totalField.text(), QByteArray("50"));
    EXPECT_EQ(cell(TableCol::Total, 5), QByteArray("50"));
    EXPECT_EQ(cell(TableCol::Hits, 5), QByteArray("144"));
}

TEST_F(ScoreEntry, AFurtherPressOnTheLastEndInModeOneOverwritesIt)
{
    setMode(1);
    setCursor(6, 4);
    // On end 6 of distance 4, mode 1 has nowhere further to go, so the cursor stays and the second
    // press replaces 10 with 20; the subtotal is 20, not 30.
    press(10);
    press(20);
    EXPECT_EQ(end(6, 4), QByteArray("20"));
    EXPECT_EQ(end(EndGrid::SubtotalCol, 4), QByteArray("20"));
    EXPECT_EQ(sheet.endGrid.col(), 6);
    EXPECT_EQ(sheet.endGrid.row(), 4);
}

TEST_F(ScoreEntry, PressWithTheSubtotalCurrentIsRecomputedAway)
{
    setMode(0);
    setCursor(1, 2);
    press(10);
    setCursor(2, 2);
    press(20);
    // The subtotal column holds a sum, not an entry: the 55 pressed there is overwritten by the
    // recomputed 10 + 20 = 30. No archer was selected, so table row 1 takes the values.
    setCursor(EndGrid::SubtotalCol, 2);
    press(55);
    EXPECT_EQ(end(EndGrid::SubtotalCol, 2), QByteArray("30"));
    EXPECT_EQ(cell(TableCol::subtotal(2), 1), QByteArray("30"));
    EXPECT_EQ(cell(TableCol::Total, 1), QByteArray("30"));
}

TEST_F(ScoreEntry, ModeThreeRoundFillsTheRowThenSelectsTheNextArcher)
{
    setMode(3);
    select(5);
    for (int value = 1; value <= 24; ++value)
        press(value);

    EXPECT_EQ(archerRow(), 6);
    EXPECT_EQ(sheet.endGrid.col(), 1);
    EXPECT_EQ(sheet.endGrid.row(), 1);
    for (int d = 1; d <= 4; ++d) {
        for (int e = 1; e <= 6; ++e)
            EXPECT_EQ(cell(TableCol::end(d, e), 5), QByteArray::number(6 * (d - 1) + e));
    }
    // The 24 presses fill the ends distance by distance as 6 × (d − 1) + e, so distance 1 holds
    // 1..6 = 21, distance 2 holds 7..12 = 57, then 93 and 129, for a total of 300.
    const char *subtotals[] = {"21", "57", "93", "129"};
    for (int d = 1; d <= 4; ++d)
        EXPECT_EQ(cell(TableCol::subtotal(d), 5), QByteArray(subtotals[d - 1])) << d;
    EXPECT_EQ(cell(TableCol::Total, 5), QByteArray("300"));
    // Archer 6 is loaded and stored as it was: nothing of archer 5 leaks into it.
    EXPECT_EQ(sheet.totalField.text(), QByteArray());
    EXPECT_EQ(end(1, 1), QByteArray());
    EXPECT_EQ(cell(TableCol::end(1, 1), 6), QByteArray());
    EXPECT_EQ(cell(TableCol::Total, 6), QByteArray());
}

TEST_F(ScoreEntry, NonNumberEndStopsTheRecalculationWithThePressKept)
{
    setMode(1);
    // Distance 2, end 3 holds "5x", and the subtotal and total are preset to 7, so a recalculation
    // that went ahead would show up as a changed sum.
    sheet.scoreTable.setCell(TableCol::end(2, 3), 4, "5x");
    sheet.scoreTable.setCell(TableCol::subtotal(1), 4, "7");
    sheet.scoreTable.setCell(TableCol::Total, 4, "7");
    select(4);
    setCursor(2, 1);
    try {
        sheet.enterScore(50);
        FAIL() << "no conversion error";
    } catch (const ConversionError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("'5x' は整数ではありません"));
    }
    // The press itself is kept in the grid and the table, but the sums keep their old 7 and mode 1
    // does not step the cursor on from (2, 1).
    EXPECT_EQ(end(2, 1), QByteArray("50"));
    EXPECT_EQ(end(EndGrid::SubtotalCol, 1), QByteArray("7"));
    EXPECT_EQ(sheet.totalField.text(), QByteArray("7"));
    EXPECT_EQ(sheet.endGrid.col(), 2);
    EXPECT_EQ(sheet.endGrid.row(), 1);
    // What the grid shows is in the table, the drawing not awaited.
    EXPECT_EQ(cell(TableCol::end(1, 2), 4), QByteArray("50"));
    EXPECT_EQ(cell(TableCol::Total, 4), QByteArray("7"));
    EXPECT_EQ(archerRow(), 4);
}

// The move to the next archer belongs to the entry, not to the end grid's drawing: keys
// handled before the drawing must already find the next archer selected.
TEST_F(ScoreEntry, APressIsStoredAndAdvancesBeforeAnyDrawing)
{
    setMode(2);
    int dirtied = 0;
    // Counts requests to redraw the end grid; one press, with its store and the switch to archer
    // 2, must ask exactly once.
    sheet.onEndGridDirty = [&] { ++dirtied; };
    sheet.enterScore(40);
    EXPECT_EQ(cell(TableCol::end(1, 1), 1), QByteArray("40"));
    EXPECT_EQ(cell(TableCol::Total, 1), QByteArray("40"));
    EXPECT_EQ(archerRow(), 2);
    EXPECT_EQ(sheet.totalField.text(), QByteArray()) << "archer 2 is shown";
    EXPECT_EQ(dirtied, 1) << "one drawing shows it all";
    EXPECT_TRUE(sheet.endGridDirty());
    sheet.enterScore(30);
    EXPECT_EQ(cell(TableCol::end(1, 1), 2), QByteArray("30"));
    EXPECT_EQ(archerRow(), 3);
    EXPECT_EQ(cell(TableCol::end(1, 1), 1), QByteArray("40"));
}

struct AssistCase
{
    int mode;
    int col, row, archer;       // before the press
    int toCol, toRow, toArcher; // after it and the drawing
};

class InputAssist : public SheetFixture, public ::testing::WithParamInterface<AssistCase>
{
};

TEST_P(InputAssist, MovesCursorAndSelectionAfterThePress)
{
    const AssistCase &c = GetParam();
    sheet.settings.InputAssistMode = c.mode;
    select(c.archer);
    setCursor(c.col, c.row);
    press(50);

    EXPECT_EQ(sheet.endGrid.col(), c.toCol);
    EXPECT_EQ(sheet.endGrid.row(), c.toRow);
    EXPECT_EQ(archerRow(), c.toArcher);
    // The scored archer was stored before the selection moved.
    const bool endPressed = c.col <= 6;
    if (endPressed)
        EXPECT_EQ(cell(TableCol::end(c.row, c.col), c.archer), QByteArray("50"));
    EXPECT_EQ(cell(TableCol::Total, c.archer), QByteArray(endPressed ? "50" : "0"));
}

// Mode 0 keeps everything in place. Mode 1 steps right, wraps from end 6 to end 1 of the next
// distance, stays on the last end, and from the subtotal column goes to the next row's first end
// or, on distance 4, to end 6. Mode 2 keeps the cursor and selects the next archer, except at
// archer 19. Mode 3 wraps from the last end or subtotal of distance 4 to (1, 1) of the next
// archer, again not past 19.
INSTANTIATE_TEST_SUITE_P(Modes,
                         InputAssist,
                         ::testing::Values(AssistCase{0, 3, 2, 5, 3, 2, 5},
                                           AssistCase{1, 3, 2, 5, 4, 2, 5},
                                           AssistCase{1, 6, 1, 5, 1, 2, 5},
                                           AssistCase{1, 6, 4, 5, 6, 4, 5},
                                           AssistCase{1, 7, 2, 5, 1, 3, 5},
                                           AssistCase{1, 7, 4, 5, 6, 4, 5},
                                           AssistCase{2, 3, 2, 5, 3, 2, 6},
                                           AssistCase{2, 3, 2, 19, 3, 2, 19},
                                           AssistCase{3, 2, 1, 5, 3, 1, 5},
                                           AssistCase{3, 6, 3, 5, 1, 4, 5},
                                           AssistCase{3, 6, 4, 5, 1, 1, 6},
                                           AssistCase{3, 6, 4, 19, 1, 1, 19},
                                           AssistCase{3, 7, 4, 5, 1, 1, 6}));

TEST_F(ScoreEntry, PopupChoosesTheCellUnderTheMouseWithoutGridLines)
{
    struct Case
    {
        int x, y;
        int col, row;
    }; // col 0: the current cell stays
    // Cells start at (37, 29) on a 36-pixel pitch across and 28 down: x 37–71 is end 1 and 72 a
    // grid line, y 29–55 is distance 1 and 56 a line. End 6 ends at x 251 and distance 4 at y 139;
    // lines, headers and anything past those edges leave the cursor at (4, 3).
    const Case cases[] = {
            {37, 29, 1, 1},
            {71, 55, 1, 1},
            {72, 29, 0, 0},
            {73, 29, 2, 1},
            {36, 29, 0, 0},
            {37, 28, 0, 0},
            {37, 56, 0, 0},
            {37, 57, 1, 2},
            {251, 29, 6, 1},
            {252, 29, 0, 0},
            {260, 29, 0, 0},
            {37, 139, 1, 4},
            {37, 140, 0, 0},
            {37, 145, 0, 0},
            {10, 10, 0, 0},
            {-5, -5, 0, 0},
    };
    for (const Case &c : cases) {
        setCursor(4, 3);
        sheet.endGridMousePos = QPoint(c.x, c.y);
        sheet.scoreMenuOpened();
        EXPECT_EQ(sheet.endGrid.col(), c.col ? c.col : 4) << c.x << "," << c.y;
        EXPECT_EQ(sheet.endGrid.row(), c.col ? c.row : 3) << c.x << "," << c.y;
    }
}

TEST_F(ScoreEntry, AdvanceToAnArcherWhoseHitsIsNoNumberSelectsAndScoresIt)
{
    setMode(2);
    select(5);
    // Archer 6's Hits cell is not a number; mode 2 must still advance to it, show the text as it
    // is, and let the next press score it and move on to archer 7 without rewriting Hits.
    sheet.scoreTable.setCell(TableCol::Hits, 6, "abc");
    sheet.enterScore(40);
    EXPECT_EQ(cell(TableCol::end(1, 1), 5), QByteArray("40"));
    EXPECT_EQ(archerRow(), 6);
    EXPECT_EQ(sheet.hitsField.text(), QByteArray("abc"));
    sheet.enterScore(35);
    settle();
    EXPECT_EQ(cell(TableCol::end(1, 1), 6), QByteArray("35"));
    EXPECT_EQ(cell(TableCol::Hits, 6), QByteArray("abc"));
    EXPECT_EQ(archerRow(), 7);
}

TEST_F(ScoreEntry, DrawingFollowsTheCurrentThresholdsAndTotalMode)
{
    setMode(0);
    press(50);
    EXPECT_TRUE(sheet.endCellLook(1, 1).textRed);
    EXPECT_FALSE(sheet.endCellLook(1, 2).hasRunningTotal);
    // The look reads the settings on each call: raising the first threshold to 51 takes the red
    // from the 50, and total mode 1 gives end 2 the running total 50 with no new press.
    sheet.settings.RedThreshold[0] = 51;
    sheet.settings.TotalDisplayMode = 1;
    EXPECT_FALSE(sheet.endCellLook(1, 1).textRed);
    EXPECT_EQ(sheet.endCellLook(1, 2).runningTotal, QByteArray("50"));
}

// Every sum written into a cell reads back: a subtotal or total outside the 32-bit range
// is refused on its digits, with the earlier subtotals and total left as they were.
TEST_F(ScoreEntry, SumsThatWouldNotReadBackAreRefusedBeforeAnyIsWritten)
{
    struct Case
    {
        const char *name;
        std::vector<std::pair<int, const char *>> ends; // table column, text
        int press;                                      // pressed on end 1 of distance 1
        const char *refused;                            // nullptr: the sums are written
        const char *total;
    };
    // Worked sums: 2000000000 + 2000000000 + 1 = 4000000001 overflows one subtotal; in the third
    // case each distance fits but the total 1 + 2000000000 + 2000000000 does not; 2147483646 + 1
    // reaches the top exactly; −1 + (−2147483648) = −2147483649 falls below on the total.
    const Case cases[] = {
            {"subtotal", {{TableCol::end(1, 2), "2000000000"}}, 0, nullptr, "2000000000"},
            {"subtotal over",
             {{TableCol::end(1, 2), "2000000000"}, {TableCol::end(1, 3), "2000000000"}},
             1,
             "4000000001",
             nullptr},
            {"total over, each subtotal fits",
             {{TableCol::end(2, 1), "2000000000"}, {TableCol::end(3, 1), "2000000000"}},
             1,
             "4000000001",
             nullptr},
            {"top of the range", {{TableCol::end(1, 2), "2147483646"}}, 1, nullptr, "2147483647"},
            {"bottom of the range",
             {{TableCol::end(1, 2), "-2147483648"}},
             0,
             nullptr,
             "-2147483648"},
            {"below the range",
             {{TableCol::end(1, 2), "-1"}, {TableCol::end(2, 1), "-2147483648"}},
             0,
             "-2147483649",
             nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        select(2); // row 3 is loaded afresh for each case
        for (int d = 1; d <= 4; ++d) {
            for (int e = 1; e <= 6; ++e)
                sheet.scoreTable.setCell(TableCol::end(d, e), 3, {});
            sheet.scoreTable.setCell(TableCol::subtotal(d), 3, "0");
        }
        sheet.scoreTable.setCell(TableCol::Total, 3, "0");
        for (const auto &[col, text] : c.ends)
            sheet.scoreTable.setCell(col, 3, text);
        select(3);
        setMode(1);
        setCursor(1, 1);
        try {
            sheet.enterScore(c.press);
            if (c.refused)
                ADD_FAILURE() << "no conversion error";
        } catch (const ConversionError &e) {
            EXPECT_EQ(e.message(), QStringLiteral("'%1' は整数ではありません").arg(c.refused));
        }
        settle();
        for (int d = 1; d <= 4; ++d) {
            const QByteArray subtotal = end(EndGrid::SubtotalCol, d);
            // A refused sum leaves every subtotal at the "0" set above, none of them partly
            // updated.
            if (c.refused)
                EXPECT_EQ(subtotal, QByteArray("0")) << d;
            int value = 0;
            EXPECT_TRUE(tryStrToInt(subtotal, &value)) << d << " " << subtotal.constData();
        }
        EXPECT_EQ(sheet.totalField.text(), QByteArray(c.total ? c.total : "0"));
        EXPECT_EQ(cell(TableCol::Total, 3), QByteArray(c.total ? c.total : "0"));
    }
}
