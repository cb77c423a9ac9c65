/*
 * Tests the new-sheet command, both the form that takes no dialogs and the form that first asks
 * the save question and returns whether it emptied the sheet. Emptying keeps the number of archer
 * rows and the count field, and it replaces the file's headers. It resets some settings and clears
 * every archer row. Row 1 is left current as an empty archer with Hits 144 and 10s and Xs 0. It
 * clears the sheet file name and list save path but leaves the caption. A cancelled question, a
 * cancelled save dialog or a failed save keeps the sheet as it was.
 */
#include "files/sheetcommands.h"
#include "test_files_fixture.h"

#include <QFileInfo>

using namespace velquon;
using namespace velquon::test;

namespace {

class NewSheet : public FilesFixture
{
protected:
    void loadSheet(int archers)
    {
        // No skips the save, and the file answer is what the open dialog returns.
        dialogs.answer(DialogButton::No).file(sheetAt("loaded.csv", archers));
        openSheet(sheet, dialogs);
        settle();
    }
    // The state new leaves in row 1 and the panel: nothing typed, counts at their defaults, and
    // the position text for row 1.
    void expectEmptyFirstArcher()
    {
        EXPECT_EQ(archerRow(), 1);
        EXPECT_EQ(sheet.scoreTable.fixedRows(), 1);
        EXPECT_EQ(sheet.hitsField.text(), QByteArray("144"));
        EXPECT_EQ(sheet.tensField.text(), QByteArray("0"));
        EXPECT_EQ(sheet.xsField.text(), QByteArray("0"));
        EXPECT_TRUE(sheet.nameField.text().isEmpty());
        EXPECT_TRUE(sheet.totalField.text().isEmpty());
        EXPECT_TRUE(end(1, 1).isEmpty());
        EXPECT_EQ(sheet.positionText(), QStringLiteral("選択位置　:　1"));
    }
};

TEST_F(NewSheet, NewAfterALoadedSheetWith20Archers)
{
    // Settings are set away from what new leaves, to tell which ones it resets: the thresholds,
    // default Hits and team top count go back, while the distance labels and input assist mode
    // stay.
    sheet.settings.DistanceLabel = {"90", "70", "50", "30"};
    sheet.settings.RedThreshold = {50, 50, 50, 50};
    sheet.settings.DefaultHits = 72;
    sheet.settings.TeamTopCount = 4;
    sheet.settings.InputAssistMode = 2;
    loadSheet(20);
    select(12);
    const QString caption = sheet.caption;

    newSheet(sheet);
    settle();

    EXPECT_EQ(sheet.settings.RedThreshold, (std::array<int, 4>{45, 55, 45, 55}));
    EXPECT_EQ(sheet.settings.DefaultHits, 144);
    EXPECT_EQ(sheet.settings.TeamTopCount, 6);
    EXPECT_EQ(sheet.settings.DistanceLabel[0], QByteArray("90")) << "only the headers change";
    EXPECT_EQ(sheet.settings.InputAssistMode, 2);
    EXPECT_EQ(sheet.scoreTable.rowCount(), 21);
    EXPECT_EQ(sheet.archerCountField.value(), 20);
    // Rows 2 to 20 must be empty, except that row 20 may keep text in columns 8 to 10, the columns
    // row 1 shows as 144, 0 and 0.
    for (int r = 2; r <= 20; ++r) {
        for (int c = 0; c < TableCol::Count; ++c)
            ASSERT_TRUE(cell(c, r).isEmpty() || (r == 20 && c >= 8 && c <= 10)) << r << "," << c;
    }
    EXPECT_EQ(cell(4, 0), sj("A計"));
    EXPECT_EQ(cell(TableCol::end(4, 6), 0), QByteArray("D-6"));
    EXPECT_EQ(end(0, 1), QByteArray("A"));
    EXPECT_EQ(sheet.teamSummary.cell(1, 0), sj("上位6名計"));
    expectEmptyFirstArcher();
    EXPECT_EQ(sheet.scoreTable.rowTexts(1).mid(8, 3), (QList<QByteArray>{"144", "0", "0"}));
    EXPECT_TRUE(sheet.sheetFileName.isEmpty());
    EXPECT_TRUE(sheet.listSavePath.isEmpty());
    // No file is named any more, yet the caption still shows the loaded one.
    EXPECT_EQ(sheet.caption, caption);
}

TEST_F(NewSheet, NewRightAfterStartUpClearsEveryArcherRow)
{
    // At start-up the table has 19 archer rows while the count field says 20.
    for (int r = 1; r < 20; ++r)
        sheet.scoreTable.setCell(TableCol::Name, r, "x");
    select(19);
    newSheet(sheet);
    settle();
    // The table still has 20 rows, the header and 19 archer rows, each name cleared.
    EXPECT_EQ(sheet.scoreTable.rowCount(), 20);
    for (int r = 1; r < 20; ++r)
        EXPECT_TRUE(cell(TableCol::Name, r).isEmpty()) << r;
    expectEmptyFirstArcher();
}

TEST_F(NewSheet, NewWithASingleArcherRow)
{
    // One archer row is reached either by loading a one-archer file or by lowering the count
    // field. New must keep exactly that one row and put the default header back.
    for (bool fromFile : {false, true}) {
        SCOPED_TRACE(fromFile ? "one-archer file" : "count lowered to 1");
        if (fromFile) {
            loadSheet(1);
        } else {
            sheet.archerCountField.setValue(1);
            settle();
        }
        ASSERT_EQ(sheet.scoreTable.rowCount(), 2);
        newSheet(sheet);
        settle();
        EXPECT_EQ(sheet.scoreTable.rowCount(), 2);
        EXPECT_EQ(sheet.archerCountField.value(), 1);
        EXPECT_EQ(cell(0, 0), sj("ゼッケン"));
        expectEmptyFirstArcher();
        EXPECT_TRUE(cell(TableCol::Remark1, 1).isEmpty());
    }
}

// New asks with a キャンセル button; a cancelled question or save dialog keeps the sheet, as
// the exit does, and a failed save keeps the sheet it could not write.
struct NewQuestion
{
    const char *name;
    DialogButton answer;
    std::optional<QString> savedAs; // the save dialog's answer after はい
    bool written;
    bool emptied;
};

class NewAsksFirst : public NewSheet, public ::testing::WithParamInterface<NewQuestion>
{
};

TEST_P(NewAsksFirst, SaveQuestionBeforeTheSheetIsEmptied)
{
    const NewQuestion &q = GetParam();
    loadSheet(5);
    const QByteArray before = sheet.scoreTable.fileContent(',');
    // Counts the boxes loadSheet already asked (the question and the open dialog), so the checks
    // look only at what new asks.
    const qsizetype first = dialogs.asked().size();
    dialogs.answer(q.answer);
    if (q.answer == DialogButton::Yes)
        dialogs.file(q.savedAs ? std::optional<QString>(path(*q.savedAs)) : std::nullopt);

    const QString fileBefore = sheet.sheetFileName;
    EXPECT_EQ(newSheet(sheet, dialogs), q.emptied);
    settle();

    EXPECT_TRUE(dialogs.allAnswered());
    const auto &asked = dialogs.asked();
    ASSERT_GT(asked.size(), first);
    EXPECT_EQ(asked[first].text, QStringLiteral("現在編集中のシートを保存しますか"));
    EXPECT_EQ(asked[first].buttons, (QStringList{"はい(&Y)", "いいえ(&N)", "キャンセル"}));
    // Yes adds the save dialog after the question, giving two boxes; No and Cancel ask one.
    EXPECT_EQ(asked.size() - first, q.answer == DialogButton::Yes ? 2 : 1);
    // The saved file holds the table's comma-separated content byte for byte.
    if (q.written)
        EXPECT_EQ(read(path("kept.csv")), before);
    // kept.csv exists only in the case that wrote it.
    EXPECT_FALSE(QFileInfo::exists(path("kept.csv")) && !q.written);
    if (q.emptied) {
        expectEmptyFirstArcher();
        EXPECT_TRUE(sheet.sheetFileName.isEmpty());
    } else {
        EXPECT_EQ(sheet.scoreTable.fileContent(','), before);
        EXPECT_EQ(sheet.sheetFileName, fileBefore);
    }
}

INSTANTIATE_TEST_SUITE_P(
        Answers,
        NewAsksFirst,
        ::testing::Values(NewQuestion{"yesSaves", DialogButton::Yes, "kept", true, true},
                          NewQuestion{"yesCancelled", DialogButton::Yes, {}, false, false},
                          NewQuestion{"no", DialogButton::No, {}, false, true},
                          NewQuestion{"cancel", DialogButton::Cancel, {}, false, false}),
        [](const auto &info) { return std::string(info.param.name); });

TEST_F(NewSheet, NewKeepsTheSheetItCouldNotSave)
{
    loadSheet(5);
    const QByteArray before = sheet.scoreTable.fileContent(',');
    // The save dialog's answer lies under a regular file, so the save throws Failure out of new
    // and the sheet stays.
    dialogs.answer(DialogButton::Yes).file(uncreatable("kept"));
    EXPECT_THROW(newSheet(sheet, dialogs), Failure);
    EXPECT_EQ(sheet.scoreTable.fileContent(','), before);
}

} // namespace
