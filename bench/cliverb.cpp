/*
 * Writes the fixed 999-archer sheet into a temporary directory, then times the command-line entry
 * point on it. Each benchmark iteration runs the verb from that input to the output name with the
 * given options, and the benchmark is skipped with the collected messages whenever the exit code
 * is not zero.
 */
#include "cliverb.h"

#include "command.h"
#include "sheet999.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

namespace velquon::bench {

void runVerbOnSheet999(benchmark::State &state,
                       const QString &verb,
                       const QString &outName,
                       const QStringList &options)
{
    // Uses /dev/shm when it is writable, so the file reads and writes avoid the disk. The XXXXXX
    // part gets a unique suffix, and the directory is removed when dir goes out of scope.
    QTemporaryDir dir((QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                               ? QStringLiteral("/dev/shm")
                               : QDir::tempPath())
                      + QStringLiteral("/velquon-bench-XXXXXX"));
    const QString in = dir.filePath(QStringLiteral("sheet999.csv"));
    const QString out = dir.filePath(outName);
    QFile file(in);
    file.open(QIODevice::WriteOnly);
    file.write(sheet999Bytes());
    file.close();
    QString messages;
    QTextStream stream(&messages);
    for (auto _ : state) {
        // Both streams write into the one messages string, so a skip shows everything the command
        // printed up to that run.
        if (cli::run(QStringList{verb, in, out} + options, stream, stream) != 0)
            state.SkipWithError(messages.toStdString().c_str());
    }
    state.counters["outBytes"] = QFileInfo(out).size();
}

} // namespace velquon::bench
