#include "sheet999.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace velquon;
using namespace velquon::bench;

namespace {

// Opening and saving a full sheet. The budget is for the program's own work, measured
// in a RAM folder; the disk variant adds the sync of the atomic save.
void loadSave999(benchmark::State &state, const QString &folder)
{
    QTemporaryDir dir(folder + QStringLiteral("/velquon-bench-XXXXXX"));
    const QString in = dir.filePath(QStringLiteral("in.csv"));
    const QString out = dir.filePath(QStringLiteral("out.csv"));
    QFile file(in);
    file.open(QIODevice::WriteOnly);
    file.write(sheet999Bytes());
    file.close();
    SortGrid grid(38, 2, 0, 1);
    for (auto _ : state) {
        grid.LoadFromFile(in, ',');
        grid.SaveToFile(out, ',');
    }
}
void BM_LoadSave999(benchmark::State &state)
{
    const QString ram = QStringLiteral("/dev/shm");
    loadSave999(state, QFileInfo(ram).isWritable() ? ram : QDir::tempPath());
}
BENCHMARK(BM_LoadSave999)->Unit(benchmark::kMicrosecond);

void BM_LoadSave999OnDisk(benchmark::State &state)
{
    loadSave999(state, QDir::tempPath());
}
BENCHMARK(BM_LoadSave999OnDisk)->Unit(benchmark::kMicrosecond);

// The individual ranking's four sorts: Xs, 10s, Hits, Total, all Numeric descending.
void BM_FourNumericSorts999(benchmark::State &state)
{
    const SortGrid loaded = sheet999Grid();
    SortOptions options;
    options.Style = SortStyle::Numeric;
    options.Direction = SortDirection::Descending;
    for (auto _ : state) {
        state.PauseTiming();
        SortGrid grid = loaded;
        state.ResumeTiming();
        for (int col : {ColXs, ColTens, ColHits, ColTotal})
            grid.SortByColumn(col, options);
        benchmark::DoNotOptimize(grid.cell(0, 1));
    }
}
BENCHMARK(BM_FourNumericSorts999)->Unit(benchmark::kMicrosecond);

} // namespace
