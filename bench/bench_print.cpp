#include "../tests/core/recordingcanvas.h"
#include "cliverb.h"
#include "files/sheetloader.h"
#include "grid/sheetlimits.h"
#include "offscreenapp.h"
#include "pdfoutput.h"
#include "publish/gridprinter.h"
#include "sheet/layout.h"
#include "sheet999.h"
#include "windowfont.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace velquon;
using namespace velquon::bench;

namespace {

// A4 at 300 dpi from a 96 dpi screen, as the batch tool prints.
constexpr DeviceMetrics kA4{300, 300, 96, 96, 2480, 3508};

// Laying out and drawing every sheet of the 999-archer score table onto a recording canvas.
void BM_PrintScoreTable(benchmark::State &state)
{
    SortGrid grid = sheet999Grid();
    setScoreTableSizes(grid);
    GridPrinter printer;
    printer.targetGrid = &grid;
    for (auto _ : state) {
        RecordingCanvas canvas(kA4);
        printer.print(canvas);
        benchmark::DoNotOptimize(canvas.sheets.data());
    }
    state.counters["sheets"] = printer.pageCount();
}
BENCHMARK(BM_PrintScoreTable)->Unit(benchmark::kMillisecond);

// Floor: one pass reading every cell of the table, as the printer does.
void BM_PrintFloorReadCells(benchmark::State &state)
{
    const SortGrid grid = sheet999Grid();
    for (auto _ : state) {
        qsizetype bytes = 0;
        for (int r = 0; r < grid.rowCount(); ++r)
            for (int c = 0; c < grid.colCount(); ++c)
                bytes += grid.cellView(c, r).size();
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_PrintFloorReadCells)->Unit(benchmark::kMillisecond);

} // namespace

namespace {

// The batch tool's print verb on the 999-archer sheet: read, lay out, draw, write the PDF.
void BM_CliPrintPdf(benchmark::State &state)
{
    runVerbOnSheet999(state, QStringLiteral("print"), QStringLiteral("sheet999.pdf"));
}
BENCHMARK(BM_CliPrintPdf)->Unit(benchmark::kMillisecond);

// Floor: reading the sheet file and writing a file of the same size.
void BM_CliPrintFloorCopy(benchmark::State &state)
{
    QTemporaryDir dir;
    const QByteArray bytes = sheet999Bytes();
    for (auto _ : state) {
        QFile out(dir.filePath(QStringLiteral("copy")));
        out.open(QIODevice::WriteOnly);
        out.write(bytes);
    }
}
BENCHMARK(BM_CliPrintFloorCopy)->Unit(benchmark::kMillisecond);

} // namespace

namespace {

// The widest sheet print takes: 1000 lines of 1024 fields, every field one character, as
// the score table's columns. `text` is every cell's text (none: the table's rules alone).
SortGrid widestSheet(const QByteArray &text)
{
    SortGrid grid(MaxSheetFields, MaxSheetLines, 0, 1);
    const QList<QByteArray> line(MaxSheetFields, text);
    for (int row = 0; row < grid.rowCount(); ++row)
        grid.setRowTexts(row, line);
    setScoreTableSizes(grid);
    return grid;
}

// Drawing that sheet into a PDF as the batch tool's print verb does (about 900 sheets of
// paper, a million cells).
void printWidestSheet(benchmark::State &state, const QByteArray &text)
{
    ensureOffscreenApplication();
    SortGrid grid = widestSheet(text);
    GridPrinter printer;
    printer.targetGrid = &grid;
    qsizetype bytes = 0;
    for (auto _ : state)
        bytes = printToPdf(printer, kPdfScreenDpi, windowFont(), pdfPageLayout(), kPdfDpi).size();
    state.counters["sheets"] = printer.pageCount();
    state.counters["pdfBytes"] = double(bytes);
}

void BM_PrintWidestSheetPdf(benchmark::State &state)
{
    printWidestSheet(state, "x");
}
BENCHMARK(BM_PrintWidestSheetPdf)->Unit(benchmark::kMillisecond);

// Floor: the same sheets with every cell empty, the PDF engine drawing the rules alone.
void BM_PrintWidestSheetRulesFloor(benchmark::State &state)
{
    printWidestSheet(state, QByteArray());
}
BENCHMARK(BM_PrintWidestSheetRulesFloor)->Unit(benchmark::kMillisecond);

} // namespace
