/*
 * Tests the graph command of velquon-cli: small score sheets are written as CSV in the fixture's
 * folder, the tool is run on them, and the series CSV, exit code, error text or PNG it leaves are
 * checked. archer and sheet build input rows and seriesRow builds expected output rows. The last
 * two tests build the chart in-process from teamLines through LaidOutChart to inspect its legend
 * and plot area. Successful runs exit 0, refused data exits 1 with a Japanese message and bad
 * arguments exit 2 with the usage text; in neither failure case is an output file created.
 */
#include "cli_fixture.h"

#include "offscreenapp.h"
#include "teamchart.h"
#include "teamlegend.h"
#include "text/cp932.h"

#include <QByteArrayList>
#include <QChart>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QImage>
#include <QProcess>

#include <stdexcept>

using namespace velquon;

namespace {

// Eleven columns, so end scores start at field 11, the first field after them; archer writes end e
// into field 11 + e.
const QByteArray kHeader = "bib,name,aff,Total,A,B,C,D,Hits,10s,Xs";

// An archer row of the sheet format with the given first end scores.
QByteArray archer(const QByteArray &affiliation, const QByteArrayList &ends)
{
    // 38 fields: the 11 header columns, 24 end scores and three more. Unset fields stay empty, and
    // an empty end counts as 0 in the expected rows below.
    QByteArrayList fields(38);
    fields[0] = "1";
    fields[2] = affiliation;
    for (int e = 0; e < ends.size(); ++e)
        fields[11 + e] = ends[e];
    return fields.join(',');
}

QByteArray sheet(const QByteArrayList &archers)
{
    // Rows are joined with CRLF and the sheet ends with one, the same line end the expected series
    // rows use.
    return kHeader + "\r\n" + archers.join("\r\n") + "\r\n";
}

// A series row: the team and 24 values, the given first ones then `rest` repeated.
QByteArray seriesRow(const QByteArray &team, const QByteArrayList &first, const QByteArray &rest)
{
    QByteArrayList fields{team};
    fields += first;
    // Pads to 25 fields, the team name plus 24 values, repeating `rest` after the given ones.
    while (fields.size() < 25)
        fields << rest;
    return fields.join(',') + "\r\n";
}

class GraphCli : public velquon::test::Cli
{
};

// Lines of `teams` teams with 24 points each, line 1's points labelled with the end numbers.
GraphLines teamLines(const QList<QByteArray> &names)
{
    GraphLines lines;
    for (int t = 0; t < names.size(); ++t) {
        lines[t].title = names[t];
        for (int e = 1; e <= GraphEndCount; ++e)
            lines[t].points.append(
                    {double(30 + t + e), t == 0 ? QByteArray::number(e) : QByteArray()});
    }
    return lines;
}

// The chart laid out at the window's size, as the window and the picture show it.
struct LaidOutChart
{
    QGraphicsScene scene;
    QChart *chart;

    // addItem hands the chart released from buildTeamChart's unique_ptr to the scene, so the scene
    // deletes it when the LaidOutChart goes.
    explicit LaidOutChart(const GraphLines &lines)
        : chart(buildTeamChart(lines, true).release())
    {
        scene.addItem(chart);
        chart->setGeometry(QRectF(QPointF(0, 0), TeamChartSize));
        // Layout changes arrive as posted events and activating the layout can post more, so
        // several rounds of delivering and activating let the geometry settle before the tests
        // read it.
        for (int pass = 0; pass < 3; ++pass) {
            QCoreApplication::sendPostedEvents();
            chart->layout()->activate();
        }
    }

    const TeamLegend &legend() const
    {
        // Searches the chart's direct children for the legend; throwing turns a missing legend
        // into a test failure rather than a bad reference.
        for (QGraphicsItem *item : chart->childItems()) {
            if (const auto *legend = dynamic_cast<const TeamLegend *>(item))
                return *legend;
        }
        throw std::logic_error("no legend");
    }
};

} // namespace

TEST_F(GraphCli, WritesTheSeriesRowsOfEachKind)
{
    // Affiliation A has three archers and b one; the archer with no affiliation is left out of
    // every series. For A the end totals are 50+52+54=156 and 60+48+54=162, the averages 52 and
    // 54, and the cumulative 156 then 318, which stays since later ends add 0.
    write(path("in.csv"),
          sheet({archer("b", {"10", "20"}),
                 archer("A", {"50", "60"}),
                 archer("A", {"52", "48"}),
                 archer("A", {"54", "54"}),
                 archer("", {"60", "60"})}));
    struct Case
    {
        QStringList arguments;
        QByteArray rows;
    };
    // best-cumulative --top 2 sums, at each end, the two highest running totals: after end 1 they
    // are 50, 52, 54, so 52+54=106; after end 2 they are 110, 100, 108, so 110+108=218. Without
    // --top all three archers of A count, matching cumulative.
    const Case cases[] = {
            {{"end-total"},
             seriesRow("A", {"156", "162"}, "0") + seriesRow("b", {"10", "20"}, "0")},
            {{"end-average"},
             seriesRow("A", {"52", "54"}, "0") + seriesRow("b", {"10", "20"}, "0")},
            {{"cumulative"}, seriesRow("A", {"156"}, "318") + seriesRow("b", {"10"}, "30")},
            {{"best-cumulative", "--top", "2"},
             seriesRow("A", {"106"}, "218") + seriesRow("b", {"10"}, "30")},
            {{"best-cumulative"}, seriesRow("A", {"156"}, "318") + seriesRow("b", {"10"}, "30")},
    };
    for (const Case &c : cases) {
        // The kind follows the command and any options come after the two paths; out.csv is
        // overwritten by each case.
        QStringList arguments{"graph", c.arguments.first(), path("in.csv"), path("out.csv")};
        arguments += c.arguments.mid(1);
        EXPECT_EQ(run(arguments), 0) << qPrintable(err);
        EXPECT_EQ(read(path("out.csv")), c.rows) << qPrintable(c.arguments.join(' '));
    }
}

TEST_F(GraphCli, RefusalsAndFailuresExitWithOneAndWriteNothing)
{
    // Sixteen teams of one and one team of sixteen are both refused, while fifteen teams pass in
    // the picture test; none.csv holds only an archer without an affiliation, so there is no team
    // at all.
    QByteArrayList sixteenTeams, sixteenMembers;
    for (int i = 0; i < 16; ++i) {
        sixteenTeams << archer("T" + QByteArray::number(i), {"50"});
        sixteenMembers << archer("A", {"50"});
    }
    write(path("teams.csv"), sheet(sixteenTeams));
    write(path("members.csv"), sheet(sixteenMembers));
    write(path("none.csv"), sheet({archer("", {"50"})}));
    write(path("text.csv"), sheet({archer("A", {"50", "x"})}));
    struct Case
    {
        QString in;
        QString message;
    };
    const Case cases[] = {
            {path("teams.csv"), QStringLiteral("チームが多すぎます\n")},
            {path("members.csv"), QStringLiteral("チームに人が多すぎます\n")},
            {path("none.csv"), QStringLiteral("チームがありません\n")},
            {path("text.csv"), QStringLiteral("'x' は整数ではありません\n")},
            {path("missing.csv"),
             QStringLiteral("ファイル %1 は開けません\n").arg(path("missing.csv"))},
    };
    for (const Case &c : cases) {
        // Each refusal is checked for both the CSV and the PNG output and must leave neither file
        // behind.
        for (const QString &out : {path("out.csv"), path("out.png")}) {
            EXPECT_EQ(run({"graph", "best-cumulative", c.in, out}), 1) << qPrintable(c.in);
            EXPECT_EQ(err, c.message);
            EXPECT_FALSE(QFile::exists(out));
        }
    }
}

TEST_F(GraphCli, UsageErrorsExitWithTwo)
{
    write(path("in.csv"), sheet({archer("A", {"50"})}));
    const QString in = path("in.csv"), outFile = path("out.csv");
    // No arguments, a missing output path, a missing kind, an unknown kind, an extra argument, and
    // --top at 16 or not a number.
    const QStringList cases[] = {
            {"graph"},
            {"graph", "end-total", in},
            {"graph", in, outFile},
            {"graph", "total", in, outFile},
            {"graph", "end-total", in, outFile, "extra"},
            {"graph", "best-cumulative", in, outFile, "--top", "16"},
            {"graph", "best-cumulative", in, outFile, "--top", "x"},
    };
    for (const QStringList &arguments : cases) {
        EXPECT_EQ(run(arguments), 2) << qPrintable(arguments.join(' '));
        EXPECT_TRUE(err.contains("usage: velquon-cli graph")) << qPrintable(err);
        EXPECT_FALSE(QFile::exists(outFile));
    }
}

TEST_F(GraphCli, DrawsThePictureWithoutADisplay)
{
    QByteArrayList archers;
    for (int t = 0; t < 15; ++t)
        archers << archer("T" + QByteArray::number(t), {QByteArray::number(30 + t)});
    write(path("in.csv"), sheet(archers));
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // With every display variable removed the tool must draw without a display; the upper-case
    // .PNG suffix must still produce a PNG.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    process.setProcessEnvironment(environment);
    process.start(VELQUON_CLI, {"graph", "end-total", path("in.csv"), path("out.PNG")});
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().constData();

    const QImage image(path("out.PNG"), "PNG");
    ASSERT_FALSE(image.isNull());
    EXPECT_GE(image.width(), 614);
    EXPECT_GE(image.height(), 432);
    // Line 1 is red, line 15 aqua.
    bool red = false, aqua = false;
    // Looks for exact colours anywhere in the picture; one pure pixel of each line is enough.
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            red = red || pixel == qRgb(255, 0, 0);
            aqua = aqua || pixel == qRgb(0, 255, 255);
        }
    }
    EXPECT_TRUE(red);
    EXPECT_TRUE(aqua);
}

// Team names are shown as they are, never read as markup, and cut to their legend column
// however long they are.
TEST_F(GraphCli, TheLegendShowsNamesAsPlainTextCutToTheirColumn)
{
    ensureOffscreenApplication();
    const QByteArray markup = "<b>b</b><img src=\"/dev/zero\">";
    // The second name is 1 << 20 = 1,048,576 characters; the legend must cut it to fewer than 300
    // ending in an ellipsis.
    const LaidOutChart shown(teamLines({markup, QByteArray(1 << 20, 'n')}));
    const QStringList texts = legendTexts(*shown.chart);
    ASSERT_EQ(texts.size(), 2);
    EXPECT_EQ(texts[0], QString::fromLatin1(markup));
    EXPECT_TRUE(texts[1].startsWith(QStringLiteral("nnnn"))) << qPrintable(texts[1]);
    EXPECT_TRUE(texts[1].endsWith(QChar(0x2026)));
    EXPECT_LT(texts[1].size(), 300);
}

// Fifteen long names go below the plot in a few rows, leaving the bottom axis the whole
// width for its 24 labels.
TEST_F(GraphCli, FifteenLongNamesLeaveEveryEndLabelRoom)
{
    ensureOffscreenApplication();
    QList<QByteArray> names;
    for (int t = 0; t < GraphLineCount; ++t) {
        QString name;
        // Twenty characters from a run of 40 code points starting at 0x30A2, shifted by 7 per team
        // so the names differ; cp932 turns each into the bytes a sheet would hold.
        for (int c = 0; c < 20; ++c)
            name += QChar(0x30A2 + (t * 7 + c) % 40);
        names << cp932(name);
    }
    const LaidOutChart shown(teamLines(names));
    const LegendLayout &legend = shown.legend().layout();
    const qreal legendTop = shown.legend().pos().y();
    ASSERT_EQ(legend.entries.size(), GraphLineCount);
    // Ceiling division: 15 entries in 4 columns need (15 + 3) / 4 = 4 rows, which must not exceed
    // LegendMaxRows.
    EXPECT_LE((GraphLineCount + legend.columns - 1) / legend.columns, LegendMaxRows);
    const QRectF plot = shown.chart->plotArea();
    for (const LegendEntry &entry : legend.entries) {
        EXPECT_LE(entry.textBox.right(), TeamChartSize.width());
        EXPECT_GE(entry.textBox.width(), 100) << "room for a part of the name one can read";
        // The marker's top is relative to the legend, so the legend's y is added to compare it
        // with the plot's bottom in chart coordinates.
        EXPECT_GE(legendTop + entry.marker.top(), plot.bottom());
    }
    QFont font(QStringLiteral("IPAPMincho"));
    font.setPixelSize(12);
    const qreal widestLabel = QFontMetricsF(font).horizontalAdvance(QStringLiteral("24"));
    // Each end's share of the plot width must exceed the width of the widest label, "24" at 12
    // pixels, by 30 percent, leaving space between neighbouring labels.
    EXPECT_GT(plot.width() / GraphEndCount, widestLabel * 1.3) << plot.width();
}
