/*
 * Tests the open command, openSheet, which first asks whether to save the current sheet (Yes leads
 * to a save dialog) and then shows the open dialog. ScriptedDialogs supplies these answers in that
 * order and records each box. A loaded file replaces the table with its header and archer rows and
 * sets the archer count, the sheet file name, the list save path and a caption naming the file
 * after its last separator. It also sets the first three columns to width 66 and keeps the current
 * row if it still exists, or else moves to the last row. An unreadable file raises an error box
 * with Retry, which shows the open dialog again. Sheets beyond the limits throw SheetRefused with
 * no box, and a NUL byte ends the load with a message.
 */
#include "files/sheetcommands.h"
#include "files/sheetloader.h"
#include "test_files_fixture.h"

#include <sys/stat.h>

using namespace velquon;
using namespace velquon::test;

namespace {

using Kind = DialogRequest::Kind;

class OpenCommands : public FilesFixture
{
protected:
    // Open without saving first.
    void open(const std::optional<QString> &file)
    {
        // No skips the save, so only the open dialog's answer matters; nullopt cancels it.
        dialogs.answer(DialogButton::No).file(file);
        openSheet(sheet, dialogs);
        settle();
    }

    // The panel shows archer r of sheetFile().
    void expectPanelShows(int r)
    {
        // Compares with archer r as sheetFile writes it, so the panel must hold exactly that row
        // of the file.
        const QList<QByteArray> fields = archer(r);
        EXPECT_EQ(sheet.bibField.text(), fields[TableCol::Bib]);
        EXPECT_EQ(sheet.nameField.text(), fields[TableCol::Name]);
        EXPECT_EQ(sheet.affiliationField.text(), fields[TableCol::Affiliation]);
        EXPECT_EQ(sheet.hitsField.text(), fields[TableCol::Hits]);
        EXPECT_EQ(sheet.tensField.text(), fields[TableCol::Tens]);
        EXPECT_EQ(sheet.xsField.text(), fields[TableCol::Xs]);
        EXPECT_EQ(sheet.totalField.text(), fields[TableCol::Total]);
        EXPECT_EQ(sheet.remark1Field.text(), fields[TableCol::Remark1]);
        // Every end in the written sheets is 5 and every distance subtotal is 30.
        EXPECT_EQ(end(6, 4), QByteArray("5"));
        EXPECT_EQ(end(EndGrid::SubtotalCol, 2), QByteArray("30"));
        // The drawing after the command stores the panel back unchanged.
        EXPECT_EQ(sheet.scoreTable.rowTexts(archerRow()), fields);
    }

    void narrowNameColumns()
    {
        // Width 10 makes the load's change to 66 visible.
        for (int col = 0; col < 3; ++col)
            sheet.scoreTable.setColWidth(col, 10);
    }
    void expectNameColumnWidths(int width)
    {
        for (int col = 0; col < 3; ++col)
            EXPECT_EQ(sheet.scoreTable.colWidth(col), width) << col;
    }
};

TEST_F(OpenCommands, OpenOf31Lines)
{
    const QString file = sheetAt("day1.csv", 30);
    narrowNameColumns();
    open(file);
    EXPECT_EQ(sheet.archerCountField.value(), 30);
    EXPECT_EQ(sheet.scoreTable.rowCount(), 31);
    EXPECT_EQ(sheet.scoreTable.cell(4, 0), QByteArray("H4")) << "headers of the file";
    EXPECT_EQ(sheet.sheetFileName, file);
    EXPECT_EQ(sheet.listSavePath, file);
    EXPECT_EQ(sheet.caption, QStringLiteral("Velquon - day1.csv"));
    EXPECT_EQ(archerRow(), 1);
    expectPanelShows(1);
    expectNameColumnWidths(66);
    // Column 3 gets 42, unlike the first three columns.
    EXPECT_EQ(sheet.scoreTable.colWidth(3), 42);
    ASSERT_EQ(dialogs.asked().size(), 2);
    EXPECT_EQ(dialogs.asked().at(0).text, QStringLiteral("現在編集中のシートを保存しますか"));
    // The save question here offers two buttons, unlike the three asked by new and by the list
    // click.
    EXPECT_EQ(dialogs.asked().at(0).buttons.size(), 2);
    EXPECT_EQ(dialogs.asked().at(1).kind, Kind::OpenFile);
}

TEST_F(OpenCommands, OpenWhileALaterRowIsCurrentEndsOnTheLastRow)
{
    // Row 25 is current when a 10-archer sheet loads, so the current row falls to the last, 10.
    open(sheetAt("long.csv", 30));
    select(25);
    open(sheetAt("short.csv", 10));
    EXPECT_EQ(sheet.scoreTable.rowCount(), 11);
    EXPECT_EQ(archerRow(), 10);
    expectPanelShows(10);
}

// Lines of another program, without Hits, 10s and Xs: the row the load moves to is
// selected as any row, defaults and all.
TEST_F(OpenCommands, OpenOfShortLinesWhileALaterRowIsCurrentSelectsTheLastRow)
{
    open(sheetAt("long.csv", 30));
    select(25);
    narrowNameColumns();
    const QString file = path("short.csv");
    // Two fields per line and ten archer lines, so row 10 lacks Hits, 10s and Xs. When selected,
    // it gets 144 and 0 as defaults, which are also written into the table.
    write(file, "bib,name\r\n" + QByteArray("1,first\r\n").repeated(9) + "10,last\r\n");
    open(file);
    EXPECT_EQ(sheet.scoreTable.rowCount(), 11);
    EXPECT_EQ(archerRow(), 10);
    EXPECT_EQ(sheet.positionText(), QStringLiteral("選択位置　:　10"));
    EXPECT_EQ(sheet.nameField.text(), QByteArray("last"));
    EXPECT_EQ(sheet.hitsField.text(), QByteArray("144"));
    EXPECT_EQ(cell(TableCol::Hits, 10), QByteArray("144"));
    EXPECT_EQ(cell(TableCol::Tens, 10), QByteArray("0"));
    EXPECT_EQ(sheet.caption, QStringLiteral("Velquon - short.csv"));
    expectNameColumnWidths(66);
}

TEST_F(OpenCommands, SaveFirstThenOpen)
{
    const QString file = sheetAt("next.csv", 5);
    sheet.nameField.setText("Kept");
    // Yes leads to the save dialog, answered with first (saved as first.csv), and then to the open
    // dialog, answered with next.csv.
    dialogs.answer(DialogButton::Yes).file(path("first")).file(file);
    openSheet(sheet, dialogs);
    EXPECT_TRUE(read(path("first.csv")).contains(",Kept,"));
    EXPECT_EQ(sheet.sheetFileName, file);
    EXPECT_EQ(sheet.caption, QStringLiteral("Velquon - next.csv"));
    EXPECT_TRUE(dialogs.allAnswered());
}

TEST_F(OpenCommands, NothingOpened)
{
    const struct
    {
        const char *what;
        DialogButton answer;
        std::optional<QString> saveAs;
        QString sheetFileName;
        QString caption;
    } cases[] = {
            {"no file name yet", DialogButton::No, std::nullopt, {}, "Velquon - "},
            {"save dialog cancelled", DialogButton::Yes, std::nullopt, {}, "Velquon - "},
            {"saved first", DialogButton::Yes, path("saved"), path("saved"), "Velquon - saved"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with no file name and a list save path that differs from it, to show
        // that the command sets the list save path to the file name even when nothing opens.
        sheet.sheetFileName.clear();
        sheet.listSavePath = "stale";
        const auto before = tableCells();
        ScriptedDialogs script;
        script.answer(c.answer);
        if (c.answer == DialogButton::Yes)
            script.file(c.saveAs);
        // The open dialog is cancelled in every case.
        script.file(std::nullopt);
        openSheet(sheet, script);
        EXPECT_TRUE(script.allAnswered());
        EXPECT_EQ(tableCells(), before);
        EXPECT_EQ(sheet.sheetFileName, c.sheetFileName);
        EXPECT_EQ(sheet.listSavePath, c.sheetFileName);
        // The caption is rebuilt even though nothing opened: with no file name it ends after the
        // separator, and after a save it names the saved file.
        EXPECT_EQ(sheet.caption, c.caption);
    }
}

TEST_F(OpenCommands, CaptionNamesTheFileAfterTheLastSeparator)
{
    for (const char *name : {"a\\b.csv", "c:d.csv"}) {
        open(sheetAt(name, 2));
        EXPECT_EQ(sheet.caption, "Velquon - " + QString(name).mid(2));
    }
}

TEST_F(OpenCommands, UnreadableFileRetryThenCancel)
{
    const QString previous = sheetAt("previous.csv", 4);
    open(previous);
    select(3);
    const auto before = tableCells();
    const QString gone = path("gone.csv");
    // Indices 0 and 1 belong to the first open. This command asks the question at 2, the open
    // dialog at 3 and the error at 4. After Retry, the open dialog comes again at 5 and the error
    // at 6, answered Cancel, for 7 boxes in all.
    dialogs.answer(DialogButton::No)
            .file(gone)
            .answer(DialogButton::Retry)
            .file(gone)
            .answer(DialogButton::Cancel);
    openSheet(sheet, dialogs);
    EXPECT_TRUE(dialogs.allAnswered());
    const QString message = QStringLiteral("ファイル %1 は開けません").arg(gone);
    const auto &asked = dialogs.asked();
    ASSERT_EQ(asked.size(), 2 + 5);
    for (int i : {4, 6}) {
        EXPECT_EQ(asked.at(i).kind, Kind::Error);
        EXPECT_EQ(asked.at(i).caption, QStringLiteral("エラー"));
        EXPECT_EQ(asked.at(i).text, message);
        EXPECT_EQ(asked.at(i).buttons,
                  (QStringList{QStringLiteral("キャンセル"), QStringLiteral("再試行(&R)")}));
    }
    EXPECT_EQ(asked.at(5).kind, Kind::OpenFile) << "Retry shows the open dialog again";
    // The cancelled open keeps the previous sheet with row 3 current.
    EXPECT_EQ(tableCells(), before);
    EXPECT_EQ(archerRow(), 3);
    EXPECT_EQ(sheet.sheetFileName, previous);
    EXPECT_EQ(sheet.caption, QStringLiteral("Velquon - previous.csv"));
}

TEST_F(OpenCommands, RetryOpensAnotherFile)
{
    const QString file = sheetAt("there.csv", 3);
    // Retry shows the open dialog again, where another file can be picked and loaded.
    dialogs.answer(DialogButton::No).file(path("gone.csv")).answer(DialogButton::Retry).file(file);
    openSheet(sheet, dialogs);
    EXPECT_EQ(sheet.sheetFileName, file);
    EXPECT_EQ(sheet.scoreTable.rowCount(), 4);
}

// A sheet beyond the limits ends the command with its message, without a Retry to offer.
TEST_F(OpenCommands, SheetBeyondTheLimitsIsRefusedAndNothingChanges)
{
    struct Case
    {
        QByteArray content;
        const char16_t *message;
    };
    // 1000 archers make 1001 lines. The 1024 commas after the last line end make a line of 1025
    // fields. The third file is one byte over 16 MiB.
    const Case cases[] = {
            {sheetFile(1000), u"シートの行数が多すぎます（最大1000行）"},
            {sheetFile(3) + QByteArray(1024, ','), u"シートの列数が多すぎます（最大1024列）"},
            {QByteArray(16 * 1024 * 1024 + 1, ','), u"シートファイルが大きすぎます（最大16MB）"},
    };
    for (const Case &c : cases) {
        write(path("huge.csv"), c.content);
        sheet.sheetFileName = "current";
        sheet.listSavePath = "list";
        sheet.caption = "caption";
        const auto before = tableCells();
        const qsizetype asked = dialogs.asked().size();
        dialogs.answer(DialogButton::No).file(path("huge.csv"));
        try {
            openSheet(sheet, dialogs);
            ADD_FAILURE() << "loaded";
        } catch (const SheetRefused &failure) {
            EXPECT_EQ(failure.message(), QString::fromUtf16(c.message));
        }
        EXPECT_EQ(dialogs.asked().size(), asked + 2) << "the save question and the open dialog";
        EXPECT_EQ(tableCells(), before);
        EXPECT_EQ(sheet.sheetFileName, "current");
        EXPECT_EQ(sheet.listSavePath, "list");
        EXPECT_EQ(sheet.caption, "caption");
        // 20 is the count at start-up, untouched by the refused load.
        EXPECT_EQ(sheet.archerCountField.value(), 20);
    }
}

TEST_F(OpenCommands, RefreshWritesChangedFieldsBack)
{
    write(path("wide.csv"), sheetFile(3, [](int r, QList<QByteArray> &f) {
              if (r == 1)
                  f[TableCol::Hits] = "200";
          }));
    sheet.hitsField.setValue(50);
    dialogs.answer(DialogButton::No).file(path("wide.csv"));
    openSheet(sheet, dialogs);
    // The open itself, before settle, turns the file's Hits of 200 into 144 in both the panel and
    // the table.
    EXPECT_EQ(sheet.hitsField.value(), 144);
    EXPECT_EQ(cell(TableCol::Hits, 1), QByteArray("144")) << "before any drawing";
}

// A current row whose Hits, 10s or Xs is empty (an entry list made in a spreadsheet) or
// no number opens all the same: the panel shows the row, the counts as they are, and what
// is entered next reaches the table; nothing the operator did not type is written.
TEST_F(OpenCommands, RefreshOfARowWithoutNumbers)
{
    const struct
    {
        int col;
        QByteArray text;
    } cases[] = {{TableCol::Hits, ""}, {TableCol::Tens, "abc"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.constData());
        // Row 5 is current before the load and stays current, since the new sheet also has 8
        // archers.
        open(sheetAt("start.csv", 8));
        select(5);
        const QString file = path("bad.csv");
        write(file, sheetFile(8, [&](int r, QList<QByteArray> &f) {
                  if (r == 5) {
                      f[c.col] = c.text;
                      f[TableCol::end(1, 1)] = "";
                      f[TableCol::end(1, 2)] = "";
                  }
              }));
        dialogs.answer(DialogButton::No).file(file);
        openSheet(sheet, dialogs);
        const auto loaded = tableCells();
        EXPECT_EQ(loaded.at(5).at(TableCol::Name), QByteArray("name5"));
        EXPECT_EQ(sheet.sheetFileName, file);
        EXPECT_EQ(sheet.caption, QStringLiteral("Velquon - bad.csv"));
        EXPECT_FALSE(sheet.loadingRecord());
        EXPECT_EQ(sheet.nameField.text(), QByteArray("name5"));
        const NumberField &count = c.col == TableCol::Hits ? sheet.hitsField : sheet.tensField;
        EXPECT_EQ(count.text(), c.text);
        // The end grid starts at the first empty end, so the scores entered next fill ends 1 and
        // 2.
        EXPECT_EQ(sheet.endGrid.col(), 1) << "on the first empty end";
        settle();
        EXPECT_EQ(tableCells(), loaded) << "the refresh and the drawing write nothing";

        // With assist mode 3, the scores 41 and 43 go into ends 1 and 2 of row 5. nextArcher moves
        // to row 6, and the bad count cell keeps its text.
        sheet.settings.InputAssistMode = 3;
        for (const int score : {41, 43})
            sheet.enterScore(score);
        sheet.nextArcher();
        settle();
        EXPECT_EQ(cell(TableCol::end(1, 1), 5), QByteArray("41"));
        EXPECT_EQ(cell(TableCol::end(1, 2), 5), QByteArray("43"));
        EXPECT_EQ(cell(c.col, 5), c.text);
        EXPECT_EQ(archerRow(), 6);
    }
}

TEST_F(OpenCommands, NarrowOrShortSheetsKeepTheTableUsable)
{
    const struct
    {
        const char *name;
        QByteArray content;
    } cases[] = {
            {"narrow.csv", "a,b,c,d\r\n12,name,,0\r\n"},
            {"header.csv", "h0,h1\r\n"},
            {"empty.csv", ""},
    };
    // Each file has fewer columns than the table or no archer line, yet the table keeps its 38
    // columns with a header and one empty archer row.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        select(1);
        write(path(c.name), c.content);
        dialogs.answer(DialogButton::No).file(path(c.name));
        openSheet(sheet, dialogs);
        settle();
        EXPECT_EQ(sheet.scoreTable.colCount(), 38);
        EXPECT_EQ(sheet.scoreTable.fixedRows(), 1);
        EXPECT_EQ(sheet.scoreTable.rowCount(), 2);
        EXPECT_EQ(sheet.archerCountField.value(), 1);
        EXPECT_EQ(archerRow(), 1);
        EXPECT_EQ(sheet.sheetFileName, path(c.name));
    }
    // What is entered into a column the narrow sheet lacked is saved with it.
    select(1);
    // The note is typed into a column the loaded file lacked; the saved file must end with it as
    // its last field.
    sheet.remark3Field.setText("note");
    dialogs.file(path("out.csv"));
    saveSheet(sheet, dialogs);
    EXPECT_TRUE(read(path("out.csv")).endsWith(",note\r\n"));
}

} // namespace

// Only a regular file is a sheet: a pipe would hold the window until a writer came and a
// device may never end, so either is refused at once with the file's message.
TEST_F(OpenCommands, APipeADeviceOrAFolderIsRefusedAtOnce)
{
    const QString pipe = path("pipe.csv");
    // A named pipe in the temporary folder. It, /dev/zero and the folder itself must each bring
    // the error box, answered Cancel, with the table unchanged.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const auto before = tableCells();
    for (const QString &file : {pipe, QStringLiteral("/dev/zero"), dir.path()}) {
        dialogs.answer(DialogButton::No).file(file).answer(DialogButton::Cancel);
        openSheet(sheet, dialogs);
        EXPECT_TRUE(dialogs.allAnswered());
        EXPECT_EQ(dialogs.asked().last().kind, Kind::Error);
        EXPECT_EQ(dialogs.asked().last().text,
                  QStringLiteral("ファイル %1 は開けません").arg(file));
        EXPECT_EQ(tableCells(), before);
    }
}

// The sheet is read up to a NUL byte, and Open says so, so nobody saves over the rest unaware.
TEST_F(OpenCommands, ASheetEndingAtANulIsLoadedUpToItAndSaid)
{
    const QString file = path("cut.csv");
    // Two archers, then a NUL, then a third archer line that must not be loaded.
    write(file, sheetFile(2) + QByteArray("\0", 1) + "3,lost,club\r\n");
    // Ok answers the message that the file ends early at the NUL.
    dialogs.answer(DialogButton::No).file(file).answer(DialogButton::Ok);
    openSheet(sheet, dialogs);
    settle();
    EXPECT_TRUE(dialogs.allAnswered());
    EXPECT_EQ(dialogs.asked().last().kind, Kind::Message);
    EXPECT_EQ(dialogs.asked().last().text,
              QStringLiteral("ファイル %1 は途中で終わっています（NUL 以降を読み込みませんでした）")
                      .arg(file));
    // The header plus the two archers before the NUL.
    EXPECT_EQ(sheet.scoreTable.rowCount(), 3);

    // A sheet without a NUL says nothing.
    dialogs.answer(DialogButton::No).file(sheetAt("whole.csv", 2));
    openSheet(sheet, dialogs);
    EXPECT_TRUE(dialogs.allAnswered());
    // The open dialog is the last box asked, so no message followed the load.
    EXPECT_EQ(dialogs.asked().last().kind, Kind::OpenFile);
}
