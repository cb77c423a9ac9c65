/*
 * Types whole rounds, refused or corrected scores, page and search keys, and field edits into the
 * shown main window, then checks the end grid, the entry panel and the score table. KeyboardWindow
 * shows and activates the form and puts the keyboard on the end grid. settled waits until the grid
 * has stored its last entry, so each comparison with the table comes after it. Comparing the
 * grid's cell with typedScore tells digits that are only shown apart from scores that were
 * entered.
 */
#include "startedwindow.h"

#include "endgridwidget.h"
#include "numberfieldbox.h"

#include "sheet/layout.h"

#include "numberfieldbox.h"
#include <QAction>
#include <QLineEdit>

#include <QTableView>
#include <QToolButton>
#include <QtTest>

using namespace velquon;

namespace {

// A round of 24 ends: one-digit and two-digit scores, 0 and 60 among them.
const int kRound[]
        = {10, 9, 60, 0, 45, 55, 54, 44, 1, 2, 3, 4, 59, 58, 57, 56, 30, 31, 32, 33, 5, 6, 7, 8};

// Mode 3 (next end, then the next archer), shown and active, so keys reach the widgets.
struct KeyboardWindow : Started
{
    KeyboardWindow()
        : Started("RADIO2=3\r\n")
    {
        form->show();
        QApplication::setActiveWindow(form.get());
        activeOk = QTest::qWaitForWindowActive(form.get());
        grid = child<EndGridWidget>("endGrid");
        // Keys go to the grid from the start; tests that need another field move the focus
        // themselves.
        grid->setFocus();
    }

    // The end grid has drawn, and so stored, whatever the last key entered.
    bool settled()
    {
        // qWaitFor runs the event loop until the grid is clean, and returns false if that does not
        // happen within its timeout.
        return QTest::qWaitFor([this] { return !sheet->endGridDirty(); });
    }

    bool activeOk = false;
    EndGridWidget *grid = nullptr;
};

} // namespace

class TestKeyboardEntry : public QObject
{
    Q_OBJECT

private slots:
    void aTypedRoundReachesTheTableAsTheButtonsDo()
    {
        KeyboardWindow window;
        QVERIFY(window.activeOk);
        Sheet &sheet = *window.sheet;
        // Enter, Space and Tab all commit; three keystrokes at most per end.
        const Qt::Key commits[] = {Qt::Key_Return, Qt::Key_Space, Qt::Key_Tab, Qt::Key_Enter};
        // i cycles the commit keys: end 1 uses Return, end 2 Space, end 3 Tab, end 4 Enter, and
        // end 5 Return again.
        int i = 0;
        for (const int score : kRound) {
            QTest::keyClicks(window.grid, QString::number(score));
            QTest::keyClick(window.grid, commits[i++ % 4]);
            // Each end is stored before its next digits are typed.
            QVERIFY(window.settled());
        }
        // 24 committed ends fill row 1, and mode 3 moves on to row 2.
        QCOMPARE(sheet.scoreTable.row(), 2);
        QVERIFY(window.grid->hasFocus()); // Tab committed instead of leaving the grid
        for (const int score : kRound) {
            // Buttons are found by name, scoreButton followed by the score, for example
            // scoreButton60.
            window.child<QToolButton>(QByteArray("scoreButton" + QByteArray::number(score)))
                    ->click();
            QVERIFY(window.settled());
        }
        QCOMPARE(sheet.scoreTable.row(), 3);
        QCOMPARE(sheet.scoreTable.rowTexts(1), sheet.scoreTable.rowTexts(2));
        // The kRound scores add up to 669, and both rows must match cell for cell.
        QCOMPARE(sheet.scoreTable.cell(TableCol::Total, 1), QByteArray("669"));
    }

    void keysThatAreRefusedOrUndone_data()
    {
        QTest::addColumn<QString>("keys"); // digits; b Backspace, x Escape, d Delete
        // a1 is A-1 after the final Return; total is the row's Total at that point.
        QTest::addColumn<QByteArray>("a1");
        QTest::addColumn<QByteArray>("total");
        QTest::newRow("61 is no score: nothing entered")
                << QStringLiteral("61") << QByteArray("30") << QByteArray("30");
        // 6, 1, Backspace leaves 6, which is a score.
        QTest::newRow("61 corrected to 6")
                << QStringLiteral("61b") << QByteArray("6") << QByteArray("6");
        // 1, 2 and 3 make 123, too long for any score, so A-1 keeps 30.
        QTest::newRow("three digits are no score")
                << QStringLiteral("123") << QByteArray("30") << QByteArray("30");
        QTest::newRow("backspace edits")
                << QStringLiteral("5b7") << QByteArray("7") << QByteArray("7");
        // Escape discards 45, and A-1 keeps its 30.
        QTest::newRow("escape cancels")
                << QStringLiteral("45x") << QByteArray("30") << QByteArray("30");
        // Delete empties A-1 outright, and the total falls to 0.
        QTest::newRow("delete empties the end")
                << QStringLiteral("d") << QByteArray() << QByteArray("0");
        QTest::newRow("delete drops typed digits")
                << QStringLiteral("5d") << QByteArray() << QByteArray("0");
    }

    void keysThatAreRefusedOrUndone()
    {
        QFETCH(QString, keys);
        QFETCH(QByteArray, a1);
        QFETCH(QByteArray, total);
        KeyboardWindow window;
        QVERIFY(window.activeOk);
        Sheet &sheet = *window.sheet;
        // With this setting at 0, the grid is expected to stay on column 1 after Return, as the
        // last check shows.
        sheet.settings.InputAssistMode = 0;
        sheet.enterScore(30); // A-1 holds 30 before the keys
        QVERIFY(window.settled());
        for (const QChar key : keys) {
            if (key == QLatin1Char('b'))
                QTest::keyClick(window.grid, Qt::Key_Backspace);
            else if (key == QLatin1Char('x'))
                QTest::keyClick(window.grid, Qt::Key_Escape);
            else if (key == QLatin1Char('d'))
                QTest::keyClick(window.grid, Qt::Key_Delete);
            else
                QTest::keyClick(window.grid, key.toLatin1());
            if (key.isDigit())
                QCOMPARE(sheet.endGrid.cell(1, 1), QByteArray("30")); // only shown, not entered
        }
        // Return commits whatever is still typed, or nothing when the keys left none.
        QTest::keyClick(window.grid, Qt::Key_Return);
        QVERIFY(window.settled());
        QCOMPARE(sheet.endGrid.cell(1, 1), a1);
        // Grid, table cell and Total must agree, so a refusal stored nothing anywhere.
        QCOMPARE(sheet.scoreTable.cell(TableCol::end(1, 1), 1), a1);
        QCOMPARE(sheet.scoreTable.cell(TableCol::Total, 1), total);
        QCOMPARE(sheet.endGrid.col(), 1);
    }

    void arrowsMoveAndDropTypedDigits()
    {
        KeyboardWindow window;
        QVERIFY(window.activeOk);
        Sheet &sheet = *window.sheet;
        QTest::keyClick(window.grid, '4');
        // Right moves to column 2 and drops the typed 4 instead of entering it.
        QTest::keyClick(window.grid, Qt::Key_Right);
        QCOMPARE(sheet.endGrid.col(), 2);
        QCOMPARE(sheet.typedScore(), QByteArray());
        // Return with nothing typed stores nothing, so both ends stay empty.
        QTest::keyClick(window.grid, Qt::Key_Return);
        QVERIFY(window.settled());
        QCOMPARE(sheet.endGrid.cell(1, 1), QByteArray());
        QCOMPARE(sheet.endGrid.cell(2, 1), QByteArray());
    }

    void pageKeysAndTheBibJumpChooseArchers()
    {
        KeyboardWindow window;
        QVERIFY(window.activeOk);
        Sheet &sheet = *window.sheet;
        // Bibs 107 at row 7 and 12 at row 12 are the search targets below.
        sheet.scoreTable.setCell(TableCol::Bib, 7, "107");
        sheet.scoreTable.setCell(TableCol::Bib, 12, "12");
        auto *hits = window.child<NumberFieldBox>("hitsField");
        hits->setFocus();

        // PageDown works from the Hits field too, and moves the keyboard to the grid.
        QTest::keyClick(hits, Qt::Key_PageDown);
        QCOMPARE(sheet.scoreTable.row(), 2);
        QVERIFY(window.grid->hasFocus());
        // Down, down, up from row 2 ends on row 3.
        QTest::keyClick(window.grid, Qt::Key_PageDown);
        QTest::keyClick(window.grid, Qt::Key_PageDown);
        QTest::keyClick(window.grid, Qt::Key_PageUp);
        QCOMPARE(sheet.scoreTable.row(), 3);
        QCOMPARE(sheet.positionText(), QStringLiteral("選択位置　:　3"));
        auto *table = window.child<QTableView>("scoreTable");
        // The view counts from 0, so row 3 is view row 2; QTRY lets the view follow later.
        QTRY_COMPARE(table->currentIndex().row(), 2);

        QTest::keyClick(window.grid, Qt::Key_G, Qt::ControlModifier);
        auto *search = window.child<QLineEdit>("bibSearchField");
        QVERIFY(search->hasFocus());
        // The search selects as it is typed: after 12, the row and the bib field already show it,
        // before Return.
        QTest::keyClicks(search, QStringLiteral("12"));
        QCOMPARE(sheet.scoreTable.row(), 12);
        QCOMPARE(sheet.bibField.text(), QByteArray("12"));
        QTest::keyClick(search, Qt::Key_Return);
        // Return on a found bib gives the keyboard back to the grid.
        QVERIFY(window.grid->hasFocus());

        QTest::keyClick(window.grid, Qt::Key_G, Qt::ControlModifier);
        QTest::keyClicks(search, QStringLiteral("107"));
        QCOMPARE(sheet.scoreTable.row(), 7);
        QTest::keyClick(search, Qt::Key_Backspace);
        QTest::keyClick(search, Qt::Key_Return); // "10": no such bib, the selection stays
        QCOMPARE(sheet.scoreTable.row(), 7);
        // Return on a bib that is not found keeps the keyboard in the search field.
        QVERIFY(search->hasFocus());
    }

    void menusShowTheirKeys()
    {
        KeyboardWindow window;
        QCOMPARE(window.form->action("actionNewSheet")->shortcut(),
                 QKeySequence(QStringLiteral("Ctrl+N")));
        QCOMPARE(window.form->action("actionOpenSheet")->shortcut(),
                 QKeySequence(QStringLiteral("Ctrl+O")));
        QCOMPARE(window.form->action("actionSaveSheet")->shortcut(),
                 QKeySequence(QStringLiteral("Ctrl+S")));
    }

    void ctrlSSavesAndInsertPutsTheKeyboardOnTheBib()
    {
        KeyboardWindow window;
        QVERIFY(window.activeOk);
        ScriptedDialogs dialogs;
        // The chooser's answer is queued before the form gets the dialogs; Ctrl+S then saves to
        // that path.
        const QString path = window.folder + QStringLiteral("/keys.csv");
        dialogs.file(path);
        window.form->setDialogs(&dialogs);
        QTest::keyClick(window.grid, '7');
        QTest::keyClick(window.grid, Qt::Key_Return);
        QVERIFY(window.settled());
        QTest::keyClick(window.grid, Qt::Key_S, Qt::ControlModifier);
        QVERIFY(dialogs.allAnswered());
        QVERIFY(QFile::exists(path));

        // Inserting an archer moves the keyboard to the bib field.
        window.form->action("actionInsertArcher")->trigger();
        QVERIFY(window.child<QLineEdit>("bibField")->hasFocus());
    }

    void marksAppearAndClear()
    {
        KeyboardWindow window;
        QVERIFY(window.activeOk);
        Sheet &sheet = *window.sheet;
        auto *table = window.child<QTableView>("scoreTable");
        auto *xs = window.child<NumberFieldBox>("xsField");
        // View row 0 is table row 1; column 5 is where its mark is read.
        const QModelIndex row1 = table->model()->index(0, 5);
        QVERIFY(!table->model()->data(row1, Qt::BackgroundRole).isValid());
        QCOMPARE(xs->toolTip(), QStringLiteral("Ｘ数です"));

        xs->selectAll();
        QTest::keyClicks(xs, QStringLiteral("3")); // more Xs than 10s
        const QString why = QStringLiteral("Ｘ数 3 が１０金数 0 より多い");
        // The reason shows as the cell's tip and as a background, and is added to the tips of both
        // fields involved but not to Hits.
        QTRY_COMPARE(table->model()->data(row1, Qt::ToolTipRole).toString(), why);
        QVERIFY(table->model()->data(row1, Qt::BackgroundRole).isValid());
        QTRY_COMPARE(xs->toolTip(), QStringLiteral("Ｘ数です\n") + why);
        QCOMPARE(window.child<NumberFieldBox>("tensField")->toolTip(),
                 QStringLiteral("１０金数です\n") + why);
        QVERIFY(window.child<NumberFieldBox>("hitsField")->toolTip().indexOf(why) < 0);

        auto *tens = window.child<NumberFieldBox>("tensField");
        tens->selectAll();
        // Three 10s make three Xs acceptable, so the mark and the added tip go.
        QTest::keyClicks(tens, QStringLiteral("3"));
        QVERIFY(!table->model()->data(row1, Qt::BackgroundRole).isValid());
        QTRY_COMPARE(xs->toolTip(), QStringLiteral("Ｘ数です"));
        QCOMPARE(sheet.scoreTable.cell(TableCol::Xs, 1),
                 QByteArray("3")); // the marks write nothing
    }

    void aBrokenEndOfAnotherRowIsMarkedInTheTable()
    {
        KeyboardWindow window;
        QVERIFY(window.activeOk);
        Sheet &sheet = *window.sheet;
        auto *table = window.child<QTableView>("scoreTable");
        // Row 4 gets 61 in A-2 with a matching subtotal and total, so only the end's range is
        // wrong.
        sheet.scoreTable.setCell(TableCol::end(1, 2), 4, "61");
        sheet.scoreTable.setCell(TableCol::subtotal(1), 4, "61");
        sheet.scoreTable.setCell(TableCol::Total, 4, "61");
        const QModelIndex row4 = table->model()->index(3, 0);
        QTRY_COMPARE(table->model()->data(row4, Qt::ToolTipRole).toString(),
                     QStringLiteral("A-2 の 61 点は 0～60 の範囲外です"));
        // Choosing row 4 loads it into the grid; the wait lets that finish before keys arrive.
        sheet.scoreTable.setRow(4);
        QTRY_VERIFY(QTest::qWaitFor([&] { return !sheet.endGridDirty(); }));
        // Right moves to A-2 and Delete empties it, which clears the mark; the total becomes 0
        // because A-2 was the row's only score.
        QTest::keyClick(window.grid, Qt::Key_Right);
        QTest::keyClick(window.grid, Qt::Key_Delete); // A-2 emptied
        QTRY_VERIFY(!table->model()->data(row4, Qt::BackgroundRole).isValid());
        QCOMPARE(sheet.scoreTable.cell(TableCol::Total, 4), QByteArray("0"));
    }
};

QTEST_MAIN(TestKeyboardEntry)
#include "test_keyboardentry.moc"
