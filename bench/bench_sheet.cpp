#include "fullsheet.h"

#include "sheet/archerchecks.h"

#include <benchmark/benchmark.h>

using namespace velquon;
using velquon::bench::fullSheet;

namespace {

// One press of a score button: the entry, then the end grid's drawing that stores it.
void BM_ScorePress(benchmark::State &state)
{
    auto sheet = fullSheet(1);
    int value = 0;
    for (auto _ : state) {
        sheet->enterScore(value);
        sheet->endGridDrawn();
        value = (value + 1) % 61;
    }
}
BENCHMARK(BM_ScorePress);

// A press in mode 2: stored, then the next archer is selected, loaded and drawn.
void BM_ScorePressWithAdvance(benchmark::State &state)
{
    auto sheet = fullSheet(2);
    int value = 0;
    for (auto _ : state) {
        if (sheet->scoreTable.row() == 999)
            sheet->scoreTable.setRow(1);
        sheet->enterScore(value);
        while (sheet->endGridDirty())
            sheet->endGridDrawn();
        value = (value + 1) % 61;
    }
}
BENCHMARK(BM_ScorePressWithAdvance);

// A score typed in mode 3: two digits and Enter, the entry and its drawing.
void BM_TypedScore(benchmark::State &state)
{
    auto sheet = fullSheet(3);
    int value = 0;
    for (auto _ : state) {
        if (sheet->scoreTable.row() == 999)
            sheet->scoreTable.setRow(1);
        sheet->typeDigit(value / 10);
        sheet->typeDigit(value % 10);
        sheet->enterScore(*sheet->takeTypedScore());
        while (sheet->endGridDirty())
            sheet->endGridDrawn();
        value = (value + 1) % 61;
    }
}
BENCHMARK(BM_TypedScore);

// The live checks of every archer of the sheet: what the table asks when all its rows
// are shown after a load or a sort (a view asks only for its visible rows).
void BM_CheckAllArchers999(benchmark::State &state)
{
    auto sheet = fullSheet(3);
    for (auto _ : state) {
        int problems = 0;
        for (int row = 1; row < sheet->scoreTable.rowCount(); ++row)
            problems += checkArcher(sheet->scoreTable, row, 144).size();
        benchmark::DoNotOptimize(problems);
    }
}
BENCHMARK(BM_CheckAllArchers999)->Unit(benchmark::kMicrosecond);

// The bib jump to the last archer: a scan of every bib, then the selection.
void BM_BibJumpToLast999(benchmark::State &state)
{
    auto sheet = fullSheet(3);
    const QByteArray last = sheet->scoreTable.cell(TableCol::Bib, 999);
    const QByteArray first = sheet->scoreTable.cell(TableCol::Bib, 1);
    bool toLast = true;
    for (auto _ : state) {
        benchmark::DoNotOptimize(sheet->selectArcherByBib(toLast ? last : first));
        toLast = !toLast;
    }
}
BENCHMARK(BM_BibJumpToLast999);

} // namespace
