#include "entrylistfile.h"
#include "exchange/columnmapping.h"
#include "exchange/importpreview.h"
#include "resultfiles.h"
#include "sheet/layout.h"
#include "sheet999.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace velquon;
using namespace velquon::bench;

namespace {

QString ramFolder()
{
    const QString ram = QStringLiteral("/dev/shm");
    return QFileInfo(ram).isWritable() ? ram : QDir::tempPath();
}

// A form's export of 999 archers in UTF-8 with a byte-order mark: a reading beside each
// name, the columns in another order than the sheet's.
QByteArray registrationList999()
{
    QString text = QStringLiteral("タイムスタンプ,氏名（フリガナ）,氏名,所属,ゼッケン,備考\r\n");
    for (int i = 1; i <= 999; ++i)
        text += QStringLiteral(
                        "2026/04/01 10:%1,ヤマダ タロウ,山田 太郎%2,東京アーチェリークラブ%3,%2,"
                        "一般\r\n")
                        .arg(i % 60)
                        .arg(i)
                        .arg(i % 99);
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

// 「参加者の読み込み…」 up to the preview: the file read, its encoding detected, the columns
// guessed and every row's verdict, against the table a New sheet has (replacing it).
void BM_ImportPreview999(benchmark::State &state)
{
    QTemporaryDir dir(ramFolder() + QStringLiteral("/velquon-bench-XXXXXX"));
    const QString in = dir.filePath(QStringLiteral("list.csv"));
    QFile file(in);
    file.open(QIODevice::WriteOnly);
    file.write(registrationList999());
    file.close();
    const SortGrid table(TableCol::Count, 21, 0, 1);
    for (auto _ : state) {
        const EntryList list = readEntryListFile(in);
        const ImportPreview preview
                = previewImport(list, guessColumnMapping(list), table, 20, ImportMode::Replace);
        if (preview.takenCount != 999)
            state.SkipWithError("the list was not taken whole");
    }
}
BENCHMARK(BM_ImportPreview999)->Unit(benchmark::kMicrosecond);

// 「結果の書き出し…」 of a full sheet into each format, the file written atomically.
void exportResults999(benchmark::State &state, const char *name)
{
    QTemporaryDir dir(ramFolder() + QStringLiteral("/velquon-bench-XXXXXX"));
    const QString out = dir.filePath(QString::fromLatin1(name));
    const SortGrid table = sheet999Grid();
    for (auto _ : state)
        writeResultFile(out, SnapshotSource{table, 999, labelsFromHeaders(table), 6, QString()});
}

void BM_XlsxExport999(benchmark::State &state)
{
    exportResults999(state, "results.xlsx");
}
BENCHMARK(BM_XlsxExport999)->Unit(benchmark::kMicrosecond);

void BM_CsvExport999(benchmark::State &state)
{
    exportResults999(state, "results.csv");
}
BENCHMARK(BM_CsvExport999)->Unit(benchmark::kMicrosecond);

void BM_JsonExport999(benchmark::State &state)
{
    exportResults999(state, "results.json");
}
BENCHMARK(BM_JsonExport999)->Unit(benchmark::kMicrosecond);

} // namespace
