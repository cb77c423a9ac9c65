#include "files/recovery.h"
#include "files/rowoperations.h"
#include "files/sheetcommands.h"
#include "fullsheet.h"
#include "platform/userdialogs.h"
#include "sheet999.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace velquon;
using namespace velquon::bench;

namespace {

// Answers every question with one button and every file dialog with one path.
class FixedDialogs : public UserDialogs
{
public:
    FixedDialogs(DialogButton answer, QString path)
        : m_answer(answer)
        , m_path(std::move(path))
    {}
    DialogButton ask(const DialogRequest &) override { return m_answer; }
    std::optional<QString> chooseFile(const DialogRequest &) override { return m_path; }

private:
    DialogButton m_answer;
    QString m_path;
};

// Sheet files in a RAM folder where there is one: the budget is for the program's own
// work, not the disk's.
class SheetFolder
{
public:
    SheetFolder()
        : m_dir((QFileInfo(QStringLiteral("/dev/shm")).isWritable() ? QStringLiteral("/dev/shm")
                                                                    : QDir::tempPath())
                + QStringLiteral("/velquon-bench-XXXXXX"))
    {}
    QString sheet999(const QString &name) const
    {
        QFile file(m_dir.filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write(sheet999Bytes());
        return file.fileName();
    }
    QString path(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
};

void drawEndGrid(Sheet &sheet)
{
    while (sheet.endGridDirty())
        sheet.endGridDrawn();
}

// Open: the question answered No, the file loaded over a full sheet with archer 500
// current, the archer count, the panel refresh and the end grid's drawing after it.
void BM_Open999(benchmark::State &state)
{
    const SheetFolder folder;
    auto sheet = fullSheet(1);
    FixedDialogs dialogs(DialogButton::No, folder.sheet999(QStringLiteral("in.csv")));
    for (auto _ : state) {
        openSheet(*sheet, dialogs);
        drawEndGrid(*sheet);
    }
}
BENCHMARK(BM_Open999)->Unit(benchmark::kMicrosecond);

// Save through the save dialog, over the file the previous run wrote.
void BM_Save999(benchmark::State &state)
{
    const SheetFolder folder;
    auto sheet = fullSheet(1);
    FixedDialogs dialogs(DialogButton::Yes, folder.path(QStringLiteral("out")));
    for (auto _ : state)
        saveSheet(*sheet, dialogs);
}
BENCHMARK(BM_Save999)->Unit(benchmark::kMicrosecond);

// A click in the file list once a sheet came from it: the silent save, the load, the
// panel refresh from row 1 and the drawing.
void BM_FileListSwitch999(benchmark::State &state)
{
    const SheetFolder folder;
    auto sheet = fullSheet(1);
    FixedDialogs dialogs(DialogButton::No, {});
    const QString sheets[]
            = {folder.sheet999(QStringLiteral("x.csv")), folder.sheet999(QStringLiteral("y.csv"))};
    switchToListedSheet(*sheet, dialogs, sheets[0]);
    int next = 1;
    for (auto _ : state) {
        switchToListedSheet(*sheet, dialogs, sheets[next]);
        drawEndGrid(*sheet);
        next = 1 - next;
    }
}
BENCHMARK(BM_FileListSwitch999)->Unit(benchmark::kMicrosecond);

// "列挿入" then "列削除" at archer 500 of 998, each with its selection and drawing.
void BM_InsertDeleteRow999(benchmark::State &state)
{
    auto sheet = fullSheet(1);
    sheet->archerCountField.setValue(998);
    FixedDialogs dialogs(DialogButton::Ok, {});
    for (auto _ : state) {
        insertArcher(*sheet, dialogs);
        drawEndGrid(*sheet);
        deleteArcher(*sheet);
        drawEndGrid(*sheet);
    }
}
BENCHMARK(BM_InsertDeleteRow999)->Unit(benchmark::kMicrosecond);

// "新規作成" on a full sheet (filled again, untimed, before each run).
void BM_New999(benchmark::State &state)
{
    const SheetFolder folder;
    const QString file = folder.sheet999(QStringLiteral("in.csv"));
    auto sheet = fullSheet(1);
    FixedDialogs dialogs(DialogButton::No, file);
    for (auto _ : state) {
        state.PauseTiming();
        openSheet(*sheet, dialogs);
        drawEndGrid(*sheet);
        state.ResumeTiming();
        newSheet(*sheet);
        drawEndGrid(*sheet);
    }
}
BENCHMARK(BM_New999)->Unit(benchmark::kMicrosecond);

// A clock a second further on at every reading, so every change is due at once.
RecoveryStore::Clock steppingClock()
{
    return [now = QDateTime::currentDateTimeUtc()]() mutable {
        now = now.addSecs(1);
        return now;
    };
}

// The recovery copy after a change to a full sheet: the table's bytes, the comparison
// with its sheet's file and the atomic write of the copy and its record.
void BM_RecoveryCopy999(benchmark::State &state)
{
    const SheetFolder folder;
    auto sheet = fullSheet(1);
    sheet->sheetFileName = folder.sheet999(QStringLiteral("evening.csv"));
    RecoveryStore store(folder.path(QStringLiteral("recovery")), steppingClock());
    RecoveryKeeper keeper(*sheet, store);
    int n = 0;
    for (auto _ : state) {
        sheet->scoreTable.setCell(TableCol::Remark3, 500, QByteArray::number(++n));
        keeper.sheetChanged();
        benchmark::DoNotOptimize(keeper.writeDue());
    }
}
BENCHMARK(BM_RecoveryCopy999)->Unit(benchmark::kMicrosecond);

// A change that leaves a full sheet equal to its file: read back and compared, no copy.
void BM_RecoveryUnchanged999(benchmark::State &state)
{
    const SheetFolder folder;
    auto sheet = fullSheet(1);
    sheet->sheetFileName = folder.path(QStringLiteral("evening.csv"));
    sheet->scoreTable.saveToFile(sheet->sheetFileName, ',');
    RecoveryStore store(folder.path(QStringLiteral("recovery")), steppingClock());
    RecoveryKeeper keeper(*sheet, store);
    for (auto _ : state) {
        keeper.sheetChanged();
        benchmark::DoNotOptimize(keeper.writeDue());
    }
}
BENCHMARK(BM_RecoveryUnchanged999)->Unit(benchmark::kMicrosecond);

} // namespace
