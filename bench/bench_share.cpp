// Shared entry, server side: stations writing end scores into one tournament of a throwaway
// PostgreSQL server on 127.0.0.1 that writes as a real one does (fsync on).
#include "sharedatabase.h"
#include "sheet999.h"
#include "testpgserver.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using namespace velquon;

namespace {

constexpr int Stations = 8;

// The server and the 999-archer sheet shared on it, made once for every benchmark here.
class SharedTournament
{
public:
    struct Cell
    {
        ArcherId archer;
        int col;
        QByteArray value;
    };

    static SharedTournament &instance()
    {
        static SharedTournament tournament;
        return tournament;
    }

    bool ready() const { return m_error.isEmpty(); }
    const QString &error() const { return m_error; }
    ShareAddress address() const { return m_server.address(); }
    QString name() const { return QStringLiteral("ベンチマーク"); }
    // Station s's cells: the 24 ends of every eighth archer. Only that station's thread
    // touches them; the threads of one run end before the next run's start.
    std::vector<Cell> &cellsOf(int station) { return m_cells[station]; }

private:
    SharedTournament()
        : m_server(test::TestPgServer::Durability::Safe)
        , m_cells(Stations)
    {
        if (const QString why = test::TestPgServer::missingReason(); !why.isEmpty()) {
            m_error = why;
            return;
        }
        if (!m_server.start()) {
            m_error = m_server.error();
            return;
        }
        try {
            const SortGrid table = bench::sheet999Grid();
            SharedSheet sheet;
            sheet.labels = {"A", "B", "C", "D"};
            for (int row = 1; row < table.rowCount(); ++row) {
                QList<QByteArray> cells = table.rowTexts(row);
                cells.resize(TableCol::Count);
                sheet.ids.push_back(newArcherId());
                sheet.rows.push_back(cells);
                for (int d = 1; d <= DistanceCount; ++d) {
                    for (int e = 1; e <= EndsPerDistance; ++e) {
                        const int col = TableCol::end(d, e);
                        m_cells[(row - 1) % Stations].push_back(
                                {sheet.ids.back(), col, cells[col]});
                    }
                }
            }
            ShareDatabase db(m_server.address());
            db.ensureSchema();
            db.upload(name(), sheet);
        } catch (const ShareError &error) {
            m_error = error.message();
        }
    }

    test::TestPgServer m_server;
    std::vector<std::vector<Cell>> m_cells;
    QString m_error;
};

// A station's connection, or null with the benchmark skipped.
std::unique_ptr<ShareDatabase> connect(benchmark::State &state, SharedTournament &tournament)
{
    if (!tournament.ready()) {
        state.SkipWithError(tournament.error().toStdString().c_str());
        return nullptr;
    }
    try {
        return std::make_unique<ShareDatabase>(tournament.address());
    } catch (const ShareError &error) {
        state.SkipWithError(error.message().toStdString().c_str());
        return nullptr;
    }
}

// Each of 8 stations (a thread, a connection of its own) writes end scores, `batch` Cell
// changes per write (1: each entry as it is typed; 10: a queue sent after a break), each
// under the conflict rule. entries_per_s: the changes all stations together had applied per
// second of wall time (goal: 1,000).
void BM_ShareWrite8Stations(benchmark::State &state)
{
    SharedTournament &tournament = SharedTournament::instance();
    const int batch = int(state.range(0));
    std::unique_ptr<ShareDatabase> db = connect(state, tournament);
    if (!db)
        return;
    const QString station = QStringLiteral("station %1").arg(state.thread_index());
    std::vector<SharedTournament::Cell> &cells = tournament.cellsOf(state.thread_index());
    std::size_t next = 0;
    std::vector<ShareChange> changes(batch);
    for (auto _ : state) {
        for (ShareChange &change : changes) {
            SharedTournament::Cell &cell = cells[next++ % cells.size()];
            change.archer = cell.archer;
            change.col = cell.col;
            change.oldValue = cell.value;
            change.newValue = QByteArray::number(cell.value.toInt() % 60 + 1);
            cell.value = change.newValue;
        }
        for (const ShareOutcome &outcome : db->write(tournament.name(), changes, station)) {
            if (outcome.kind != ShareOutcome::Kind::Applied) {
                state.SkipWithError("a change was not applied");
                return;
            }
        }
    }
    state.counters["entries_per_s"]
            = benchmark::Counter(double(state.iterations()) * batch, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ShareWrite8Stations)
        ->Arg(1)
        ->Arg(10)
        ->Threads(Stations)
        ->UseRealTime()
        ->Unit(benchmark::kMicrosecond);

// The floor: the same 8 connections each asking for the changes after the last one (an
// indexed read that finds none), a round trip with no write and no commit to the disk.
void BM_ShareReadFloor8Stations(benchmark::State &state)
{
    SharedTournament &tournament = SharedTournament::instance();
    std::unique_ptr<ShareDatabase> db = connect(state, tournament);
    if (!db)
        return;
    for (auto _ : state)
        benchmark::DoNotOptimize(db->changesSince(tournament.name(), INT64_MAX, 1));
    state.counters["reads_per_s"]
            = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ShareReadFloor8Stations)
        ->Threads(Stations)
        ->UseRealTime()
        ->Unit(benchmark::kMicrosecond);

} // namespace
