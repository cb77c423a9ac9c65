#include "startedwindow.h"

#include "endgridwidget.h"
#include "sheet/layout.h"

#include <QAction>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace velquon;

namespace {

// Archers 1001 to 1003; 1002 has shot his first distance and two ends of the second, 1003
// everything.
QByteArray cardSheet()
{
    QByteArray content = cp932(QStringLiteral("ゼッケン,氏名")) + "\r\n";
    const QByteArray ends[]
            = {"",
               "50,50,50,50,50,50,50,50",
               "55,55,55,55,55,55,55,55,55,55,55,55,55,55,55,55,55,55,55,55,55,55,55,55"};
    for (int i = 0; i < 3; ++i)
        content += QByteArray::number(1001 + i) + ",archer" + QByteArray::number(i + 1)
                   + ",,0,,,,,0,0,0," + ends[i] + "\r\n";
    return content;
}

} // namespace

class TestScoreCardItems : public QObject
{
    Q_OBJECT

    // A window on the card sheet, shown and active, the sheet opened through the menu.
    struct Window : Started
    {
        ScriptedDialogs dialogs;
        EndGridWidget *grid = nullptr;

        Window()
            : Started("", {{QStringLiteral("cards.csv"), cardSheet()}})
        {
            dialogs.answer(DialogButton::No).file(folder + QStringLiteral("/cards.csv"));
            form->setDialogs(&dialogs);
            form->action("actionOpenSheet")->trigger();
            form->show();
            form->activateWindow();
            grid = child<EndGridWidget>("endGrid");
        }
    };

private slots:
    void fileMenuOffersTheCardItems()
    {
        Window window;
        for (const char *name : {"actionPrintScoreCards", "actionMissingEnds", "actionScannerJump"})
            QVERIFY2(window.form->action(name)->isEnabled(), name);
        QCOMPARE(window.form->action("actionPrintScoreCards")->text(),
                 QStringLiteral("記録用紙の印刷…"));
        QCOMPARE(window.form->action("actionMissingEnds")->text(), QStringLiteral("未入力一覧"));
        // The scanner is listened for only once the operator turns it on.
        QVERIFY(!window.form->action("actionScannerJump")->isChecked());
    }

    // A scanner's burst ended by Enter, typed into the end grid, selects the archer with the
    // end grid on his first empty end and enters nothing.
    void aScanBurstJumpsToTheArcher()
    {
        Window window;
        window.form->action("actionScannerJump")->setChecked(true);
        window.grid->setFocus();
        QTest::keyClicks(window.grid, QStringLiteral("1002"));
        QTest::keyClick(window.grid, Qt::Key_Return);
        QCOMPARE(window.sheet->scoreTable.row(), 2);
        QCOMPARE(window.sheet->endGrid.col(), 3);
        QCOMPARE(window.sheet->endGrid.row(), 2);
        for (int e = 0; e < DistanceCount * EndsPerDistance; ++e)
            QCOMPARE(window.sheet->scoreTable.cell(TableCol::end(1, 1) + e, 1), QByteArray());
        QVERIFY(window.dialogs.allAnswered());

        // A person's key is delivered where it was typed once no burst follows.
        auto *name = window.child<QLineEdit>("nameField");
        name->setFocus();
        name->end(false);
        QTest::keyClick(name, Qt::Key_Z);
        QTRY_COMPARE(name->text(), QStringLiteral("archer2z"));
    }

    // Ctrl+G and Enter on a bib two archers share: the question lists both, and the one the
    // operator takes is selected for entry, as after a scan.
    void aSharedBibTypedIntoCtrlGAsksWhichArcher()
    {
        Window window;
        window.sheet->scoreTable.setCell(TableCol::Bib, 3, "1002");
        QApplication::setActiveWindow(window.form.get());
        QVERIFY(QTest::qWaitForWindowActive(window.form.get()));
        window.grid->setFocus();
        QTest::keyClick(window.grid, Qt::Key_G, Qt::ControlModifier);
        auto *search = window.child<QLineEdit>("bibSearchField");
        QVERIFY(search->hasFocus());
        QTest::keyClicks(search, QStringLiteral("1002"));
        window.dialogs.answer(DialogButton::No).answer(DialogButton::Yes);
        QTest::keyClick(search, Qt::Key_Return);
        QVERIFY(window.dialogs.allAnswered());
        const auto &asked = window.dialogs.asked().last();
        QVERIFY2(asked.text.startsWith(QStringLiteral("ゼッケン 1002 の選手が2人います")),
                 qPrintable(asked.text));
        QVERIFY2(asked.text.contains(QStringLiteral("archer2")), qPrintable(asked.text));
        QVERIFY2(asked.text.contains(QStringLiteral("archer3")), qPrintable(asked.text));
        QCOMPARE(window.sheet->scoreTable.row(), 3);
        QVERIFY(window.grid->hasFocus());
    }

    // The list names who lacks which ends; a click selects that archer for entry.
    void theMissingEndsListJumpsToTheArcherClicked()
    {
        Window window;
        window.form->action("actionMissingEnds")->trigger();
        auto *list = window.form->findChild<QListWidget *>(QStringLiteral("missingEndsList"));
        QVERIFY(list);
        QVERIFY(list->isVisible());
        QCOMPARE(list->count(), 2);
        QCOMPARE(list->item(0)->text(), QStringLiteral("1001 archer1 A:1-6 B:1-6 C:1-6 D:1-6"));
        QCOMPARE(list->item(1)->text(), QStringLiteral("1002 archer2 B:3-6 C:1-6 D:1-6"));
        QTest::mouseClick(
                list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
        QCOMPARE(window.sheet->scoreTable.row(), 2);
        QCOMPARE(window.sheet->endGrid.col(), 3);
        QCOMPARE(window.sheet->endGrid.row(), 2);
    }

    // From the list, the cards of those archers only go into a PDF, four to a page.
    void cardsOfTheMissingGoIntoAPdf()
    {
        Window window;
        const QString pdf = window.folder + QStringLiteral("/cards.pdf");
        window.dialogs.file(pdf);
        window.form->action("actionMissingEnds")->trigger();
        QTimer::singleShot(0, window.form.get(), [&] {
            auto *dialog = window.form->findChild<QDialog *>(QStringLiteral("scoreCardDialog"));
            QVERIFY(dialog && dialog->isVisible());
            dialog->findChild<QPushButton *>(QStringLiteral("cardsToPdfButton"))->click();
            dialog->reject();
        });
        window.form->findChild<QPushButton *>(QStringLiteral("printMissingCardsButton"))->click();
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().startsWith("%PDF-"));
        QVERIFY(window.dialogs.allAnswered());
    }
};

QTEST_MAIN(TestScoreCardItems)
#include "test_scorecarditems.moc"
