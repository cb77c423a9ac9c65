#include "startedwindow.h"

#include "endgridwidget.h"

#include <QAbstractSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QtTest>

using namespace velquon;

namespace {

// The window shown and active, so focus moves as it does for the operator.
void showActive(Started &started)
{
    started.form->show();
    QApplication::setActiveWindow(started.form.get());
    QVERIFY(QTest::qWaitForWindowActive(started.form.get()));
}

} // namespace

class TestMainWindowPanel : public QObject
{
    Q_OBJECT

private slots:
    // Every text typed reaches the core's field as it is; the core decides what it is worth
    // and pulls it into the bounds when the field is left.
    void numberFieldsPassEveryTextToTheCore_data()
    {
        QTest::addColumn<QByteArray>("field");
        QTest::addColumn<QString>("typed"); // empty: the text is deleted
        QTest::addColumn<QString>("cellWhileTyped");
        QTest::addColumn<QString>("shownAfterLeaving");
        QTest::addColumn<int>("rowsAfterLeaving"); // archer count only
        QTest::newRow("Hits cleared") << QByteArray("hitsField") << QString() << "0"
                                      << "" << 0;
        QTest::newRow("Hits above the bound") << QByteArray("hitsField") << "200"
                                              << "200"
                                              << "144" << 0;
        QTest::newRow("Hits lone minus") << QByteArray("hitsField") << "-"
                                         << "0"
                                         << "-" << 0;
        QTest::newRow("10s in bounds") << QByteArray("tensField") << "12"
                                       << "12"
                                       << "12" << 0;
        QTest::newRow("archer count 0")
                << QByteArray("archerCountField") << "0" << QString() << "1" << 2;
        QTest::newRow("archer count 1000")
                << QByteArray("archerCountField") << "1000" << QString() << "999" << 1000;
    }

    void numberFieldsPassEveryTextToTheCore()
    {
        QFETCH(QByteArray, field);
        QFETCH(QString, typed);
        QFETCH(QString, cellWhileTyped);
        QFETCH(QString, shownAfterLeaving);
        QFETCH(int, rowsAfterLeaving);
        Started started("");
        showActive(started);
        Sheet &sheet = *started.sheet;
        auto *box = started.child<QAbstractSpinBox>(field.constData());
        QVERIFY(box);
        box->setFocus();
        box->selectAll();
        if (typed.isEmpty())
            QTest::keyClick(box, Qt::Key_Backspace);
        else
            QTest::keyClicks(box, typed);
        QCOMPARE(box->text(), typed);
        const int col = field == "hitsField" ? TableCol::Hits : TableCol::Tens;
        if (!cellWhileTyped.isNull())
            QCOMPARE(sheet.scoreTable.cell(col, 1), cellWhileTyped.toLatin1());

        started.child<QLineEdit>("bibField")->setFocus();
        QTRY_VERIFY(!box->hasFocus());
        QCOMPARE(box->text(), shownAfterLeaving);
        if (rowsAfterLeaving)
            QCOMPARE(sheet.scoreTable.rowCount(), rowsAfterLeaving);
        else if (!shownAfterLeaving.isEmpty() && shownAfterLeaving != "-")
            QCOMPARE(sheet.scoreTable.cell(col, 1), shownAfterLeaving.toLatin1());
    }

    void arrowKeysStepTheCoreValueWithinTheBounds()
    {
        Started started("");
        showActive(started);
        auto *box = started.child<QAbstractSpinBox>("hitsField");
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Up);
        QCOMPARE(started.sheet->hitsField.text(), QByteArray("144"));
        QTest::keyClick(box, Qt::Key_Down);
        QCOMPARE(started.sheet->hitsField.text(), QByteArray("143"));
        QCOMPARE(box->text(), QStringLiteral("143"));
        QCOMPARE(started.sheet->scoreTable.cell(TableCol::Hits, 1), QByteArray("143"));
    }

    // A click on a row whose Hits is no number selects that archer (no box): the highlight,
    // the panel and the end cursor follow it, so the cell can be repaired.
    void clickOnARowWhoseHitsIsNoNumberSelectsIt()
    {
        Started started("");
        showActive(started);
        ScriptedDialogs dialogs; // a box would fail the test
        started.form->setDialogs(&dialogs);
        Sheet &sheet = *started.sheet;
        sheet.scoreTable.setCell(TableCol::Hits, 3, "abc");
        sheet.scoreTable.setCell(TableCol::end(1, 1), 3, "9");
        sheet.scoreTable.setRow(2);
        auto *view = started.child<QTableView>("scoreTable");
        const QRect clicked = view->visualRect(view->model()->index(2, 1));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, clicked.center());
        QVERIFY(dialogs.asked().isEmpty());
        QCOMPARE(sheet.scoreTable.row(), 3);
        QCOMPARE(sheet.hitsField.text(), QByteArray("abc"));
        QCOMPARE(sheet.endGrid.col(), 2); // the first empty end
        QTRY_COMPARE(view->selectionModel()->selectedRows().size(), 1);
        QTRY_COMPARE(view->selectionModel()->selectedRows().first().row(), 2);
        QCOMPARE(view->currentIndex().row(), 2);
    }

    // The rule above a running total is the same dark line in the current end cell as in
    // any other.
    void runningTotalRuleIsDarkInTheCurrentCell()
    {
        Started started("RADIO3=0\r\n"); // cumulative totals
        showActive(started);
        Sheet &sheet = *started.sheet;
        auto *endGrid = started.child<EndGridWidget>("endGrid");
        sheet.endGrid.setCurrentCell(2, 1);
        endGrid->update();
        const QImage image = endGrid->grab().toImage();
        const auto rule = [&](int col, int row) {
            const QRect cell = endGrid->cellRect(col, row);
            return image.pixelColor(cell.left() + 10, cell.top() + 15);
        };
        QVERIFY2(qGray(rule(2, 1).rgb()) < 100, qPrintable(rule(2, 1).name()));
        QCOMPARE(rule(2, 1), rule(3, 1));
    }
};

QTEST_MAIN(TestMainWindowPanel)
#include "test_mainwindow_panel.moc"
