/*
 * Runs the ranking actions on a started main window with scripted dialogs. It checks the sheet's
 * name and rank columns, the tie tooltips and backgrounds in the score table's model, and the
 * status bar's rule line. The first test covers a full cycle: rank with a tie-break rule, settle a
 * tie in the shoot-off dialog, save, start a new sheet, then reopen and rank again. This shows the
 * shoot-off travelling through the sidecar file. The second test covers the default rule and the
 * tie-place setting.
 */
#include "startedwindow.h"

#include "files/sheetsidecar.h"
#include "gridmodel.h"
#include "windowtexts.h"

#include <QAction>
#include <QDialog>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QtTest>

using namespace velquon;

namespace {

// Totals all 600: by 10s then Xs, b and d tie for first; c and a follow.
const QByteArray kSheet = "bib,name\r\n"
                          "1,a,,600,,,,,72,20,5\r\n"
                          "2,b,,600,,,,,71,22,4\r\n"
                          "3,c,,600,,,,,70,21,8\r\n"
                          "4,d,,600,,,,,70,22,4\r\n";

// Joins one column of every archer row with '|'. Row 0 is skipped because it holds the file's
// header line; kSheet gives a|b|c|d before ranking.
QByteArray names(const Sheet &sheet, int col = TableCol::Name)
{
    QByteArrayList cells;
    for (int row = 1; row < sheet.scoreTable.rowCount(); ++row)
        cells << sheet.scoreTable.cell(col, row);
    return cells.join('|');
}

// Model rows start at the first archer, so model row 0 is sheet row 1; column 1 carries the tie
// tooltip.
QString tip(const QAbstractItemModel *model, int row)
{
    return model->index(row, 1).data(Qt::ToolTipRole).toString();
}

} // namespace

class TestRankTies : public QObject
{
    Q_OBJECT

private:
    void open(Started &started, ScriptedDialogs &dialogs)
    {
        // Scripts a No for the question asked before opening and the path for the open dialog, in
        // that order, then opens through the menu.
        dialogs.answer(DialogButton::No).file(started.folder + QStringLiteral("/t.csv"));
        started.form->action("actionOpenSheet")->trigger();
    }

private slots:
    void tiesAreMarkedAndAShootOffSurvivesSaveAndOpen()
    {
        Started started("TieBreak=1\r\nTiePlaces=\r\n", {{QStringLiteral("t.csv"), kSheet}});
        ScriptedDialogs dialogs;
        started.form->setDialogs(&dialogs);
        Sheet &sheet = *started.sheet;
        open(started, dialogs);
        started.form->action("actionRankByScoreWithRanks")->trigger();
        // b and d both have 22 and 4 in the last two columns, c has 21 and a has 20. So b and d
        // share place 1 and the next archer is third: 1|1|3|4.
        QCOMPARE(names(sheet), QByteArray("b|d|c|a"));
        QCOMPARE(names(sheet, TableCol::Remark1), QByteArray("1|1|3|4"));

        auto *table = started.child<QTableView>("scoreTable");
        QAbstractItemModel *model = table->model();
        QTRY_COMPARE(model->rowCount(), 4);
        // The check marks (no ends entered) come first in the tooltip.
        QVERIFY(tip(model, 0).endsWith(QStringLiteral("\n同順位 2 名（1 位）")));
        QVERIFY(tip(model, 1).endsWith(QStringLiteral("\n同順位 2 名（1 位）")));
        QVERIFY(!tip(model, 2).contains(QStringLiteral("同順位")));
        QCOMPARE(started.form->statusBar()->currentMessage(),
                 QStringLiteral("順位の規則：合計→10（X含む）→X"));

        // d won the shoot-off: b, listed first, moved down one place in the dialog.
        sheet.scoreTable.setRow(2);
        QAction *shootOff = started.form->action("actionShootOff");
        QVERIFY(shootOff->isEnabled());
        // Runs inside the shoot-off dialog's modal loop; moving b down and pressing OK orders the
        // pair d, b.
        QTimer::singleShot(0, this, [] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            QCOMPARE(dialog->objectName(), QStringLiteral("shootOffDialog"));
            dialog->findChild<QPushButton *>(QStringLiteral("shootOffDownButton"))->click();
            dialog->findChild<QPushButton *>(QStringLiteral("okButton"))->click();
        });
        shootOff->trigger();
        QCOMPARE(names(sheet), QByteArray("d|b|c|a"));
        QCOMPARE(names(sheet, TableCol::Remark1), QByteArray("1|2|3|4"));
        // QTRY_ keeps processing events until the model's tooltip drops the tie after the reorder.
        QTRY_VERIFY(!tip(model, 0).contains(QStringLiteral("同順位")));

        dialogs.file(started.folder + QStringLiteral("/t.csv"));
        started.form->action("actionSaveSheet")->trigger();
        // Saving writes a sidecar beside the sheet. The shoot-off must survive there, because the
        // new sheet below clears it from memory.
        QVERIFY(QFile::exists(sidecarPath(started.folder + QStringLiteral("/t.csv"))));
        // No answers the question asked before the sheet is cleared.
        dialogs.answer(DialogButton::No);
        started.form->action("actionNewSheet")->trigger();
        QVERIFY(sheet.shootOffs.empty());
        QVERIFY(!started.form->statusBar()->currentMessage().contains(QStringLiteral("合計→")));

        open(started, dialogs);
        // The shoot-off came back from the sidecar, so ranking again keeps d ahead of b instead of
        // tying them.
        QCOMPARE(sheet.shootOffs.size(), size_t(1));
        started.form->action("actionRankByScoreWithRanks")->trigger();
        QCOMPARE(names(sheet), QByteArray("d|b|c|a"));
        QCOMPARE(names(sheet, TableCol::Remark1), QByteArray("1|2|3|4"));
        // Every scripted answer and file was used by the steps above.
        QVERIFY(dialogs.allAnswered());
    }

    // The club rule ranks without a status line; a named place marks only ties across it.
    void theDefaultRuleSaysNothingAndPlacesNarrowTheMarks()
    {
        Started started("TiePlaces=4\r\n",
                        {{QStringLiteral("t.csv"),
                          "h\r\n1,a,,0,,,,,144,3,3\r\n2,b,,0,,,,,144,2,2\r\n3,c,,0,,,,,144,2,2\r\n"
                          "4,d,,0,,,,,144,1,1\r\n5,e,,0,,,,,144,1,1\r\n"}});
        ScriptedDialogs dialogs;
        started.form->setDialogs(&dialogs);
        open(started, dialogs);
        started.form->action("actionRankByScore")->trigger();
        auto *model = started.child<QTableView>("scoreTable")->model();
        QTRY_COMPARE(model->rowCount(), 5);
        // Without TieBreak the status bar stays hidden, unlike the rule line in the first test.
        QVERIFY(started.form->statusBar()->isHidden());
        QVERIFY(!tip(model, 1).contains(QStringLiteral("同順位")));
        // b and c tie inside places 2 to 3 and stay unmarked. d and e tie across place 4, the
        // named place, and get the tooltip and the tie background.
        QCOMPARE(tip(model, 3), QStringLiteral("同順位 2 名（4 位）"));
        QCOMPARE(model->index(3, 1).data(Qt::BackgroundRole).value<QColor>(),
                 texts::kTieBackground);

        // Ranking by name clears the tie marks and disables the shoot-off action.
        started.form->action("actionRankByName")->trigger();
        QVERIFY(!tip(model, 3).contains(QStringLiteral("同順位")));
        QVERIFY(!started.form->action("actionShootOff")->isEnabled());
    }
};

QTEST_MAIN(TestRankTies)
#include "test_rankties.moc"
