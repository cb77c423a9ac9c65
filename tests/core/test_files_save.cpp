/*
 * Tests the sheet save commands and the folder's sheet list by queueing dialog answers in the
 * FilesFixture's scripted dialogs, running one command and checking what was asked and which bytes
 * landed in the temporary folder. Answers are consumed in the order queued: a save question's
 * button, then a file choice (nullopt cancels), then any replace question or error
 * acknowledgement. After each run the tests check that every queued answer was used, the kind,
 * caption, text and buttons of each request, and the file content or the unchanged folder. The
 * fixture fields hold the button labels and question text shared by these prompts.
 */
#include "files/sheetcommands.h"
#include "test_files_fixture.h"

using namespace velquon;
using namespace velquon::test;

namespace {

using Kind = DialogRequest::Kind;

class SaveCommands : public FilesFixture
{
protected:
    // Button labels every yes/no question here is expected to offer, in this order.
    const QStringList yesNo{QStringLiteral("はい(&Y)"), QStringLiteral("いいえ(&N)")};
    // Text of the first question the exit prompt asks before any file dialog.
    const QString question = QStringLiteral("現在編集中のシートを保存しますか");
};

// The suffix is appended unless the name ends in lowercase ".csv": "DAY2.CSV" is written as
// "DAY2.CSV.csv", and "old.csv.bak" as "old.csv.bak.csv". The sheet keeps the name as typed, not
// the written one.
TEST_F(SaveCommands, SaveAppendsCsvUnlessTheNameEndsInExactlyCsv)
{
    const struct
    {
        QString typed;
        QString written;
    } cases[] = {
            {"results", "results.csv"},
            {"day1.csv", "day1.csv"},
            {"DAY2.CSV", "DAY2.CSV.csv"},
            {"day3.Csv", "day3.Csv.csv"},
            {"old.csv.bak", "old.csv.bak.csv"},
            {"day.d/final", "day.d/final.csv"},
    };
    // The last case writes into this folder; the dot in its name shows that only the end of the
    // name decides the suffix.
    QDir(dir.path()).mkdir("day.d");
    // The name set here must appear in the written archer row. Caption and list path are checked
    // after all saves to stay as they were.
    sheet.nameField.setText("Archer");
    sheet.caption = "before";
    sheet.listSavePath = "list";
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        dialogs.file(path(c.typed));
        saveSheet(sheet, dialogs);
        EXPECT_EQ(sheet.sheetFileName, path(c.typed));
        const QByteArray written = read(path(c.written));
        EXPECT_EQ(written.count("\r\n"), 20);
        EXPECT_TRUE(written.startsWith(sj("ゼッケン,氏　名,所　属,Total,A計")));
        // The name lands in the second field of an archer row, after an empty bib.
        EXPECT_TRUE(written.contains("\r\n,Archer,,"));
        // When the suffix was appended, nothing may be created under the bare typed name.
        if (c.typed != c.written)
            EXPECT_FALSE(QFile::exists(path(c.typed)));
    }
    EXPECT_EQ(sheet.caption, "before");
    EXPECT_EQ(sheet.listSavePath, "list");
    // Six requests for six cases means each save asked only its file dialog and no replace
    // question.
    ASSERT_EQ(dialogs.asked().size(), 6);
    EXPECT_EQ(dialogs.asked().at(0).kind, Kind::SaveFile);
    EXPECT_TRUE(dialogs.allAnswered());
}

// The dialog asks about the name as typed; the question about the file really replaced
// comes from the command, for every command that saves through the dialog.
TEST_F(SaveCommands, ExistingFileUnderTheAppendedNameIsReplacedOnlyAfterTheQuestion)
{
    // asksToSaveFirst marks the commands that first ask whether to save, which takes a Yes before
    // the file dialog opens.
    const struct
    {
        const char *what;
        bool asksToSaveFirst;
        std::function<void(UserDialogs &)> run;
    } commands[] = {
            {"save", false, [&](UserDialogs &d) { saveSheet(sheet, d); }},
            {"exit prompt", true, [&](UserDialogs &d) { EXPECT_TRUE(confirmClose(sheet, d)); }},
            {"first list click",
             true,
             [&](UserDialogs &d) { switchToListedSheet(sheet, d, path("list.csv")); }},
    };
    // Each round starts from the same files: evening1.csv holds "kept", evening2.csv is absent,
    // and list.csv holds a two-row sheet for the list-click command.
    for (const auto &c : commands) {
        SCOPED_TRACE(c.what);
        write(path("list.csv"), sheetFile(2));
        write(path("evening1.csv"), "kept");
        QFile::remove(path("evening2.csv"));
        ScriptedDialogs script;
        if (c.asksToSaveFirst)
            script.answer(DialogButton::Yes);
        // No returns to the dialog; a new name saves without a question.
        script.file(path("evening1")).answer(DialogButton::No).file(path("evening2"));
        c.run(script);
        EXPECT_TRUE(script.allAnswered());
        EXPECT_EQ(read(path("evening1.csv")), QByteArray("kept"));
        EXPECT_TRUE(read(path("evening2.csv")).startsWith(sj("ゼッケン")));
        const QList<ScriptedDialogs::Asked> &asked = script.asked();
        // Requests are the optional save question, the first file dialog, the replace question and
        // the second file dialog, so the replace question is always second from last.
        ASSERT_EQ(asked.size(), c.asksToSaveFirst ? 4 : 3);
        const ScriptedDialogs::Asked &question = asked.at(asked.size() - 2);
        EXPECT_EQ(question.kind, Kind::Question);
        EXPECT_EQ(question.caption, QStringLiteral("確認"));
        EXPECT_EQ(question.text, QStringLiteral("evening1.csv は既に存在します。置き換えますか"));
        EXPECT_EQ(question.buttons, yesNo);
        newSheet(sheet);
    }
    // Yes replaces the file; a name typed with ".csv" was asked about by the dialog.
    for (const QString &typed : {path("evening1"), path("evening1.csv")}) {
        write(path("evening1.csv"), "kept");
        ScriptedDialogs script;
        script.file(typed);
        // A name typed with ".csv" gets no question from the command, so an answer is queued only
        // for the bare name.
        if (!typed.endsWith(".csv"))
            script.answer(DialogButton::Yes);
        saveSheet(sheet, script);
        EXPECT_TRUE(script.allAnswered());
        EXPECT_TRUE(read(path("evening1.csv")).startsWith(sj("ゼッケン")));
        EXPECT_EQ(sheet.sheetFileName, typed);
    }
}

// A nullopt file answer stands for a cancelled dialog: saveSheetAs returns false, the sheet keeps
// its earlier name and no file appears.
TEST_F(SaveCommands, CancelledSaveDialogSavesNothing)
{
    sheet.sheetFileName = path("kept");
    dialogs.file(std::nullopt);
    EXPECT_FALSE(saveSheetAs(sheet, dialogs));
    EXPECT_EQ(sheet.sheetFileName, path("kept"));
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

// The Failure names the chosen path with ".csv" appended, and the sheet already carries the chosen
// name although nothing was written.
TEST_F(SaveCommands, SheetThatCannotBeCreatedEndsTheSave)
{
    const QString chosen = uncreatable("sheet");
    dialogs.file(chosen);
    try {
        saveSheet(sheet, dialogs);
        ADD_FAILURE() << "saved";
    } catch (const Failure &failure) {
        EXPECT_EQ(failure.message(),
                  QStringLiteral("ファイル %1.csv を作成できません").arg(chosen));
    }
    EXPECT_EQ(sheet.sheetFileName, chosen);
}

TEST_F(SaveCommands, ExitPrompt)
{
    const struct
    {
        const char *what;
        DialogButton answer;
        std::optional<QString> chosen;
        bool closes;
        QString written;
    } cases[] = {
            {"no closes without saving", DialogButton::No, std::nullopt, true, {}},
            {"yes writes and closes", DialogButton::Yes, path("bye"), true, path("bye.csv")},
            {"yes then cancel keeps the window open", DialogButton::Yes, std::nullopt, false, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const qsizetype filesBefore = QDir(dir.path()).count();
        ScriptedDialogs script;
        // Only a Yes goes on to the file dialog, so a No queues nothing more.
        script.answer(c.answer);
        if (c.answer == DialogButton::Yes)
            script.file(c.chosen);
        EXPECT_EQ(confirmClose(sheet, script), c.closes);
        EXPECT_TRUE(script.allAnswered());
        EXPECT_EQ(script.asked().at(0).caption, QStringLiteral("確認"));
        EXPECT_EQ(script.asked().at(0).text, question);
        EXPECT_EQ(script.asked().at(0).buttons, yesNo);
        // An empty written name means nothing may have been added to the folder.
        if (c.written.isEmpty())
            EXPECT_EQ(QDir(dir.path()).count(), filesBefore);
        else
            EXPECT_EQ(read(c.written).count("\r\n"), 20);
    }
}

// A failed save in the exit prompt becomes a third request, an error with one OK button, and
// confirmClose returns false.
TEST_F(SaveCommands, ExitPromptShowsAFailedSaveAndStaysOpen)
{
    const QString chosen = uncreatable("bye");
    dialogs.answer(DialogButton::Yes).file(chosen).answer(DialogButton::Ok);
    EXPECT_FALSE(confirmClose(sheet, dialogs));
    ASSERT_EQ(dialogs.asked().size(), 3);
    EXPECT_EQ(dialogs.asked().at(2).kind, Kind::Error);
    EXPECT_EQ(dialogs.asked().at(2).text,
              QStringLiteral("ファイル %1.csv を作成できません").arg(chosen));
    EXPECT_EQ(dialogs.asked().at(2).buttons, QStringList{"OK"});
}

// sheetFileList gives full paths of files ending in ".csv" in any letter case, sorted ignoring
// case; other suffixes, the hidden file, the folder named folder.csv and a missing folder's
// entries are left out.
TEST(SheetFileList, CsvFilesOfTheFolderAlphabeticalIgnoringCase)
{
    QTemporaryDir dir;
    for (const char *name : {"b.csv", "A.csv", "c.CSV", "notes.txt", "d.csv.txt", ".hidden.csv"}) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QDir(dir.path()).mkdir("folder.csv");
    const QStringList expected{dir.filePath("A.csv"), dir.filePath("b.csv"), dir.filePath("c.CSV")};
    EXPECT_EQ(sheetFileList(dir.path()), expected);
    EXPECT_EQ(sheetFileList(dir.filePath("missing")), QStringList());
}

} // namespace
