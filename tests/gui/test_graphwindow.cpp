/*
 * Checks the graph window's fixed layout, the team lines it draws from the sheet, and the refusal
 * of too many teams. setTeams fills the sheet. runGraph queues a zero-delay callback and then
 * triggers a graph command, and the callback runs once the window is modal. The callback calls
 * look to copy what the chart shows into a Shown. The same graphWindow child serves every graph,
 * so the marks choice made for one graph is still set for the next.
 */
#include "graphwindow.h"
#include "startedwindow.h"
#include "teamlegend.h"

#include <QAction>
#include <QBarCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QLineSeries>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <functional>

using namespace velquon;

namespace {

// What the graph window showed while it was open.
struct Shown
{
    QStringList legend; // names of the visible legend entries, in order
    int lineCount = 0;  // team lines (outlines not counted)
    QStringList ends;   // the bottom axis labels
    // Point labels of the last team line that look saw.
    bool marksShown = false;
    // Colour of the chart's first series, whatever its name.
    QColor firstColour;
};

} // namespace

class TestGraphWindow : public QObject
{
    Q_OBJECT

private:
    // Teams "T01" … with one archer each, the team's number as every end score.
    static void setTeams(Sheet &sheet, int teams)
    {
        // The archer count is set to match the rows filled below.
        sheet.archerCountField.setValue(teams);
        for (int t = 1; t <= teams; ++t) {
            // Team 9 is named T09 and team 15 is named T15, one team per row.
            sheet.scoreTable.setCell(
                    TableCol::Affiliation, t, "T" + QByteArray::number(t).rightJustified(2, '0'));
            // Every one of the GraphEndCount ends holds the team number, so team 15 sums to 15 ×
            // GraphEndCount.
            for (int e = 0; e < GraphEndCount; ++e)
                sheet.scoreTable.setCell(TableCol::end(1, 1) + e, t, QByteArray::number(t));
        }
    }

    static Shown look(GraphWindow &window)
    {
        Shown shown;
        QChart *chart = window.chartView()->chart();
        shown.legend = legendTexts(*chart);
        for (QAbstractSeries *series : chart->series()) {
            // Every series is taken to be a line series; those named outline are left out of the
            // count.
            auto *line = static_cast<QLineSeries *>(series);
            if (line->objectName() != QLatin1String("outline")) {
                ++shown.lineCount;
                shown.marksShown = line->pointLabelsVisible();
            }
        }
        // constFirst needs at least one series in the chart.
        shown.firstColour = static_cast<QLineSeries *>(chart->series().constFirst())->color();
        // Null when the bottom axis is not a category axis, which leaves ends empty.
        auto *ends = qobject_cast<QBarCategoryAxis *>(chart->axes(Qt::Horizontal).constFirst());
        shown.ends = ends ? ends->categories() : QStringList();
        return shown;
    }

    // Runs a graph menu command; `user` acts on the graph window once it is shown.
    static void runGraph(Started &started, const char *action, const std::function<void()> &user)
    {
        auto *window = started.child<GraphWindow>("graphWindow");
        // Queued before trigger because the command shows the window modally; the zero-delay
        // callback then runs inside that window's loop, and a failing QCOMPARE only leaves the
        // callback.
        QTimer::singleShot(0, window, [=] {
            QCOMPARE(QApplication::activeModalWidget(), window);
            user();
        });
        QAction *item = started.form->action(action);
        QVERIFY(item->isEnabled());
        item->trigger();
    }

private slots:
    void windowLayout()
    {
        Started started{QByteArray()};
        auto *window = started.child<GraphWindow>("graphWindow");
        QVERIFY(window);
        QCOMPARE(window->windowTitle(), QString());
        // Equal minimum and maximum sizes and no maximize button keep the window at 614 by 432.
        QCOMPARE(window->size(), QSize(614, 432));
        QCOMPARE(window->minimumSize(), window->maximumSize());
        QVERIFY(!(window->windowFlags() & Qt::WindowMaximizeButtonHint));
        QCOMPARE(window->chartView()->geometry(), QRect(0, 0, 609, 385));
        auto *ok = window->findChild<QPushButton *>(QStringLiteral("okButton"));
        QCOMPARE(ok->text(), QStringLiteral("OK"));
        QCOMPARE(ok->geometry(), QRect(40, 392, 121, 33));
        auto *marks = window->findChild<QCheckBox *>(QStringLiteral("marksBox"));
        QCOMPARE(marks->text(), QStringLiteral("マークをつける"));
        QVERIFY(marks->isChecked());
        QCOMPARE(marks->pos(), QPoint(224, 400));
        QVERIFY(marks->width() >= marks->sizeHint().width());
        // With no teams entered, all four graph commands are still enabled.
        for (const char *name : {"actionEndTotalGraph",
                                 "actionEndAverageGraph",
                                 "actionCumulativeGraph",
                                 "actionBestCumulativeGraph"})
            QVERIFY2(started.form->action(name)->isEnabled(), name);
    }

    void showsOneLinePerTeamAndKeepsTheMarksChoice()
    {
        Started started{QByteArray()};
        setTeams(*started.sheet, 15);
        auto *window = started.child<GraphWindow>("graphWindow");
        auto *marks = window->findChild<QCheckBox *>(QStringLiteral("marksBox"));
        Shown shown;
        runGraph(started, "actionCumulativeGraph", [&] {
            shown = look(*window);
            // Unticking redraws at once, so the next look finds no point labels.
            marks->click();
            QVERIFY(!look(*window).marksShown);
            window->findChild<QPushButton *>(QStringLiteral("okButton"))->click();
        });
        QVERIFY(!window->isVisible());
        QCOMPARE(shown.lineCount, 15);
        QCOMPARE(shown.legend.size(), 15);
        QCOMPARE(shown.legend.first(), QStringLiteral("T01"));
        QCOMPARE(shown.legend.last(), QStringLiteral("T15"));
        QCOMPARE(shown.ends.size(), GraphEndCount);
        QCOMPARE(shown.ends.first(), QStringLiteral("1"));
        QCOMPARE(shown.ends.last(), QStringLiteral("24"));
        QVERIFY(shown.marksShown);
        // The first team line is pure red.
        QCOMPARE(shown.firstColour, QColor(255, 0, 0));
        // Closed with OK: the titles go back to " ".
        QCOMPARE(window->lines[0].title, QByteArray(" "));
        // lines[14] is T15: 15 per end over GraphEndCount ends.
        QCOMPARE(window->lines[14].points.last().value, 15.0 * GraphEndCount);

        // Marks switched off stay off for the next graph; the close box leaves the titles.
        setTeams(*started.sheet, 2);
        runGraph(started, "actionEndAverageGraph", [&] {
            shown = look(*window);
            window->close();
        });
        QVERIFY(!window->isVisible());
        QVERIFY(!shown.marksShown);
        QCOMPARE(shown.legend, (QStringList{QStringLiteral("T01"), QStringLiteral("T02")}));
        // Closing with the close box keeps the team title that OK would reset.
        QCOMPARE(window->lines[1].title, QByteArray("T02"));
    }

    void refusalsShowTheirMessageAndNoWindow()
    {
        Started started{QByteArray()};
        ScriptedDialogs dialogs;
        started.form->setDialogs(&dialogs);
        // Sixteen teams, one more than the fifteen drawn above, are refused with a single box with
        // no caption, and the window stays hidden.
        setTeams(*started.sheet, 16);
        dialogs.answer(DialogButton::Ok);
        started.form->action("actionEndTotalGraph")->trigger();
        QCOMPARE(dialogs.asked().size(), 1);
        QCOMPARE(dialogs.asked()[0].caption, QString());
        QCOMPARE(dialogs.asked()[0].text, QStringLiteral("チームが多すぎます"));
        QVERIFY(!started.child<GraphWindow>("graphWindow")->isVisible());
    }
};

QTEST_MAIN(TestGraphWindow)
#include "test_graphwindow.moc"
