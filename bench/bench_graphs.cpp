#include "fullsheet.h"
#include "graphs/teamgraphs.h"
#include "graphwindow.h"
#include "offscreenapp.h"
#include "teamchart.h"
#include "text/numbers.h"

#include <QTimer>

#include <benchmark/benchmark.h>

using namespace velquon;
using velquon::bench::fullSheet;
using velquon::bench::NoDialogs;

namespace {

// The largest sheet a graph accepts: 999 archers, 15 teams of 15 (the most a team may
// have), the other archers without an affiliation.
std::unique_ptr<Sheet> graphSheet()
{
    auto sheet = fullSheet(1, GraphLineCount);
    for (int row = GraphLineCount * GraphLineCount + 1; row <= 999; ++row)
        sheet->scoreTable.setCell(TableCol::Affiliation, row, {});
    return sheet;
}

// The series table of one graph kind, the core work of its menu command.
void BM_GraphSeries(benchmark::State &state, GraphKind kind)
{
    auto sheet = graphSheet();
    const GraphGrids grids = graphGrids(*sheet);
    for (auto _ : state) {
        if (graphSeries(kind, sheet->scoreTable, 999, 6, grids) != GraphOutcome::Ready)
            state.SkipWithError("graph refused");
    }
    if (sheet->graphSeries.rowCount() != GraphLineCount + 1)
        state.SkipWithError("expected 15 teams");
}
BENCHMARK_CAPTURE(BM_GraphSeries, endTotal, GraphKind::EndTotal)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_GraphSeries, endAverage, GraphKind::EndAverage)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_GraphSeries, cumulative, GraphKind::Cumulative)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_GraphSeries, bestCumulative, GraphKind::BestCumulative)
        ->Unit(benchmark::kMicrosecond);

// Floor for the figures above and for team totals: one pass converting and summing every
// end cell of the sheet, read in place.
void BM_SumAllEnds999Floor(benchmark::State &state)
{
    auto sheet = graphSheet();
    const SortGrid &table = sheet->scoreTable;
    for (auto _ : state) {
        qint64 sum = 0;
        for (int row = 1; row <= 999; ++row) {
            for (int e = 0; e < GraphEndCount; ++e) {
                const QByteArrayView cell = table.cellView(TableCol::end(1, 1) + e, row);
                sum += strToInt(QByteArray::fromRawData(cell.data(), cell.size()));
            }
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_SumAllEnds999Floor)->Unit(benchmark::kMicrosecond);

} // namespace

namespace {

// From the menu command to the graph window painted: the series, the chart built, the
// window shown and drawn once, then closed with OK.
void BM_GraphWindowShown(benchmark::State &state)
{
    ensureOffscreenApplication();
    auto sheet = graphSheet();
    GraphWindow window;
    NoDialogs dialogs;
    for (auto _ : state) {
        QTimer::singleShot(0, &window, [&] {
            window.repaint();
            window.accept();
        });
        cumulativeGraph(*sheet, window, dialogs);
    }
}
BENCHMARK(BM_GraphWindowShown)->Unit(benchmark::kMillisecond);

// The batch tool's picture of 15 lines: the chart drawn off-screen and encoded as PNG.
void BM_GraphPicture(benchmark::State &state)
{
    ensureOffscreenApplication();
    auto sheet = graphSheet();
    const GraphGrids grids = graphGrids(*sheet);
    graphSeries(GraphKind::EndAverage, sheet->scoreTable, 999, 6, grids);
    GraphLines lines;
    fillGraphLines(lines, sheet->graphSeries, GraphLineCount);
    for (auto _ : state)
        benchmark::DoNotOptimize(teamChartPng(lines, true));
}
BENCHMARK(BM_GraphPicture)->Unit(benchmark::kMillisecond);

} // namespace
