#include "fullsheet.h"
#include "sharestation.h"
#include "testpgserver.h"

#include "offscreenapp.h"
#include "share/sharesession.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

using namespace velquon;
using velquon::bench::fullSheet;

namespace {

// A press on a shared station: the entry, the drawing that stores it, and the collect that
// queues it (the station's poll on the window's thread; the batch goes to its own thread).
// Its floor is BM_ScorePress: the goal is within 2x.
void BM_ScorePressShared(benchmark::State &state)
{
    auto sheet = fullSheet(1);
    ShareSession session(*sheet, QStringLiteral("bench"));
    session.share();
    int value = 0;
    for (auto _ : state) {
        sheet->enterScore(value);
        sheet->endGridDrawn();
        session.collect();
        // What the database's answer does on the window's thread.
        const std::vector<ShareChange> batch = session.nextBatch(500);
        session.acknowledge(std::vector<ShareOutcome>(batch.size()));
        value = (value + 1) % 61;
    }
}
BENCHMARK(BM_ScorePressShared);

// Eight stations on one tournament of 999 archers over loopback: one station enters an end,
// and the time until each of the seven others shows it is recorded. Reports p50 and p99 in
// milliseconds (goals: 100 and 500).
void BM_ShareEntryVisible8Stations(benchmark::State &state)
{
    ensureOffscreenApplication();
    if (const QString why = test::TestPgServer::missingReason(); !why.isEmpty()) {
        state.SkipWithError(why.toStdString().c_str());
        return;
    }
    test::TestPgServer server(test::TestPgServer::Durability::Safe);
    if (!server.start()) {
        state.SkipWithError(server.error().toStdString().c_str());
        return;
    }
    constexpr int Stations = 8;
    std::vector<std::unique_ptr<Sheet>> sheets;
    std::vector<std::unique_ptr<ShareStation>> stations;
    const QString name = QStringLiteral("遅延");
    try {
        for (int s = 0; s < Stations; ++s) {
            sheets.push_back(fullSheet(1));
            stations.push_back(std::make_unique<ShareStation>(*sheets[s], server.address(), name));
            if (s == 0)
                stations[s]->shareSheet();
            else
                stations[s]->joinTournament();
        }
    } catch (const ShareError &error) {
        state.SkipWithError(error.message().toStdString().c_str());
        return;
    }
    for (auto &station : stations)
        station->settle(10000);

    std::vector<double> latencies;
    int entry = 0;
    for (auto _ : state) {
        const int writer = entry % Stations;
        const int row = 1 + entry % 999;
        const int col = TableCol::end(1 + entry / 999 % 4, 1 + entry / 3996 % 6);
        const QByteArray value = QByteArray::number(100 + entry);
        ++entry;
        const auto start = std::chrono::steady_clock::now();
        sheets[writer]->scoreTable.setCell(col, row, value);
        std::vector<bool> seen(Stations, false);
        seen[writer] = true;
        int left = Stations - 1;
        QDeadlineTimer deadline(5000);
        while (left > 0 && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            for (int s = 0; s < Stations; ++s) {
                if (!seen[s] && sheets[s]->scoreTable.cellView(col, row) == value) {
                    seen[s] = true;
                    --left;
                    latencies.push_back(std::chrono::duration<double, std::milli>(
                                                std::chrono::steady_clock::now() - start)
                                                .count());
                }
            }
        }
        if (left > 0) {
            state.SkipWithError("an entry did not reach every station within 5 s");
            return;
        }
    }
    std::sort(latencies.begin(), latencies.end());
    const auto at = [&](double q) { return latencies[size_t(q * (latencies.size() - 1))]; };
    state.counters["p50_ms"] = at(0.5);
    state.counters["p99_ms"] = at(0.99);
}
BENCHMARK(BM_ShareEntryVisible8Stations)->Iterations(200)->Unit(benchmark::kMillisecond);

} // namespace
