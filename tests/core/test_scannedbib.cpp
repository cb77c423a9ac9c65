/*
 * Tests jumping to an archer by a scanned bib and telling a scanner's quick burst of keys from a
 * person's typing. The ScannedBib fixture puts bibs 21, 22 and 21 on rows 1 to 3 of a five-row
 * table, enters some ends, and selects empty row 4. jumpToScannedBib takes the sheet, the scripted
 * dialogs and the bib; it returns whether an archer was chosen and puts the end grid on that
 * archer's first empty end. ScanBurst takes each character with its time and, at enter(), returns
 * the scanned text or an empty string.
 */
#include "scripteddialogs.h"
#include "test_sheet_fixture.h"

#include "sheet/layout.h"
#include "sheet/scannedbib.h"

using namespace velquon;
using velquon::test::SheetFixture;
using velquon::test::sj;

namespace {

class ScannedBib : public SheetFixture
{
protected:
    // Rows 1 to 3: bibs 21, 22, 21; row 1 has its first distance and two ends of the
    // second entered, row 3 all ends.
    ScannedBib()
    {
        sheet.scoreTable.setRowCount(5);
        const char *bibs[] = {"21", "22", "21"};
        for (int row = 1; row <= 3; ++row) {
            sheet.scoreTable.setCell(TableCol::Bib, row, bibs[row - 1]);
            sheet.scoreTable.setCell(TableCol::Name, row, sj("射手") + QByteArray::number(row));
        }
        for (int e = 1; e <= 8; ++e)
            sheet.scoreTable.setCell(TableCol::end(1, 1) + e - 1, 1, "50");
        for (int d = 1; d <= DistanceCount; ++d) {
            for (int e = 1; e <= EndsPerDistance; ++e)
                sheet.scoreTable.setCell(TableCol::end(d, e), 3, "55");
        }
        // Row 4 has no bib, so every successful jump shows as a change of the current row.
        select(4);
    }

    // x is the end grid's column and y its row, so QPoint(3, 2) means column 3 of row 2.
    QPoint endCursor() const { return {sheet.endGrid.col(), sheet.endGrid.row()}; }

    ScriptedDialogs dialogs;
};

} // namespace

// One row with the bib: that archer, the end grid on his first empty end.
TEST_F(ScannedBib, SelectsTheArcherWithTheCursorOnTheFirstEmptyEnd)
{
    ASSERT_TRUE(jumpToScannedBib(sheet, dialogs, "22"));
    settle();
    EXPECT_EQ(archerRow(), 2);
    EXPECT_EQ(endCursor(), QPoint(1, 1));
    EXPECT_TRUE(dialogs.asked().empty());

    dialogs.answer(DialogButton::Ok);
    // An unknown bib returns false, keeps the current row and asks one message.
    EXPECT_FALSE(jumpToScannedBib(sheet, dialogs, "99"));
    EXPECT_EQ(archerRow(), 2);
    ASSERT_EQ(dialogs.asked().size(), 1);
    EXPECT_EQ(dialogs.asked().back().text, QStringLiteral("ゼッケン 99 の選手はいません"));
    EXPECT_EQ(rowsWithBib(sheet.scoreTable, "21"), (std::vector<int>{1, 3}));
    // An empty bib matches no row, even though rows 4 and 5 have empty bib cells.
    EXPECT_TRUE(rowsWithBib(sheet.scoreTable, "").empty());
}

// Two rows with the bib: the question names both and offers them in turn.
TEST_F(ScannedBib, AsksWhichOfTwoArchersWithTheSameBib)
{
    // Answers are used in order: No refuses the first row offered, row 1, and Yes takes the
    // second, row 3.
    dialogs.answer(DialogButton::No).answer(DialogButton::Yes);
    ASSERT_TRUE(jumpToScannedBib(sheet, dialogs, "21"));
    settle();
    EXPECT_EQ(archerRow(), 3);
    // All ends entered: the cursor waits on the first.
    EXPECT_EQ(endCursor(), QPoint(1, 1));
    ASSERT_EQ(dialogs.asked().size(), 2);
    for (const auto &asked : dialogs.asked()) {
        EXPECT_TRUE(asked.text.contains(QStringLiteral("1行目: 射手1"))) << qPrintable(asked.text);
        EXPECT_TRUE(asked.text.contains(QStringLiteral("3行目: 射手3"))) << qPrintable(asked.text);
    }
    EXPECT_TRUE(dialogs.asked()[0].text.endsWith(QStringLiteral("1行目: 射手1 を選びますか？")));

    dialogs.answer(DialogButton::Yes);
    ASSERT_TRUE(jumpToScannedBib(sheet, dialogs, "21"));
    settle();
    EXPECT_EQ(archerRow(), 1);
    // Row 1's eight entered ends put its first empty end at column 3 of row 2.
    EXPECT_EQ(endCursor(), QPoint(3, 2));

    dialogs.answer(DialogButton::Cancel);
    // Cancel on the first question ends the jump with false and leaves row 1 current.
    EXPECT_FALSE(jumpToScannedBib(sheet, dialogs, "21"));
    EXPECT_EQ(archerRow(), 1);
}

TEST(ScanBurst, TellsAScannersBurstFromAPersonsTyping)
{
    struct Case
    {
        const char *name;
        std::vector<qint64> keys; // a character at each time, then Enter at the last
        QString scanned;
    };
    const Case cases[] = {
            {"scanner", {0, 5, 9, 14, 20}, "1234"},
            {"person", {0, 120, 260, 400, 520}, ""},
            {"pause before Enter", {0, 5, 9, 14, 300}, ""},
            {"person then scanner", {0, 150, 300, 305, 310, 314}, "345"},
            {"one quick key", {0, 10}, ""},
    };
    for (const Case &c : cases) {
        ScanBurst burst;
        for (std::size_t i = 0; i + 1 < c.keys.size(); ++i)
            burst.character(QChar(u'1' + int(i) % 9), c.keys[i]);
        EXPECT_EQ(burst.enter(c.keys.back()), c.scanned) << c.name;
        // After Enter no burst is left pending, whether or not it counted as a scan.
        EXPECT_FALSE(burst.pending(c.keys.back())) << c.name;
    }
}
