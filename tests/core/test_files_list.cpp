/*
 * Tests switching to a sheet picked from the file list, through switchToListedSheet with
 * ScriptedDialogs that queue the answers in order and record every box asked. The first switch has
 * no list save path, so the save question with a cancel button comes. Once a listed sheet is
 * loaded, its path becomes listSavePath, and the next switch saves there without asking. The tests
 * check four failure cases: a cancelled question, a failed open, a refused sheet and a failed
 * save. Each must leave the table, the file names and the caption as they were, and no sheet may
 * be written over another sheet's file.
 */
#include "files/sheetcommands.h"
#include "files/sheetloader.h"
#include "test_files_fixture.h"

using namespace velquon;
using namespace velquon::test;

namespace {

using Kind = DialogRequest::Kind;

class FileList : public FilesFixture
{
protected:
    // Every click uses the fixture's dialogs, so any answer a click needs must be queued before
    // it.
    void click(const QString &entry)
    {
        switchToListedSheet(sheet, dialogs, entry);
        settle();
    }
    // A first click: no path to save to yet, so the question comes; answered No.
    void clickUnsaved(const QString &entry)
    {
        dialogs.answer(DialogButton::No);
        click(entry);
    }
    // After a successful switch, the entry names both the sheet file and the list save path, and
    // the caption shows the whole entry as given. The table holds a header row plus one row per
    // archer, so 4 archers give 5 rows. Row 1 is current with the first archer's name in the
    // panel, and the name column is 66 wide.
    void expectLoaded(const QString &entry, int archers)
    {
        EXPECT_EQ(sheet.sheetFileName, entry);
        EXPECT_EQ(sheet.listSavePath, entry);
        EXPECT_EQ(sheet.caption, "Velquon - " + entry);
        EXPECT_EQ(sheet.scoreTable.rowCount(), archers + 1);
        EXPECT_EQ(sheet.archerCountField.value(), archers);
        EXPECT_EQ(archerRow(), 1);
        EXPECT_EQ(sheet.nameField.text(), QByteArray("name1"));
        EXPECT_EQ(sheet.scoreTable.colWidth(TableCol::Name), 66);
    }
};

TEST_F(FileList, FirstClickAsksWithCancel)
{
    const QString entry = sheetAt("x.csv", 4);
    select(7);
    const auto before = tableCells();
    // Cancel on the first question must leave everything untouched, including the selected row 7
    // and the bare caption with no file name.
    dialogs.answer(DialogButton::Cancel);
    click(entry);
    ASSERT_EQ(dialogs.asked().size(), 1);
    EXPECT_EQ(dialogs.asked().at(0).caption, QStringLiteral("確認"));
    EXPECT_EQ(dialogs.asked().at(0).text, QStringLiteral("現在編集中のシートを保存しますか"));
    EXPECT_EQ(dialogs.asked().at(0).buttons,
              (QStringList{QStringLiteral("はい(&Y)"),
                           QStringLiteral("いいえ(&N)"),
                           QStringLiteral("キャンセル")}));
    EXPECT_EQ(tableCells(), before);
    EXPECT_EQ(archerRow(), 7);
    EXPECT_TRUE(sheet.sheetFileName.isEmpty());
    EXPECT_TRUE(sheet.listSavePath.isEmpty());
    EXPECT_EQ(sheet.caption, QStringLiteral("Velquon"));
}

TEST_F(FileList, FirstClickAnswers)
{
    const QString entry = sheetAt("x.csv", 4);
    // Each case starts from a fresh sheet whose name field says Mine, so a save shows in the
    // written file as the field ",Mine,".
    const struct
    {
        const char *what;
        DialogButton answer;
        std::optional<QString> saveAs;
        bool loads;
    } cases[] = {
            {"no", DialogButton::No, std::nullopt, true},
            {"yes and saved", DialogButton::Yes, path("mine"), true},
            {"yes and the save dialog cancelled", DialogButton::Yes, std::nullopt, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        newSheet(sheet);
        settle();
        sheet.nameField.setText("Mine");
        ScriptedDialogs script;
        script.answer(c.answer);
        // Only Yes leads to the save dialog, so only then is a file answer queued; nullopt cancels
        // that dialog.
        if (c.answer == DialogButton::Yes)
            script.file(c.saveAs);
        switchToListedSheet(sheet, script, entry);
        settle();
        EXPECT_TRUE(script.allAnswered());
        // The chosen name is saved with .csv added, hence the suffix read here.
        if (c.saveAs)
            EXPECT_TRUE(read(*c.saveAs + ".csv").contains(",Mine,"));
        if (c.loads) {
            expectLoaded(entry, 4);
        } else {
            EXPECT_EQ(sheet.nameField.text(), QByteArray("Mine"));
            EXPECT_TRUE(sheet.listSavePath.isEmpty());
        }
    }
}

TEST_F(FileList, SecondClickSavesToTheFirstWithoutAsking)
{
    const QString x = sheetAt("x.csv", 4);
    const QString y = sheetAt("y.csv", 6);
    clickUnsaved(x);
    select(3);
    sheet.nameField.setText("Changed");
    click(y);
    // Only the first click asked; the second saved the edit to x silently. x still has 4 archers:
    // the header line plus 4 archer lines make 5 line ends.
    EXPECT_EQ(dialogs.asked().size(), 1);
    EXPECT_TRUE(read(x).contains(",Changed,"));
    EXPECT_EQ(read(x).count("\r\n"), 5);
    expectLoaded(y, 6);
}

TEST_F(FileList, NewThenClickAsksAgain)
{
    const QString x = sheetAt("x.csv", 4);
    const QByteArray xBefore = read(x);
    clickUnsaved(x);
    // New clears the list save path, so the next click must ask again instead of saving the new
    // empty sheet over x.
    newSheet(sheet);
    settle();
    clickUnsaved(sheetAt("y.csv", 2));
    EXPECT_EQ(dialogs.asked().size(), 2);
    EXPECT_EQ(read(x), xBefore) << "no silent save over the previous file";
}

TEST_F(FileList, UnreadableEntryRetryThenCancel)
{
    const QString x = sheetAt("x.csv", 4);
    clickUnsaved(x);
    select(3);
    const auto before = tableCells();
    const QString gone = path("gone.csv");
    // Retry tries the same entry again and fails again, and Cancel ends the switch. The boxes are
    // the first-click question at index 0 and the two errors at 1 and 2.
    dialogs.answer(DialogButton::Retry).answer(DialogButton::Cancel);
    click(gone);
    EXPECT_TRUE(dialogs.allAnswered());
    ASSERT_EQ(dialogs.asked().size(), 3);
    for (int i : {1, 2}) {
        EXPECT_EQ(dialogs.asked().at(i).kind, Kind::Error);
        EXPECT_EQ(dialogs.asked().at(i).text, QStringLiteral("ファイル %1 は開けません").arg(gone));
    }
    EXPECT_EQ(tableCells(), before);
    EXPECT_EQ(archerRow(), 1) << "row 1 is made current before every try";
    // The failed switch keeps x as the sheet and as the place the next click saves to.
    EXPECT_EQ(sheet.sheetFileName, x);
    EXPECT_EQ(sheet.listSavePath, x);
    EXPECT_EQ(sheet.caption, "Velquon - " + x);
}

TEST_F(FileList, RetryLoadsTheFileOnceItIsThere)
{
    // The user puts the file back while the error box is shown.
    struct CopyingDialogs : ScriptedDialogs
    {
        std::function<void()> onError;
        // Called for each box; on an error box it first writes the missing file, so the Retry that
        // follows finds it.
        DialogButton ask(const DialogRequest &request) override
        {
            if (request.kind == Kind::Error)
                onError();
            return ScriptedDialogs::ask(request);
        }
    } script;
    const QString later = path("later.csv");
    script.onError = [&] { write(later, sheetFile(3)); };
    // No answers the save question and Retry answers the error box raised while the file is still
    // missing.
    script.answer(DialogButton::No).answer(DialogButton::Retry);
    switchToListedSheet(sheet, script, later);
    settle();
    EXPECT_TRUE(script.allAnswered());
    expectLoaded(later, 3);
}

TEST_F(FileList, SheetTooLongChangesNothingAndNextClickDoesNotSaveOverIt)
{
    const QString x = sheetAt("x.csv", 4);
    const QString huge = path("huge.csv");
    write(huge, sheetFile(1000));
    const QByteArray hugeBefore = read(huge);
    // Two rounds: first with no list save path, then after x was loaded by a click.
    for (bool afterX : {false, true}) {
        SCOPED_TRACE(afterX ? "after x" : "first click");
        if (afterX)
            clickUnsaved(x);
        const QString listSavePath = sheet.listSavePath;
        const auto before = tableCells();
        if (!afterX)
            dialogs.answer(DialogButton::No);
        // The 1000-archer sheet throws SheetTooLong out of the switch instead of showing a box,
        // and the table and list save path stay as they were.
        EXPECT_THROW(switchToListedSheet(sheet, dialogs, huge), SheetTooLong);
        EXPECT_EQ(tableCells(), before);
        EXPECT_EQ(sheet.listSavePath, listSavePath);
    }
    // The list save path still names x, so this click's silent save goes there and huge stays byte
    // for byte as written.
    click(sheetAt("y.csv", 2));
    EXPECT_EQ(read(huge), hugeBefore);
    EXPECT_EQ(sheet.sheetFileName, path("y.csv"));
}

// A one-line sheet after a sheet whose header row is no number: the header must never be
// loaded as an archer, and every file keeps its own sheet.
TEST_F(FileList, OneLineSheetGetsAHeaderRowAndEveryFileKeepsItsOwnSheet)
{
    const QString x = sheetAt("x.csv", 4);
    const QByteArray xBefore = read(x);
    const QString one = path("one.csv");
    // A header line only, with Hits as field 8. The load keeps it as the header and adds one empty
    // archer row, whose Hits shows the default 144.
    write(one, "Bib,,,,,,,,Hits\r\n");
    clickUnsaved(x);
    click(one);
    EXPECT_EQ(dialogs.asked().size(), 1) << "no error box, no retry";
    EXPECT_EQ(sheet.scoreTable.rowCount(), 2);
    EXPECT_EQ(sheet.scoreTable.fixedRows(), 1);
    EXPECT_EQ(archerRow(), 1);
    EXPECT_FALSE(sheet.loadingRecord());
    EXPECT_EQ(cell(TableCol::Hits, 0), QByteArray("Hits"));
    EXPECT_EQ(sheet.hitsField.text(), QByteArray("144"));
    EXPECT_EQ(sheet.sheetFileName, one);
    EXPECT_EQ(sheet.listSavePath, one);
    EXPECT_EQ(read(x), xBefore);

    // Switching on saves the one-line sheet to its own file, now a widened header plus the added
    // archer row (2 line ends), and x stays unwritten.
    click(sheetAt("y.csv", 2));
    EXPECT_EQ(read(x), xBefore) << "never written over by the other sheet";
    EXPECT_TRUE(read(one).startsWith("Bib,,,,,,,,Hits,"));
    EXPECT_EQ(read(one).count("\r\n"), 2);
    expectLoaded(path("y.csv"), 2);
}

TEST_F(FileList, RowOneWhoseHitsIsNoNumberDoesNotStopTheSwitch)
{
    const QString x = sheetAt("x.csv", 4);
    const QString y = sheetAt("y.csv", 2);
    clickUnsaved(x);
    select(3);
    // A Hits text that is no number in archer row 1 must stop neither the silent save nor the
    // load; x gets the text as it stands.
    sheet.scoreTable.setCell(TableCol::Hits, 1, "abc");
    click(y);
    EXPECT_TRUE(read(x).contains(",abc,")) << "saved as it was before the switch";
    expectLoaded(y, 2);
}

TEST_F(FileList, SilentSaveThatFailsLoadsNothing)
{
    clickUnsaved(sheetAt("x.csv", 4));
    // A path under a regular file cannot be created, so the silent save throws Failure before
    // anything is loaded.
    const QString target = uncreatable("x.csv");
    sheet.listSavePath = target;
    const auto before = tableCells();
    try {
        click(sheetAt("y.csv", 2));
        ADD_FAILURE() << "saved";
    } catch (const Failure &failure) {
        EXPECT_EQ(failure.message(), QStringLiteral("ファイル %1 を作成できません").arg(target));
    }
    EXPECT_EQ(tableCells(), before);
    EXPECT_EQ(sheet.listSavePath, target) << "the next click tries the same path";
}

} // namespace
