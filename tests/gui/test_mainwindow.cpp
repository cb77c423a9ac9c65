/*
 * Builds the main window through Started from a settings text and checks what the operator sees
 * against the Sheet core behind it. Each test reads widgets by object name and reads or writes the
 * core's scoreTable directly, so a widget change can be checked in the core and a core change on
 * screen. View rows start at 0 while scoreTable rows start at 1: view row 4 is core row 5. Names
 * are stored in the core as CP932 bytes and shown decoded. Tests whose input raises a prompt give
 * the window ScriptedDialogs answers before acting.
 */
#include "startedwindow.h"

#include "endgridwidget.h"

#include "../core/scripteddialogs.h"

#include "platform/locations.h"
#include "settings/iniprofile.h"
#include "settings/startupsettings.h"
#include "sheet/sheet.h"
#include "text/cp932.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <memory>

using namespace velquon;

class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives the settings bytes, the expected score table size, the entry panel's top and
    // whether the file list shows; no file and garbage settings (bad bytes, a non-numeric value)
    // both end up in the 569 x 153 layout.
    void screenModes_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QSize>("table");
        QTest::addColumn<int>("panelTop");
        QTest::addColumn<bool>("fileList");
        QTest::newRow("no file") << QByteArray() << QSize(569, 153) << 152 << false;
        QTest::newRow("640 x 480") << QByteArray("RADIO1=0\r\n") << QSize(569, 153) << 152 << false;
        QTest::newRow("800 x 600") << QByteArray("RADIO1=1\r\n") << QSize(689, 257) << 256 << true;
        QTest::newRow("1024 x 768") << QByteArray("RADIO1=2\r\n") << QSize(689, 425) << 424 << true;
        QTest::newRow("designed layout")
                << QByteArray("RADIO1=5\r\n") << QSize(569, 153) << 152 << true;
        QTest::newRow("garbage") << QByteArray("\x01\xff=\x80\r\nRADIO1=x\r\n") << QSize(569, 153)
                                 << 152 << false;
    }

    void screenModes()
    {
        QFETCH(QByteArray, settings);
        QFETCH(QSize, table);
        QFETCH(int, panelTop);
        QFETCH(bool, fileList);
        Started started(settings);
        started.form->show();
        QCOMPARE(started.child<QTableView>("scoreTable")->size(), table);
        // The panel's x stays -8 while its top is the table height minus one: 153 gives 152, 257
        // gives 256, 425 gives 424.
        QCOMPARE(started.child<QWidget>("entryPanel")->pos(), QPoint(-8, panelTop));
        QCOMPARE(started.child<QListWidget>("fileList")->isVisible(), fileList);
        QCOMPARE(started.form->windowTitle(), QStringLiteral("Velquon"));
    }

    void headersAndMenuFromSettings()
    {
        // The settings values show up in captions: the 4 in the summary header, 90 in column 4's
        // header and the distance A ranking item, 30 in column 34's header.
        Started started("f2=4\r\na=90\r\nb=70\r\nc=50\r\nd=30\r\n");
        auto *summary = started.child<QTableView>("teamSummary");
        QCOMPARE(summary->model()->headerData(0, Qt::Horizontal).toString(),
                 QStringLiteral("上位4名計"));
        auto *table = started.child<QTableView>("scoreTable");
        QCOMPARE(table->model()->headerData(4, Qt::Horizontal).toString(), QStringLiteral("90計"));
        QCOMPARE(table->model()->headerData(34, Qt::Horizontal).toString(), QStringLiteral("30-6"));
        QCOMPARE(started.form->action("actionRankByDistanceA")->text(),
                 QStringLiteral("個人90点数順"));
        QCOMPARE(started.child<QLabel>("positionText")->text(), QStringLiteral("選択位置　:　1"));
    }

    // Top-level menu captions and the File menu's items are compared in order, so inserting or
    // moving an item changes the expected list.
    void menuStructure()
    {
        Started started("");
        QStringList menus;
        for (QAction *menu : started.form->menuBar()->actions())
            menus << menu->text();
        QCOMPARE(menus,
                 QStringList({QStringLiteral("ファイル"),
                              QStringLiteral("集計"),
                              QStringLiteral("グラフ"),
                              QStringLiteral("設定"),
                              QStringLiteral("表操作"),
                              QStringLiteral("その他")}));
        QStringList file;
        for (QAction *item : started.form->menuBar()->actions().first()->menu()->actions())
            file << item->text();
        QCOMPARE(file,
                 QStringList({QStringLiteral("新規作成"),
                              QStringLiteral("点数シートを開く"),
                              QStringLiteral("点数シートの保存"),
                              QStringLiteral("HTMLファイルの作成"),
                              QStringLiteral("印刷"),
                              QStringLiteral("印刷プレビュー"),
                              QStringLiteral("PDFファイルに出力"),
                              QStringLiteral("ゼッケンと氏名を各ページに印刷"),
                              QStringLiteral("記録用紙の印刷…"),
                              QStringLiteral("未入力一覧"),
                              QStringLiteral("スキャナーで選手を選ぶ"),
                              QStringLiteral("参加者の読み込み…"),
                              QStringLiteral("結果の書き出し…"),
                              QStringLiteral("大会を共有…"),
                              QStringLiteral("共有大会に接続…"),
                              QStringLiteral("共有を終了"),
                              QStringLiteral("終了")}));
        // These actions must be enabled on a fresh sheet, before anything is loaded or typed.
        for (const char *name : {"actionNewSheet",
                                 "actionSaveSheet",
                                 "actionOpenSheet",
                                 "actionTeamTotals",
                                 "actionRankByScore",
                                 "actionRankByScoreWithRanks",
                                 "actionInsertArcher",
                                 "actionDeleteArcher",
                                 "actionInsertTeam",
                                 "actionExit",
                                 "actionAbout"})
            QVERIFY2(started.form->action(name)->isEnabled(), name);
    }

    void viewFollowsTheCurrentRowBothWays()
    {
        Started started("");
        started.form->show();
        auto *view = started.child<QTableView>("scoreTable");
        Sheet &sheet = *started.sheet;
        // Core row 5 gets a CP932 name so that picking it in the view can be seen to load it into
        // the panel.
        sheet.scoreTable.setCell(1, 5, cp932(QStringLiteral("山田")));
        // The core moves: the view follows.
        sheet.scoreTable.setRow(5);
        QCOMPARE(view->currentIndex().row(), 4);
        QCOMPARE(started.child<QLabel>("positionText")->text(), QStringLiteral("選択位置　:　5"));
        // The operator picks a row: it goes through the core's selection and loads the archer.
        view->setCurrentIndex(view->model()->index(2, 0));
        // View row 2 is core row 3, which holds no name, so the panel's name field is emptied.
        QCOMPARE(sheet.scoreTable.row(), 3);
        QCOMPARE(sheet.nameField.text(), QByteArray());
        view->setCurrentIndex(view->model()->index(4, 0));
        // Going back to view row 4 (core row 5) loads the name both into the core's field and,
        // decoded, into the line edit.
        QCOMPARE(sheet.nameField.text(), cp932(QStringLiteral("山田")));
        QCOMPARE(started.child<QLineEdit>("nameField")->text(), QStringLiteral("山田"));
    }

    void scoreButtonsFillTheTable()
    {
        Started started("RADIO2=1\r\n");
        started.form->show();
        Sheet &sheet = *started.sheet;
        sheet.scoreTable.setRow(2);
        type(started.child<QLineEdit>("nameField"), QStringLiteral("佐藤"));
        started.child<QToolButton>("scoreButton50")->click(); // 50 into A-1, cursor to A-2
        started.child<QToolButton>("scoreButton40")->click(); // 40 into A-2
        // Column 11 and 12 hold the two arrows; column 4 (distance A subtotal) and column 3
        // (total) both come to 50 + 40 = 90, and column 1 keeps the typed name.
        QTRY_COMPARE(sheet.scoreTable.cell(12, 2), QByteArray("40"));
        QCOMPARE(sheet.scoreTable.cell(11, 2), QByteArray("50"));
        QCOMPARE(sheet.scoreTable.cell(4, 2), QByteArray("90"));
        QCOMPARE(sheet.scoreTable.cell(3, 2), QByteArray("90"));
        QCOMPARE(sheet.scoreTable.cell(1, 2), cp932(QStringLiteral("佐藤")));
        QCOMPARE(started.child<QLineEdit>("totalField")->text(), QStringLiteral("90"));
        auto *table = started.child<QTableView>("scoreTable");
        // View index (1, 3) is core row 2, column 3, the total.
        QTRY_COMPARE(table->model()->index(1, 3).data().toString(), QStringLiteral("90"));
    }

    void popupMenuEntersTheScoreUnderTheMouse()
    {
        Started started("RADIO2=0\r\n");
        started.form->show();
        Sheet &sheet = *started.sheet;
        auto *endGrid = started.child<EndGridWidget>("endGrid");
        // Over end 3 of distance B: the cell is picked by 36 x 28 steps, grid lines not counted.
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(3 * 36 + 5, 2 * 28 + 5), QPoint());
        // The zero timer is queued before the event is sent, so if the popup waits in its own
        // event loop it is closed at once instead of waiting for a person.
        QTimer::singleShot(0, endGrid->popupMenu(), &QMenu::close);
        QApplication::sendEvent(endGrid, &event);
        // The point (113, 61) gives 113 / 36 = 3 and 61 / 28 = 2, so column 3, row 2 are selected
        // in the end grid.
        QCOMPARE(sheet.endGrid.col(), 3);
        QCOMPARE(sheet.endGrid.row(), 2);
        QStringList captions;
        for (QAction *item : endGrid->popupMenu()->actions())
            captions << item->text();
        QCOMPARE(captions.last(), QStringLiteral("60"));
        // The sixth item is a submenu of 50 to 59 and the last item is 60 alone, so index 2 of the
        // submenu is 52.
        QCOMPARE(captions.at(5), QStringLiteral("50～59"));
        endGrid->popupMenu()->actions().at(5)->menu()->actions().at(2)->trigger(); // 52
        QTRY_COMPARE(sheet.scoreTable.cell(TableCol::end(2, 3), 1), QByteArray("52"));
        // 52 is the only arrow of distance B on row 1, so its subtotal is 52 as well.
        QCOMPARE(sheet.scoreTable.cell(TableCol::subtotal(2), 1), QByteArray("52"));
    }

    void fieldsRefuseCommasAndCharactersTheSheetCannotHold()
    {
        Started started("");
        started.form->show();
        ScriptedDialogs dialogs;
        dialogs.answer(DialogButton::Ok);
        started.form->setDialogs(&dialogs);
        Sheet &sheet = *started.sheet;
        auto *name = started.child<QLineEdit>("nameField");
        // The comma gets nothing of this text kept: field and cell stay empty.
        type(name, QStringLiteral("山田,"));
        QCOMPARE(name->text(), QString());
        QCOMPARE(sheet.scoreTable.cell(1, 1), QByteArray());
        type(name, QStringLiteral("木"));
        // The emoji has no CP932 form, so it is refused and the field keeps 木.
        type(name, QStringLiteral("😀"));
        QCOMPARE(name->text(), QStringLiteral("木"));
        QCOMPARE(sheet.scoreTable.cell(1, 1), cp932(QStringLiteral("木")));
        // Across both refusals exactly one prompt is raised, and it is answered with Ok.
        QCOMPARE(dialogs.asked().size(), 1);
        QVERIFY(dialogs.allAnswered());
    }

    void rankingMenuReordersTheTable_data()
    {
        QTest::addColumn<QByteArray>("item");
        QTest::addColumn<QString>("names");
        // With the three rows below: score orders by total 600, 550, 500; bib compares as text, so
        // "10" comes before "2" and "3"; distance A orders by subtotals 300, 200, 100.
        QTest::newRow("score") << QByteArray("actionRankByScore") << QStringLiteral("B,C,A");
        QTest::newRow("score with ranks")
                << QByteArray("actionRankByScoreWithRanks") << QStringLiteral("B,C,A");
        QTest::newRow("affiliation")
                << QByteArray("actionRankByAffiliation") << QStringLiteral("C,B,A");
        QTest::newRow("bib") << QByteArray("actionRankByBib") << QStringLiteral("C,A,B");
        QTest::newRow("name") << QByteArray("actionRankByName") << QStringLiteral("A,B,C");
        QTest::newRow("distance A")
                << QByteArray("actionRankByDistanceA") << QStringLiteral("A,B,C");
    }

    void rankingMenuReordersTheTable()
    {
        QFETCH(QByteArray, item);
        QFETCH(QString, names);
        Started started("archerCountField=3\r\n");
        Sheet &sheet = *started.sheet;
        // The archer count is set in the core as well, so the ranking covers exactly the three
        // rows written.
        sheet.archerCountField.setValue(3);
        // bib, name, affiliation, total, A subtotal
        const char *rows[][5] = {{"2", "A", "X", "500", "300"},
                                 {"3", "B", "X", "600", "200"},
                                 {"10", "C", "Y", "550", "100"}};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 5; ++c)
                sheet.scoreTable.setCell(c, r + 1, rows[r][c]);
        started.form->action(item.constData())->trigger();
        QStringList order;
        for (int r = 1; r <= 3; ++r)
            order << QString::fromLatin1(sheet.scoreTable.cell(1, r));
        QCOMPARE(order.join(QLatin1Char(',')), names);
        // After a ranking the current row goes back to 1 and the panel shows the first archer's
        // name.
        QCOMPARE(sheet.scoreTable.row(), 1);
        QCOMPARE(started.child<QLineEdit>("nameField")->text(), order.first());
    }

    void headerClickSortsOnlyWhereClickSortingIsOn_data()
    {
        QTest::addColumn<bool>("clickSorting");
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("totals");
        // The total column starts as 1, 20, 100, 3; sorted by value it is 1, 3, 20, 100, where
        // sorting as text would give 1, 100, 20, 3.
        QTest::newRow("off, as the sheet has it")
                << false << int(Qt::LeftButton) << QStringLiteral("1,20,100,3");
        QTest::newRow("left sorts ascending")
                << true << int(Qt::LeftButton) << QStringLiteral("1,3,20,100");
        QTest::newRow("right sorts descending")
                << true << int(Qt::RightButton) << QStringLiteral("100,20,3,1");
    }

    void headerClickSortsOnlyWhereClickSortingIsOn()
    {
        QFETCH(bool, clickSorting);
        QFETCH(int, button);
        QFETCH(QString, totals);
        Started started("");
        started.form->show();
        Sheet &sheet = *started.sheet;
        // The window is made active and waited for before the header gets its press and release as
        // mouse events.
        QApplication::setActiveWindow(started.form.get());
        QVERIFY(QTest::qWaitForWindowActive(started.form.get()));
        // Rows 2 and 3, so the panel copy of the selected row 1 does not touch them.
        sheet.archerCountField.setValue(4);
        sheet.scoreTable.setCell(3, 2, "20");
        sheet.scoreTable.setCell(3, 3, "100");
        sheet.scoreTable.setCell(3, 4, "3");
        // Row 1 is the selected row, so its total is set both in the cell and in the panel field,
        // which is copied back into the row.
        sheet.scoreTable.setCell(3, 1, "1");
        sheet.totalField.setText("1");
        sheet.scoreTable.clickSorting = clickSorting;
        QHeaderView *header = started.child<QTableView>("scoreTable")->horizontalHeader();
        // The click lands 5 px inside the total column's header, halfway down.
        const QPoint totalHeader(header->sectionViewportPosition(3) + 5, header->height() / 2);
        QTest::mousePress(header->viewport(), Qt::MouseButton(button), {}, totalHeader);
        QTest::mouseRelease(header->viewport(), Qt::MouseButton(button), {}, totalHeader);
        QStringList order;
        for (int r = 1; r <= 4; ++r)
            order << QString::fromLatin1(sheet.scoreTable.cell(3, r));
        QCOMPARE(order.join(QLatin1Char(',')), totals);
    }

    void teamTotalsShowInTheSummaryGrid()
    {
        Started started("f2=1\r\n");
        Sheet &sheet = *started.sheet;
        // Three archers: X has totals 500 and 600, Y has 550.
        sheet.archerCountField.setValue(3);
        const char *rows[][2] = {{"X", "500"}, {"X", "600"}, {"Y", "550"}};
        for (int r = 0; r < 3; ++r) {
            sheet.scoreTable.setCell(2, r + 1, rows[r][0]);
            sheet.scoreTable.setCell(3, r + 1, rows[r][1]);
        }
        started.form->action("actionTeamTotals")->trigger();
        auto *summary = started.child<QTableView>("teamSummary");
        // Polled until there is one summary row per affiliation, X and Y.
        QTRY_COMPARE(summary->model()->rowCount(), 2);
        QCOMPARE(summary->model()->headerData(0, Qt::Vertical).toString(), QStringLiteral("X"));
        // With one archer counted per team, X's first column is its best total, 600, and its
        // second is 500 + 600 = 1100.
        QCOMPARE(summary->model()->index(0, 0).data().toString(), QStringLiteral("600"));
        QCOMPARE(summary->model()->index(0, 1).data().toString(), QStringLiteral("1100"));
        QCOMPARE(summary->model()->index(0, 2).data().toString(), QStringLiteral("550"));
        QCOMPARE(summary->model()->headerData(1, Qt::Vertical).toString(), QStringLiteral("Y"));
    }
};

QTEST_MAIN(TestMainWindow)
#include "test_mainwindow.moc"
