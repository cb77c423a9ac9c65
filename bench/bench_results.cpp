#include "fullsheet.h"
#include "platform/userdialogs.h"
#include "results/rankings.h"
#include "results/teams.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace velquon;
using velquon::bench::fullSheet;
using velquon::bench::NoDialogs;

namespace {

// One ranking command on the 999-archer sheet with archer 500 selected, followed by the
// end grid's drawing as in the window. The table is put back in its first order (untimed)
// before each run, so every run sorts the same rows.
void BM_Ranking(benchmark::State &state, RankingOrder order)
{
    auto sheet = fullSheet(1);
    SortGrid &table = sheet->scoreTable;
    std::vector<QList<QByteArray>> rows;
    for (int row = 1; row < table.rowCount(); ++row)
        rows.push_back(table.rowTexts(row));
    for (auto _ : state) {
        state.PauseTiming();
        for (int row = 1; row <= int(rows.size()); ++row)
            table.setRowTexts(row, rows[row - 1]);
        table.setRow(500);
        while (sheet->endGridDirty())
            sheet->endGridDrawn();
        state.ResumeTiming();

        rank(*sheet, order);
        while (sheet->endGridDirty())
            sheet->endGridDrawn();
    }
}
BENCHMARK_CAPTURE(BM_Ranking, rankByScore, RankingOrder::Score);
BENCHMARK_CAPTURE(BM_Ranking, rankByScoreWithRanks, RankingOrder::ScoreWithRanks);
BENCHMARK_CAPTURE(BM_Ranking, rankByAffiliation, RankingOrder::Affiliation);
BENCHMARK_CAPTURE(BM_Ranking, rankByBib, RankingOrder::Bib);
BENCHMARK_CAPTURE(BM_Ranking, rankByName, RankingOrder::Name);
BENCHMARK_CAPTURE(BM_Ranking, rankByDistanceA, RankingOrder::DistanceA);
BENCHMARK_CAPTURE(BM_Ranking, rankByDistanceB, RankingOrder::DistanceB);
BENCHMARK_CAPTURE(BM_Ranking, rankByDistanceC, RankingOrder::DistanceC);
BENCHMARK_CAPTURE(BM_Ranking, rankByDistanceD, RankingOrder::DistanceD);

// Team totals of 999 archers in 99 teams, the most the summary takes.
void BM_TeamTotals99Teams(benchmark::State &state)
{
    auto sheet = fullSheet(1, 99);
    NoDialogs dialogs;
    for (auto _ : state)
        teamTotals(*sheet, dialogs);
    if (sheet->teamSummary.rowCount() != 100)
        state.SkipWithError("expected 99 teams in the summary");
}
BENCHMARK(BM_TeamTotals99Teams);

} // namespace
