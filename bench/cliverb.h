#pragma once

#include <QString>
#include <QStringList>

#include <benchmark/benchmark.h>

namespace velquon::bench {

// A batch verb on the 999-archer sheet file, read and written in memory-backed files where
// the machine has them: `verb` IN OUT plus `options`, OUT named `outName`. Counts the bytes
// written as "outBytes".
void runVerbOnSheet999(benchmark::State &state,
                       const QString &verb,
                       const QString &outName,
                       const QStringList &options = {});

} // namespace velquon::bench
