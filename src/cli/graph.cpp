/*
 * Runs the graph verb. It checks the kind and the file names, loads the score table, and computes
 * the team series through a Sheet built from the same settings, as the window does. OUT's
 * extension then decides between a PNG drawn offscreen and a comma-separated table of the team
 * rows. A refused graph throws before anything is written.
 */
#include "graph.h"

#include "files/sheetloader.h"
#include "graphs/teamgraphs.h"
#include "io/atomicwrite.h"
#include "offscreenapp.h"
#include "sheet/sheet.h"
#include "sheetio.h"
#include "teamchart.h"
#include "text/failure.h"

#include <QCommandLineParser>

namespace velquon::cli {

namespace {

// In menu order.
constexpr Named<GraphKind> kKinds[] = {
        {"end-total", GraphKind::EndTotal},
        {"end-average", GraphKind::EndAverage},
        {"cumulative", GraphKind::Cumulative},
        {"best-cumulative", GraphKind::BestCumulative},
};

// The series table's team rows: name and the 24 values, in the sheet format.
void saveSeriesRows(const SortGrid &series, int teams, const QString &fileName)
{
    // There is one name column plus GraphEndCount value columns, and one row per team with no
    // header. Series row 0 is left out, so series row t lands in row t - 1.
    SortGrid rows(1 + GraphEndCount, teams, 0, 0);
    for (int t = 1; t <= teams; ++t) {
        // The bound is inclusive: columns 0 to GraphEndCount are the name followed by the values.
        for (int col = 0; col <= GraphEndCount; ++col)
            rows.setCell(col, t - 1, series.cell(col, t));
    }
    rows.saveToFile(fileName, ',');
}

} // namespace

QString Graph::synopsis() const
{
    return namesOf(kKinds) + QStringLiteral(" IN.csv OUT(.png|.csv) [--top N]");
}

int Graph::execute(const QStringList &arguments, QTextStream &, QTextStream &err) const
{
    QCommandLineParser parser;
    parser.addOption(topCountOption());
    // The first element is the program name, which QCommandLineParser skips. A parse error, such
    // as an unknown option or a missing value, is printed as a usage error.
    if (!parser.parse(QStringList{QStringLiteral("velquon-cli")} + arguments))
        return usageError(parser.errorText(), err);
    const QStringList positionals = parser.positionalArguments();
    if (positionals.size() != 3)
        return usageError(QStringLiteral("graph expects a kind and 2 file names"), err);
    // This runs after the count check, so the kind and both file names are all tested for being
    // empty.
    if (emptyPositional(positionals, err))
        return ExitUsage;
    const Named<GraphKind> *found = findNamed(kKinds, positionals.at(0));
    if (!found)
        return usageError(QStringLiteral("unknown graph kind '%1'").arg(positionals.at(0)), err);
    // readTopCount overwrites settings.TeamTopCount in place. The same settings then build the
    // Sheet, so --top reaches both graphSeries and the sheet's grids.
    ProgramSettings settings;
    if (!readTopCount(parser, &settings.TeamTopCount, err))
        return ExitUsage;

    const QString in = positionals.at(1);
    const QString out = positionals.at(2);
    return guarded(err, [&] {
        SortGrid table(TableCol::Count, 2, 0, 1);
        loadTable(table, in, err);
        // The window's own hidden grids, so the series come out as the menu command's.
        Sheet sheet(settings);
        const GraphOutcome outcome = graphSeries(found->value,
                                                 table,
                                                 table.rowCount() - 1,
                                                 settings.TeamTopCount,
                                                 graphGrids(sheet));
        // Any outcome other than Ready becomes a Failure carrying refusalText; guarded reports it
        // and returns ExitFailed, with no file written.
        if (outcome != GraphOutcome::Ready)
            throw Failure(refusalText(outcome));
        const int teams = sheet.graphSeries.rowCount() - 1;
        // The match ignores case: "out.PNG" draws the chart, while "out.csv" or a name without an
        // extension gets the series rows.
        if (!out.endsWith(QLatin1String(".png"), Qt::CaseInsensitive)) {
            saveSeriesRows(sheet.graphSeries, teams, out);
            return;
        }
        GraphLines lines;
        fillGraphLines(lines, sheet.graphSeries, teams);
        // The offscreen application is set up only on the PNG path, just before drawing; the CSV
        // path returns earlier without it.
        ensureOffscreenApplication();
        writeFileAtomically(out, teamChartPng(lines, true));
    });
}

} // namespace velquon::cli
