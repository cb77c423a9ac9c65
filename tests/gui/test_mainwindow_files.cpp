/*
 * Drives the main window's file and row actions end to end. Each slot builds a Started window over
 * a temporary folder seeded with sheet files, and queues the answers that prompts and file dialogs
 * will get on a ScriptedDialogs object. It then triggers a named action or picks an entry in the
 * file list, and checks the Sheet core, the visible widgets and the files written to disk. The
 * dialogs must be handed over with setDialogs before the action fires. Each chain of answer and
 * file calls lists the prompts in the order the action is expected to raise them.
 */
#include "startedwindow.h"

#include <QAction>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QtTest>

using namespace velquon;

namespace {

// Builds a sheet file body: a header line, then one row per name, numbered from bib 1, each ending
// in CRLF. For example, {"AA", "BB"} gives the header followed by "1,AA,,0,,,,,144,0,0" and
// "2,BB,,0,,,,,144,0,0".
QByteArray sheetOf(const QList<QByteArray> &names)
{
    QByteArray content = "ゼッケン,氏名\r\n";
    int bib = 1;
    for (const QByteArray &name : names)
        content += QByteArray::number(bib++) + ',' + name + ",,0,,,,,144,0,0\r\n";
    return content;
}

// Splits the file on '\n' only, so each returned line keeps the '\r' of a CRLF ending. The check
// on the memo line relies on that.
QList<QByteArray> lines(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    QList<QByteArray> result = file.readAll().split('\n');
    // Drops the empty piece after the final newline. If the file cannot be opened, readAll is
    // empty and the result is an empty list, so size checks fail instead of indexing past the end.
    result.removeLast();
    return result;
}

} // namespace

class TestMainWindowFiles : public QObject
{
    Q_OBJECT

private slots:
    // The file dialog answers with a path that has no extension. The sheet is written to
    // results.csv, while sheetFileName keeps the name exactly as typed.
    void saveWritesTheTypedNameWithItsExtension()
    {
        Started started("");
        ScriptedDialogs dialogs;
        dialogs.file(started.folder + QStringLiteral("/results"));
        started.form->setDialogs(&dialogs);
        started.form->action("actionSaveSheet")->trigger();
        const QList<QByteArray> written = lines(started.folder + QStringLiteral("/results.csv"));
        QCOMPARE(written.size(), 20); // the header and 19 archer rows until the count is changed
        // 37 commas mean 38 fields, the same width the loaded sheet reports through colCount.
        QCOMPARE(written.first().count(','), 37);
        QCOMPARE(started.sheet->sheetFileName, started.folder + QStringLiteral("/results"));
        QVERIFY(dialogs.allAnswered());
    }

    void openLoadsTheChosenSheet()
    {
        Started started("", {{QStringLiteral("x.csv"), sheetOf({"AA", "BB", "CC"})}});
        ScriptedDialogs dialogs;
        // No declines saving the current sheet; the file answer then picks x.csv.
        dialogs.answer(DialogButton::No).file(started.folder + QStringLiteral("/x.csv"));
        started.form->setDialogs(&dialogs);
        started.form->action("actionOpenSheet")->trigger();
        // The core counts the header row, so three archers make four rows. The view checked below
        // shows only the three archer rows.
        QCOMPARE(started.sheet->scoreTable.rowCount(), 4);
        QCOMPARE(started.sheet->scoreTable.colCount(), 38);
        QCOMPARE(started.form->windowTitle(), QStringLiteral("Velquon - x.csv"));
        QCOMPARE(dialogs.asked().first().text, QStringLiteral("現在編集中のシートを保存しますか"));
        auto *table = started.child<QTableView>("scoreTable");
        // QTRY waits, because the view's model may update after the action returns.
        QTRY_COMPARE(table->model()->rowCount(), 3);
        QCOMPARE(table->model()->index(2, 1).data().toString(), QStringLiteral("CC"));
    }

    void fileListSwitchesSheets()
    {
        // notes.txt must not be listed, and A.csv must come before b.csv.
        Started started("RADIO1=1\r\n",
                        {{QStringLiteral("b.csv"), sheetOf({"B1"})},
                         {QStringLiteral("A.csv"), sheetOf({"A1", "A2"})},
                         {QStringLiteral("notes.txt"), "x"}});
        started.form->show();
        auto *list = started.child<QListWidget>("fileList");
        QCOMPARE(list->count(), 2);
        QCOMPARE(list->item(0)->text(), QStringLiteral("A.csv"));
        QVERIFY(!list->item(0)->icon().isNull());
        ScriptedDialogs dialogs;
        dialogs.answer(DialogButton::No);
        started.form->setDialogs(&dialogs);
        // The first pick raises one save prompt, answered No, before A.csv loads. Row 1 column 2
        // then holds the second archer's name.
        list->setCurrentRow(0);
        QCOMPARE(started.sheet->scoreTable.cell(1, 2), QByteArray("A2"));
        QCOMPARE(started.form->windowTitle(), QStringLiteral("Velquon - A.csv"));
        // The second click saves the first sheet silently, then loads the other one.
        started.sheet->remark3Field.setText("memo");
        list->setCurrentRow(1);
        QCOMPARE(started.sheet->scoreTable.cell(1, 1), QByteArray("B1"));
        QVERIFY(lines(started.folder + QStringLiteral("/A.csv")).at(1).endsWith(",memo\r"));
        QCOMPARE(dialogs.asked().size(), 1);
    }

    // Keyboard focus alone picks nothing; the arrow keys do.
    void fileListRunsOnlyWhenAnEntryIsPicked()
    {
        Started started("RADIO1=1\r\n",
                        {{QStringLiteral("a.csv"), sheetOf({"A1"})},
                         {QStringLiteral("b.csv"), sheetOf({"B1"})}});
        started.form->show();
        QApplication::setActiveWindow(started.form.get());
        QVERIFY(QTest::qWaitForWindowActive(started.form.get()));
        ScriptedDialogs dialogs;
        dialogs.answer(DialogButton::No);
        started.form->setDialogs(&dialogs);
        auto *list = started.child<QListWidget>("fileList");
        // Focus arrives through Tab, which must neither prompt nor load. processEvents flushes
        // anything queued before the counts are checked.
        list->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(list->hasFocus());
        QCoreApplication::processEvents();
        QCOMPARE(dialogs.asked().size(), 0);
        QCOMPARE(started.sheet->sheetFileName, QString());
        // The Down key selects an entry, which raises exactly one prompt. The loaded path is the
        // one the selected item holds under Qt::UserRole.
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(dialogs.asked().size(), 1);
        QCOMPARE(list->selectedItems().size(), 1);
        QCOMPARE(started.sheet->sheetFileName,
                 list->selectedItems().first()->data(Qt::UserRole).toString());
    }

    // After a cancelled switch no entry is selected, so the same entry can be picked again.
    void cancelledSwitchLeavesTheEntryPickable()
    {
        Started started("RADIO1=1\r\n", {{QStringLiteral("a.csv"), sheetOf({"A1"})}});
        started.form->show();
        QVERIFY(QTest::qWaitForWindowExposed(started.form.get()));
        ScriptedDialogs dialogs;
        // Cancel answers the first click's prompt and aborts the switch; No answers the second
        // click's prompt.
        dialogs.answer(DialogButton::Cancel).answer(DialogButton::No);
        started.form->setDialogs(&dialogs);
        auto *list = started.child<QListWidget>("fileList");
        // The point is taken once and reused, because the list does not change between the two
        // clicks.
        const QPoint entry = list->visualItemRect(list->item(0)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, entry);
        QCOMPARE(dialogs.asked().size(), 1);
        QVERIFY(list->selectedItems().isEmpty());
        QCOMPARE(started.sheet->sheetFileName, QString());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, entry);
        QCOMPARE(dialogs.asked().size(), 2);
        QCOMPARE(started.sheet->scoreTable.cell(1, 1), QByteArray("A1"));
        QCOMPARE(list->selectedItems(), QList<QListWidgetItem *>{list->item(0)});
    }

    void exitPromptKeepsTheSheetWhenTheSaveIsCancelled()
    {
        Started started("");
        started.form->show();
        ScriptedDialogs dialogs;
        // Exit asks to save (Yes), but the file dialog is cancelled (nullopt), so the window must
        // stay open. The later close() asks again, is answered No, and closes.
        dialogs.answer(DialogButton::Yes).file(std::nullopt).answer(DialogButton::No);
        started.form->setDialogs(&dialogs);
        started.form->action("actionExit")->trigger();
        QVERIFY(started.form->isVisible());
        started.form->close();
        QVERIFY(!started.form->isVisible());
        QVERIFY(dialogs.allAnswered());
    }

    void newEmptiesTheSheet()
    {
        Started started("a=90\r\n", {{QStringLiteral("x.csv"), sheetOf({"AA"})}});
        ScriptedDialogs dialogs;
        // The first two answers serve Open: decline saving, then choose x.csv.
        dialogs.answer(DialogButton::No).file(started.folder + QStringLiteral("/x.csv"));
        // New asks to save first, as Open does.
        dialogs.answer(DialogButton::No);
        started.form->setDialogs(&dialogs);
        started.form->action("actionOpenSheet")->trigger();
        started.form->action("actionNewSheet")->trigger();
        QVERIFY(dialogs.allAnswered());
        QCOMPARE(dialogs.asked().last().text, QStringLiteral("現在編集中のシートを保存しますか"));
        // After New, the loaded archer is gone. The header row is rebuilt, with column 4 holding
        // the cp932 form of A計.
        QCOMPARE(started.sheet->scoreTable.cell(1, 1), QByteArray());
        QCOMPARE(started.sheet->scoreTable.cell(4, 0), cp932(QStringLiteral("A計")));
        QCOMPARE(started.sheet->sheetFileName, QString());
        QTRY_COMPARE(started.form->windowTitle(), QStringLiteral("Velquon")); // no file yet
        QCOMPARE(started.child<QLineEdit>("nameField")->text(), QString());
    }

    void insertAndDeleteRows()
    {
        Started started("");
        Sheet &sheet = *started.sheet;
        // Fills column 1 of rows 1 to 20 with N1 to N20, so each shift is visible by name.
        for (int r = 1; r <= 20; ++r)
            sheet.scoreTable.setCell(1, r, "N" + QByteArray::number(r));
        sheet.scoreTable.setRow(5);
        // Inserting at row 5 pushes N5 down to row 6. The new row gets 144 in column 8, and the
        // count field rises by one.
        started.form->action("actionInsertArcher")->trigger();
        QCOMPARE(sheet.scoreTable.cell(1, 5), QByteArray());
        QCOMPARE(sheet.scoreTable.cell(1, 6), QByteArray("N5"));
        QCOMPARE(sheet.scoreTable.cell(8, 5), QByteArray("144"));
        QCOMPARE(sheet.archerCountField.value(), 21);
        // Deleting at row 5 removes the blank row, so N5 moves back up. The cursor stays on row 5
        // and the panel's name field follows it.
        started.form->action("actionDeleteArcher")->trigger();
        QCOMPARE(sheet.scoreTable.cell(1, 5), QByteArray("N5"));
        QCOMPARE(sheet.scoreTable.row(), 5);
        QCOMPARE(sheet.archerCountField.value(), 20);
        QCOMPARE(started.child<QLineEdit>("nameField")->text(), QStringLiteral("N5"));
    }

    void teamInsertThroughTheDialog()
    {
        Started started("");
        Sheet &sheet = *started.sheet;
        sheet.scoreTable.setCell(1, 7, "old7");
        sheet.scoreTable.setRow(7);
        // The zero-delay timer fires inside the modal dialog's own event loop, which trigger()
        // starts, so the lambda can fill in the dialog and press OK.
        QTimer::singleShot(0, this, [] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            QCOMPARE(dialog->windowTitle(), QStringLiteral("団体一括挿入"));
            type(dialog->findChild<QLineEdit *>(QStringLiteral("teamNameField")),
                 QStringLiteral("東京"));
            type(dialog->findChild<QLineEdit *>(QStringLiteral("bibField1")), QStringLiteral("11"));
            type(dialog->findChild<QLineEdit *>(QStringLiteral("nameField1")),
                 QStringLiteral("一郎"));
            // The second name slot stays empty, so only two rows go in. 三郎 lands directly under
            // 一郎, and old7 moves from row 7 to row 9, with 11 as bib and 東京 in column 2 of the
            // first new row.
            type(dialog->findChild<QLineEdit *>(QStringLiteral("nameField3")),
                 QStringLiteral("三郎"));
            dialog->findChild<QPushButton *>(QStringLiteral("okButton"))->click();
        });
        started.form->action("actionInsertTeam")->trigger();
        QCOMPARE(sheet.scoreTable.cell(1, 7), cp932(QStringLiteral("一郎")));
        QCOMPARE(sheet.scoreTable.cell(0, 7), QByteArray("11"));
        QCOMPARE(sheet.scoreTable.cell(2, 7), cp932(QStringLiteral("東京")));
        QCOMPARE(sheet.scoreTable.cell(1, 8), cp932(QStringLiteral("三郎")));
        QCOMPARE(sheet.scoreTable.cell(1, 9), QByteArray("old7"));
        QCOMPARE(sheet.scoreTable.row(), 7);
        QCOMPARE(sheet.archerCountField.value(), 22);
    }
};

QTEST_MAIN(TestMainWindowFiles)
#include "test_mainwindow_files.moc"
