/*
 * Drives the shown main window with real key clicks and scripted dialog answers, to check that
 * what the entry panel and end grid show is what reaches the score table. It also checks that
 * refused scores, cancelled saves, saves and bib searches each leave a visible trace. Every slot
 * builds its own EntryWindow, which gives ScriptedDialogs to the form, shows and activates it,
 * stops the focus timer and finds the end grid. typeKeys then feeds characters to that grid.
 * Answers are queued on the dialogs before the action that asks for them.
 */
#include "startedwindow.h"

#include "endgridwidget.h"

#include "sheet/layout.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QtTest>

using namespace velquon;

namespace {

// An entry list made in a spreadsheet: Hits, 10s and Xs left empty.
QByteArray entryList()
{
    // Only two header columns, so each archer row carries just a bib and a name and every count
    // column is absent; lines end in CRLF.
    QByteArray content = "ゼッケン,氏名\r\n";
    for (int bib = 101; bib <= 103; ++bib)
        content += QByteArray::number(bib) + ",name" + QByteArray::number(bib) + "\r\n";
    return content;
}

// Mode 3, shown and active, so keys and window shortcuts reach the widgets.
struct EntryWindow : Started
{
    explicit EntryWindow(const QList<std::pair<QString, QByteArray>> &sheets = {})
        : Started("RADIO2=3\r\n", sheets)
    {
        form->setDialogs(&dialogs);
        form->show();
        QApplication::setActiveWindow(form.get());
        // A constructor cannot fail a QtTest case, so the wait's result is kept here and each test
        // checks activeOk first.
        activeOk = QTest::qWaitForWindowActive(form.get());
        // The start-up's focus timer would put the keyboard on the table part way through.
        child<QTimer>("focusTimer")->stop();
        grid = child<EndGridWidget>("endGrid");
    }

    void typeKeys(const QString &keys)
    {
        // Each character is one key click on the grid: a newline becomes Return and any other
        // character is sent as its Latin-1 key, so 41 and a newline types 4, 1, Return.
        for (const QChar key : keys) {
            if (key == QLatin1Char('\n'))
                QTest::keyClick(grid, Qt::Key_Return);
            else
                QTest::keyClick(grid, key.toLatin1());
        }
    }

    QByteArray cell(int col, int row) const { return sheet->scoreTable.cell(col, row); }

    ScriptedDialogs dialogs; // a box nobody scripted fails the test
    bool activeOk = false;
    EndGridWidget *grid = nullptr;
};

} // namespace

class TestEntrySafety : public QObject
{
    Q_OBJECT

private slots:
    // Whatever the panel shows as entered is in the table, also for archers whose counts
    // the sheet holds empty or as no number.
    void entriesReachTheTableAfterAnOpenWithEmptyCounts()
    {
        EntryWindow window({{QStringLiteral("list.csv"), entryList()}});
        QVERIFY(window.activeOk);
        // An answer of No for the question Open raises and list.csv for its file chooser are
        // queued before the command runs.
        window.dialogs.answer(DialogButton::No).file(window.folder + QStringLiteral("/list.csv"));
        window.form->action("actionOpenSheet")->trigger();
        QVERIFY(window.dialogs.allAnswered()); // no error box
        // Open has to give the keyboard back to the end grid, where the operator goes on typing.
        QVERIFY(window.grid->hasFocus());

        // Mode 3 puts 41 in end A-1 and 43 in A-2 of row 1, so the total reads 41 + 43 = 84.
        window.typeKeys(QStringLiteral("41\n43\n"));
        QCOMPARE(window.sheet->totalField.text(), QByteArray("84"));
        QCOMPARE(window.cell(TableCol::end(1, 1), 1), QByteArray("41"));
        QCOMPARE(window.cell(TableCol::end(1, 2), 1), QByteArray("43"));
        QCOMPARE(window.cell(TableCol::Total, 1), QByteArray("84"));
        // After PageDown moves to row 2, row 1 must still hold 84: leaving the row wrote nothing
        // over the entered ends.
        QTest::keyClick(window.grid, Qt::Key_PageDown);
        QCOMPARE(window.sheet->scoreTable.row(), 2);
        QCOMPARE(window.cell(TableCol::Total, 1), QByteArray("84"));
        QCOMPARE(window.cell(TableCol::Hits, 1), QByteArray()); // nothing typed there
    }

    void anArcherWhoseHitsIsNoNumberCanBeChosenScoredAndRepaired()
    {
        EntryWindow window;
        QVERIFY(window.activeOk);
        Sheet &sheet = *window.sheet;
        sheet.scoreTable.setCell(TableCol::Hits, 2, "abc");
        auto *table = window.child<QTableView>("scoreTable");
        // View rows count from 0, so view row 1 is table row 2.
        table->setCurrentIndex(table->model()->index(1, 0)); // as a click on row 2
        QCOMPARE(sheet.scoreTable.row(), 2);
        // Choosing the row raises no box; the reason shows in the Hits field's tip instead, which
        // QTRY polls for because it may be set later.
        QVERIFY(window.dialogs.asked().isEmpty());
        auto *hits = window.child<QWidget>("hitsField");
        QTRY_VERIFY(hits->toolTip().contains(QStringLiteral("「abc」は整数ではありません")));

        window.grid->setFocus();
        // Scores still enter while Hits is broken, and storing the row leaves abc untouched.
        window.typeKeys(QStringLiteral("55\n"));
        QCOMPARE(window.cell(TableCol::end(1, 1), 2), QByteArray("55"));
        QTRY_VERIFY(!sheet.endGridDirty());
        QCOMPARE(window.cell(TableCol::Hits, 2), QByteArray("abc"));

        // Cast to a spin box so its text can be selected; typing 144 over abc reaches the table at
        // once, and the tip loses its reason.
        auto *hitsBox = qobject_cast<QAbstractSpinBox *>(hits);
        hitsBox->setFocus();
        hitsBox->selectAll(); // the operator types over the broken text
        QTest::keyClicks(hitsBox, QStringLiteral("144"));
        QCOMPARE(window.cell(TableCol::Hits, 2), QByteArray("144"));
        QTRY_VERIFY(!hits->toolTip().contains(QStringLiteral("整数ではありません")));
    }

    // "6 1 Enter" must not store 6: "61" stays, red with its reason, until it is mended.
    void aTypedTextThatIsNoScoreIsShownAndEntersNothing()
    {
        EntryWindow window;
        QVERIFY(window.activeOk);
        window.grid->setFocus();
        // 6 then 1 gives 61, which is outside 0 to 60, so it stays typed and the end stays empty.
        window.typeKeys(QStringLiteral("61\n"));
        QCOMPARE(window.sheet->typedScore(), QByteArray("61"));
        QCOMPARE(window.sheet->endGrid.cell(1, 1), QByteArray());
        QCOMPARE(window.grid->typedScoreTip(),
                 QStringLiteral("61 は 0～60 の点数ではありません。Backspace で直すか Esc "
                                "で取り消してください"));
        // Backspace leaves 6, a valid score, so the tip clears and Return stores it in A-1.
        QTest::keyClick(window.grid, Qt::Key_Backspace);
        QCOMPARE(window.grid->typedScoreTip(), QString());
        QTest::keyClick(window.grid, Qt::Key_Return);
        QCOMPARE(window.cell(TableCol::end(1, 1), 1), QByteArray("6"));
    }

    // A cancelled question or save dialog cancels New, as it cancels the exit.
    void cancellingTheSaveKeepsTheSheet_data()
    {
        QTest::addColumn<bool>("fromTheSaveDialog");
        QTest::newRow("はい, then キャンセル in the save dialog") << true;
        QTest::newRow("キャンセル on the question") << false;
    }

    void cancellingTheSaveKeepsTheSheet()
    {
        QFETCH(bool, fromTheSaveDialog);
        EntryWindow window;
        QVERIFY(window.activeOk);
        window.grid->setFocus();
        // 47 in A-1 changes the sheet, so New has to ask about saving.
        window.typeKeys(QStringLiteral("47\n"));
        const QByteArray before = window.sheet->scoreTable.fileContent(',');
        // Yes followed by a null file is a save chooser closed without a name; Cancel stops at the
        // question itself.
        if (fromTheSaveDialog)
            window.dialogs.answer(DialogButton::Yes).file(std::nullopt);
        else
            window.dialogs.answer(DialogButton::Cancel);
        window.form->action("actionNewSheet")->trigger();
        QVERIFY(window.dialogs.allAnswered());
        // The first box asked must offer Yes, No and Cancel with exactly these labels.
        QCOMPARE(window.dialogs.asked().first().buttons,
                 (QStringList{QStringLiteral("はい(&Y)"),
                              QStringLiteral("いいえ(&N)"),
                              QStringLiteral("キャンセル")}));
        QTRY_VERIFY(!window.sheet->endGridDirty());
        QCOMPARE(window.sheet->scoreTable.fileContent(','), before);
        QCOMPARE(window.sheet->totalField.text(), QByteArray("47"));
    }

    // The keyboard reaches the panel from the end grid in one step and never stops on the
    // read-only Total.
    void tabAndCtrlBReachThePanel()
    {
        EntryWindow window;
        QVERIFY(window.activeOk);
        auto *bib = window.child<QLineEdit>("bibField");
        window.grid->setFocus();
        QTest::keyClick(window.grid, Qt::Key_Tab);
        QVERIFY(bib->hasFocus());
        window.grid->setFocus();
        QTest::keyClick(window.grid, Qt::Key_B, Qt::ControlModifier);
        QVERIFY(bib->hasFocus());
        auto *xs = window.child<QWidget>("xsField");
        xs->setFocus();
        // Sent to the focus widget rather than to xs, so the Tab starts wherever setFocus really
        // put the keyboard.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), window.child<QWidget>("remark1Field"));
    }

    // Save says what it did, the title names the file with "*" while changes are unsaved,
    // and the new file is listed at once.
    void saveIsSaidAndTheTitleFollowsTheChanges()
    {
        EntryWindow window;
        QVERIFY(window.activeOk);
        // QTRY waits because the title may be set after start-up; with no file and no change it is
        // the bare name.
        QTRY_COMPARE(window.form->windowTitle(), QStringLiteral("Velquon"));
        window.grid->setFocus();
        window.typeKeys(QStringLiteral("41\n"));
        QCOMPARE(window.form->windowTitle(), QStringLiteral("Velquon *"));

        // The chooser returns day1 with no extension; the status message, the title and the file
        // list all show day1.csv.
        window.dialogs.file(window.folder + QStringLiteral("/day1"));
        QTest::keyClick(window.grid, Qt::Key_S, Qt::ControlModifier);
        QVERIFY(window.dialogs.allAnswered());
        QCOMPARE(window.form->windowTitle(), QStringLiteral("Velquon - day1.csv"));
        QCOMPARE(window.form->statusBar()->currentMessage(),
                 QStringLiteral("保存しました: day1.csv"));
        auto *list = window.child<QListWidget>("fileList");
        QCOMPARE(list->count(), 1);
        QCOMPARE(list->item(0)->text(), QStringLiteral("day1.csv"));

        window.typeKeys(QStringLiteral("43\n"));
        QCOMPARE(window.form->windowTitle(), QStringLiteral("Velquon - day1.csv *"));
    }

    void aBibNotFoundIsSaid()
    {
        EntryWindow window;
        QVERIFY(window.activeOk);
        // Row 3 gets bib 12, a prefix of the 123 searched for next.
        window.sheet->scoreTable.setCell(TableCol::Bib, 3, "12");
        window.grid->setFocus();
        QTest::keyClick(window.grid, Qt::Key_G, Qt::ControlModifier);
        auto *search = window.child<QLineEdit>("bibSearchField");
        QTest::keyClicks(search, QStringLiteral("123"));
        QTest::keyClick(search, Qt::Key_Return);
        QCOMPARE(window.form->statusBar()->currentMessage(),
                 QStringLiteral("ゼッケン 123 は見つかりません"));
        QVERIFY(!window.form->statusBar()->isHidden());
        // Backspace alone leaves 12 and selects row 3, so the search follows each keystroke, and
        // the bar hides once a bib is found.
        QTest::keyClick(search, Qt::Key_Backspace);
        QCOMPARE(window.sheet->scoreTable.row(), 3);
        QVERIFY2(window.form->statusBar()->isHidden(), "found: the message goes");
    }
};

QTEST_MAIN(TestEntrySafety)
#include "test_entrysafety.moc"
