#include "io/atomicwrite.h"
#include "sheet999.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <vector>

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
        grid.loadFromFile(in, ',');
        grid.saveToFile(out, ',');
    }
}
// A RAM folder where there is one.
QString ramFolder()
{
    const QString ram = QStringLiteral("/dev/shm");
    return QFileInfo(ram).isWritable() ? ram : QDir::tempPath();
}

void BM_LoadSave999(benchmark::State &state)
{
    loadSave999(state, ramFolder());
}
BENCHMARK(BM_LoadSave999)->Unit(benchmark::kMicrosecond);

void BM_LoadSave999OnDisk(benchmark::State &state)
{
    loadSave999(state, QDir::tempPath());
}
BENCHMARK(BM_LoadSave999OnDisk)->Unit(benchmark::kMicrosecond);

// Floors of load, save, Open and the file list switch: the sheet's bytes read whole and
// written whole with plain QFile, in the same RAM folder as BM_LoadSave999.
void BM_SheetFileReadFloor(benchmark::State &state)
{
    QTemporaryDir dir(ramFolder() + QStringLiteral("/velquon-bench-XXXXXX"));
    const QString in = dir.filePath(QStringLiteral("in.csv"));
    QFile file(in);
    file.open(QIODevice::WriteOnly);
    file.write(sheet999Bytes());
    file.close();
    for (auto _ : state) {
        QFile read(in);
        read.open(QIODevice::ReadOnly);
        benchmark::DoNotOptimize(read.readAll());
    }
}
BENCHMARK(BM_SheetFileReadFloor)->Unit(benchmark::kMicrosecond);

void BM_SheetFileWriteFloor(benchmark::State &state)
{
    QTemporaryDir dir(ramFolder() + QStringLiteral("/velquon-bench-XXXXXX"));
    const QString out = dir.filePath(QStringLiteral("out.csv"));
    const QByteArray bytes = sheet999Bytes();
    for (auto _ : state) {
        QFile write(out);
        write.open(QIODevice::WriteOnly);
        write.write(bytes);
    }
}
BENCHMARK(BM_SheetFileWriteFloor)->Unit(benchmark::kMicrosecond);

// The save's atomic replace alone (temporary file, sync, rename) of the same bytes: what
// a save costs beyond the floor without the grid's part.
void BM_SheetFileAtomicWrite(benchmark::State &state)
{
    QTemporaryDir dir(ramFolder() + QStringLiteral("/velquon-bench-XXXXXX"));
    const QString out = dir.filePath(QStringLiteral("out.csv"));
    const QByteArray bytes = sheet999Bytes();
    for (auto _ : state)
        writeFileAtomically(out, bytes);
}
BENCHMARK(BM_SheetFileAtomicWrite)->Unit(benchmark::kMicrosecond);

// The individual ranking's four sorts: Xs, 10s, Hits, Total, all Numeric descending.
void BM_FourNumericSorts999(benchmark::State &state)
{
    const SortGrid loaded = sheet999Grid();
    SortOptions options;
    options.style = SortStyle::Numeric;
    options.direction = SortDirection::Descending;
    for (auto _ : state) {
        state.PauseTiming();
        SortGrid grid = loaded;
        state.ResumeTiming();
        for (int col : {ColXs, ColTens, ColHits, ColTotal})
            grid.sortByColumn(col, options);
        benchmark::DoNotOptimize(grid.cell(0, 1));
    }
}
BENCHMARK(BM_FourNumericSorts999)->Unit(benchmark::kMicrosecond);

// Floor of a sort and of a ranking: std::stable_sort of the 999 archers' Totals as
// integers, highest first.
void BM_StableSortTotals999Floor(benchmark::State &state)
{
    const SortGrid grid = sheet999Grid();
    std::vector<int> totals;
    for (int row = 1; row < grid.rowCount(); ++row)
        totals.push_back(grid.cell(ColTotal, row).toInt());
    for (auto _ : state) {
        std::vector<int> keys = totals;
        std::stable_sort(keys.begin(), keys.end(), std::greater<int>());
        benchmark::DoNotOptimize(keys.data());
    }
}
BENCHMARK(BM_StableSortTotals999Floor)->Unit(benchmark::kMicrosecond);

} // namespace
