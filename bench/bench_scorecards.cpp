#include "command.h"
#include "sheet999.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

#include <benchmark/benchmark.h>

using namespace velquon;
using namespace velquon::bench;

namespace {

// A batch verb on the 999-archer sheet file, read and written in memory-backed files where
// the machine has them: `verb` IN OUT plus `options`.
void runVerbOnSheet999(benchmark::State &state, const QString &verb, const QStringList &options)
{
    QTemporaryDir dir((QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                               ? QStringLiteral("/dev/shm")
                               : QDir::tempPath())
                      + QStringLiteral("/velquon-cards-XXXXXX"));
    const QString in = dir.filePath(QStringLiteral("sheet999.csv"));
    const QString out = dir.filePath(QStringLiteral("out.pdf"));
    QFile file(in);
    file.open(QIODevice::WriteOnly);
    file.write(sheet999Bytes());
    file.close();
    QString messages;
    QTextStream stream(&messages);
    for (auto _ : state) {
        if (cli::run(QStringList{verb, in, out} + options, stream, stream) != 0)
            state.SkipWithError(messages.toStdString().c_str());
    }
    state.counters["pdfBytes"] = QFileInfo(out).size();
}

// 999 score cards, one to a page, into a PDF: read, lay out, draw the codes, write. Beside
// the score table's own PDF of the same sheet (BM_CliPrintPdf).
void BM_CliScoreCardsPdf(benchmark::State &state)
{
    runVerbOnSheet999(state, QStringLiteral("scorecards"), {});
}
BENCHMARK(BM_CliScoreCardsPdf)->Unit(benchmark::kMillisecond);

// The same cards four to a page.
void BM_CliScoreCardsPdf4PerPage(benchmark::State &state)
{
    runVerbOnSheet999(state,
                      QStringLiteral("scorecards"),
                      {QStringLiteral("--per-page"), QStringLiteral("4")});
}
BENCHMARK(BM_CliScoreCardsPdf4PerPage)->Unit(benchmark::kMillisecond);

} // namespace
