#include "files/sheetcommands.h"
#include "test_files_fixture.h"

using namespace velquon;
using namespace velquon::test;

namespace {

class NewSheet : public FilesFixture
{
protected:
    void loadSheet(int archers)
    {
        dialogs.answer(DialogButton::No).file(sheetAt("loaded.csv", archers));
        Button2Click(sheet, dialogs);
        settle();
    }
    void expectEmptyFirstArcher()
    {
        EXPECT_EQ(archerRow(), 1);
        EXPECT_EQ(sheet.StrSortGrid1.fixedRows(), 1);
        EXPECT_EQ(sheet.SpinEdit1.text(), QByteArray("144"));
        EXPECT_EQ(sheet.SpinEdit2.text(), QByteArray("0"));
        EXPECT_EQ(sheet.SpinEdit3.text(), QByteArray("0"));
        EXPECT_TRUE(sheet.Edit1.text().isEmpty());
        EXPECT_TRUE(sheet.Edit4.text().isEmpty());
        EXPECT_TRUE(end(1, 1).isEmpty());
        EXPECT_EQ(sheet.Label9(), QStringLiteral("選択位置　:　1"));
    }
};

TEST_F(NewSheet, NewAfterALoadedSheetWith20Archers)
{
    sheet.Settings.DistanceLabel = {"90", "70", "50", "30"};
    sheet.Settings.RedThreshold = {50, 50, 50, 50};
    sheet.Settings.DefaultHits = 72;
    sheet.Settings.TeamTopCount = 4;
    sheet.Settings.InputAssistMode = 2;
    loadSheet(20);
    select(12);
    const QString caption = sheet.Caption;

    New1Click(sheet);
    settle();

    EXPECT_EQ(sheet.Settings.RedThreshold, (std::array<int, 4>{45, 55, 45, 55}));
    EXPECT_EQ(sheet.Settings.DefaultHits, 144);
    EXPECT_EQ(sheet.Settings.TeamTopCount, 6);
    EXPECT_EQ(sheet.Settings.DistanceLabel[0], QByteArray("90")) << "only the headers change";
    EXPECT_EQ(sheet.Settings.InputAssistMode, 2);
    EXPECT_EQ(sheet.StrSortGrid1.rowCount(), 21);
    EXPECT_EQ(sheet.SpinEdit4.value(), 20);
    for (int r = 2; r <= 20; ++r) {
        for (int c = 0; c < TableCol::Count; ++c)
            ASSERT_TRUE(cell(c, r).isEmpty() || (r == 20 && c >= 8 && c <= 10)) << r << "," << c;
    }
    EXPECT_EQ(cell(4, 0), sj("A計"));
    EXPECT_EQ(cell(TableCol::end(4, 6), 0), QByteArray("D-6"));
    EXPECT_EQ(end(0, 1), QByteArray("A"));
    EXPECT_EQ(sheet.SortGrid4.cell(1, 0), sj("上位6名計"));
    expectEmptyFirstArcher();
    EXPECT_EQ(sheet.StrSortGrid1.rowTexts(1).mid(8, 3), (QList<QByteArray>{"144", "0", "0"}));
    EXPECT_TRUE(sheet.SheetFileName.isEmpty());
    EXPECT_TRUE(sheet.ListSavePath.isEmpty());
    EXPECT_EQ(sheet.Caption, caption);
}

TEST_F(NewSheet, NewRightAfterStartUpClearsEveryArcherRow)
{
    // At start-up the table has 19 archer rows while the count field says 20.
    for (int r = 1; r < 20; ++r)
        sheet.StrSortGrid1.setCell(TableCol::Name, r, "x");
    select(19);
    New1Click(sheet);
    settle();
    EXPECT_EQ(sheet.StrSortGrid1.rowCount(), 20);
    for (int r = 1; r < 20; ++r)
        EXPECT_TRUE(cell(TableCol::Name, r).isEmpty()) << r;
    expectEmptyFirstArcher();
}

TEST_F(NewSheet, NewWithASingleArcherRow)
{
    for (bool fromFile : {false, true}) {
        SCOPED_TRACE(fromFile ? "one-archer file" : "count lowered to 1");
        if (fromFile) {
            loadSheet(1);
        } else {
            sheet.SpinEdit4.setValue(1);
            settle();
        }
        ASSERT_EQ(sheet.StrSortGrid1.rowCount(), 2);
        New1Click(sheet);
        settle();
        EXPECT_EQ(sheet.StrSortGrid1.rowCount(), 2);
        EXPECT_EQ(sheet.SpinEdit4.value(), 1);
        EXPECT_EQ(cell(0, 0), sj("ゼッケン"));
        expectEmptyFirstArcher();
        EXPECT_TRUE(cell(TableCol::Remark1, 1).isEmpty());
    }
}

} // namespace
