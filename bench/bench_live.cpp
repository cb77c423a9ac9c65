#include "fullsheet.h"
#include "live/livepages.h"
#include "live/resultssnapshot.h"
#include "offscreenapp.h"
#include "results/rankings.h"
#include "resultsserver.h"
#include "sheet999.h"
#include "text/cp932.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThreadPool>
#include <QTimer>
#include <QWebSocket>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

using namespace velquon;
using namespace velquon::bench;

namespace {

ResultsSnapshot snapshot999(quint64 change)
{
    const SortGrid table = sheet999Grid();
    const SnapshotSource source{table,
                                table.rowCount() - 1,
                                {"30m", "50m", "70m", "90m"},
                                6,
                                QStringLiteral("Results")};
    return buildResultsSnapshot(source, change);
}

// A change of the 999-archer sheet as the server sees it: the table copied, ranked with
// shared ranks, its teams totalled and every text turned into UTF-8.
void BM_LiveSnapshot999(benchmark::State &state)
{
    const SortGrid table = sheet999Grid();
    const SnapshotSource source{table,
                                table.rowCount() - 1,
                                {"30m", "50m", "70m", "90m"},
                                6,
                                QStringLiteral("Results")};
    quint64 change = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(buildResultsSnapshot(source, ++change));
}
BENCHMARK(BM_LiveSnapshot999)->Unit(benchmark::kMicrosecond);

// The pages and the JSON every request of one change shares, rendered once.
void BM_LiveRender999(benchmark::State &state)
{
    const ResultsSnapshot snapshot = snapshot999(1);
    qint64 bytes = 0;
    for (auto _ : state) {
        const auto rendered = renderResults(snapshot);
        bytes = rendered->json.size() + rendered->individual.size() + rendered->teams.size()
                + rendered->screen.size();
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_LiveRender999)->Unit(benchmark::kMicrosecond);

// Floor: every cell of the table turned into UTF-8 and appended, the least any page of it
// takes.
void BM_Utf8Cells999Floor(benchmark::State &state)
{
    const SortGrid table = sheet999Grid();
    for (auto _ : state) {
        QByteArray out;
        for (int row = 0; row < table.rowCount(); ++row) {
            for (int col = 0; col < table.colCount(); ++col)
                out += fromCp932(table.cell(col, row)).toUtf8();
        }
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_Utf8Cells999Floor)->Unit(benchmark::kMicrosecond);

// Runs the event loop until done() holds or ten seconds pass.
template<typename Done>
bool waitUntil(Done done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 10000) {
        QEventLoop loop;
        QTimer::singleShot(1, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::WaitForMoreEvents);
    }
    return done();
}

double percentile(std::vector<double> values, double share)
{
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(share * double(values.size())))];
}

// A server on a free port of 127.0.0.1 with the 999-archer sheet's results; false, with the
// benchmark skipped, when it does not start.
bool startServer999(ResultsServer &server, benchmark::State &state)
{
    ensureOffscreenApplication();
    server.publish(snapshot999(1));
    if (server.start(QHostAddress::LocalHost, 0).isEmpty())
        return true;
    state.SkipWithError("the server did not start");
    return false;
}

// A change published on the 999-archer sheet until all 500 connected screens have its
// counter: rendering, the push and the clients' receipt, end to end, in real time. The
// counters give the median and the 99th percentile over the iterations.
void BM_LivePush500(benchmark::State &state)
{
    ResultsServer server;
    if (!startServer999(server, state))
        return;
    const int screens = int(state.range(0));
    std::vector<std::unique_ptr<QWebSocket>> clients;
    QString expected;
    int heard = 0;
    for (int i = 0; i < screens; ++i) {
        auto client = std::make_unique<QWebSocket>();
        QObject::connect(client.get(), &QWebSocket::textMessageReceived, [&](const QString &text) {
            if (text == expected)
                ++heard;
        });
        client->open(QUrl(server.url().replace(QStringLiteral("http:"), QStringLiteral("ws:"))
                          + QStringLiteral("live")));
        clients.push_back(std::move(client));
    }
    if (!waitUntil([&] { return server.screenCount() == screens; })) {
        state.SkipWithError("the screens did not connect");
        return;
    }
    const ResultsSnapshot base = snapshot999(1);
    std::vector<double> times;
    quint64 change = 1;
    for (auto _ : state) {
        ResultsSnapshot next = base;
        next.change = ++change;
        expected = QString::number(change);
        heard = 0;
        QElapsedTimer clock;
        clock.start();
        server.publish(std::move(next));
        if (!waitUntil([&] { return heard == screens; })) {
            state.SkipWithError("a change did not reach every screen");
            return;
        }
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        times.push_back(ms);
        state.SetIterationTime(ms / 1000);
    }
    state.counters["p50_ms"] = percentile(times, 0.5);
    state.counters["p99_ms"] = percentile(times, 0.99);
}
BENCHMARK(BM_LivePush500)
        ->Arg(500)
        ->UseManualTime()
        ->Iterations(100)
        ->Unit(benchmark::kMillisecond);

// A score press on the 999-archer sheet while the live results server runs, as the window
// runs it: the press and its drawing; the presses of 100 ms gathered into one change, whose
// table rows are copied on this thread once the last change is built; the change ranked,
// rendered, gzipped and served on the other threads meanwhile. Its floor is BM_ScorePress,
// the same press without the server.
void BM_ScorePressServing(benchmark::State &state)
{
    ensureOffscreenApplication();
    auto sheet = fullSheet(1);
    ResultsServer server;
    if (!server.start(QHostAddress::LocalHost, 0).isEmpty()) {
        state.SkipWithError("the server did not start");
        return;
    }
    QThreadPool builder;
    builder.setMaxThreadCount(1);
    std::atomic<bool> building = false;
    QElapsedTimer gathering; // since the first press the screens have not seen
    quint64 change = 0;
    int value = 0;
    for (auto _ : state) {
        sheet->enterScore(value);
        sheet->endGridDrawn();
        value = (value + 1) % 61;
        if (!gathering.isValid())
            gathering.start();
        if (gathering.elapsed() < 100 || building.exchange(true))
            continue;
        gathering.invalidate();
        auto table = std::make_shared<StringGrid>(sheet->scoreTable);
        table->onSelectCell = nullptr;
        table->onCellWritten = nullptr;
        table->onLayoutChanged = nullptr;
        table->onCurrentChanged = nullptr;
        SnapshotSource source{*table,
                              sheetArcherCount(*sheet),
                              sheet->settings.DistanceLabel,
                              sheet->settings.TeamTopCount,
                              QStringLiteral("Results")};
        builder.start([&server, &building, table, source, next = ++change] {
            server.publish(buildResultsSnapshot(source, next));
            building = false;
        });
    }
    builder.waitForDone();
    state.counters["changes"] = double(change);
}
BENCHMARK(BM_ScorePressServing);

// "/api/v1/results" of the 999-archer sheet under Debian's wrk: 2 threads, 200 connections,
// 5 seconds on loopback; with the argument 1 the requests accept gzip, as every browser's do.
// Requests per second and the 99th percentile latency are counters.
void BM_LiveLoadWrk(benchmark::State &state)
{
    const QString wrk = QStandardPaths::findExecutable(QStringLiteral("wrk"));
    if (wrk.isEmpty()) {
        state.SkipWithError("wrk is not installed");
        return;
    }
    ResultsServer server;
    if (!startServer999(server, state))
        return;
    QString report;
    for (auto _ : state) {
        QProcess run;
        QStringList arguments{"-t2", "-c200", "-d5s", "--latency"};
        if (state.range(0) == 1)
            arguments << "-H"
                      << "Accept-Encoding: gzip";
        run.start(wrk, arguments << server.url() + "api/v1/results");
        run.waitForFinished(30000);
        report = QString::fromUtf8(run.readAllStandardOutput());
    }
    const auto rate
            = QRegularExpression(QStringLiteral("Requests/sec:\\s+([0-9.]+)")).match(report);
    const auto p99 = QRegularExpression(QStringLiteral("99%\\s+([0-9.]+)(us|ms|s)")).match(report);
    if (!rate.hasMatch() || !p99.hasMatch()) {
        state.SkipWithError(qPrintable(QStringLiteral("wrk said: ") + report));
        return;
    }
    const double scale = p99.captured(2) == u"us" ? 0.001 : p99.captured(2) == u"s" ? 1000 : 1;
    state.counters["requests_per_s"] = rate.captured(1).toDouble();
    state.counters["p99_ms"] = p99.captured(1).toDouble() * scale;
}
BENCHMARK(BM_LiveLoadWrk)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
