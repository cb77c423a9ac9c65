#include "fullsheet.h"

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

} // namespace
