#include "fullsheet.h"
#include "io/atomicwrite.h"
#include "platform/desktopprogrammanager.h"
#include "platform/userdialogs.h"
#include "publish/resultspage.h"
#include "publish/shortcuts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace velquon;
using namespace velquon::bench;

namespace {

// A RAM folder where there is one: the budget is for the program's own work, not the disk's.
QString ramFolder()
{
    const QString ram = QStringLiteral("/dev/shm");
    return (QFileInfo(ram).isWritable() ? ram : QDir::tempPath())
           + QStringLiteral("/velquon-bench-XXXXXX");
}

// "HTMLファイルの作成" on the 999-archer sheet: the page built and written atomically.
// Layout 4 (every end, all distances) is the largest page; layout 0 the summary.
void BM_ResultsPage999(benchmark::State &state)
{
    const QTemporaryDir dir(ramFolder());
    const auto sheet = fullSheet(1);
    ResultsPageChoice choice;
    choice.title = "Results";
    choice.layout = int(state.range(0));
    choice.folder = dir.path();
    choice.path = dir.filePath(QStringLiteral("kekka.html"));
    for (auto _ : state)
        writeResultsPage(*sheet, choice);
    state.SetBytesProcessed(state.iterations() * QFileInfo(choice.path).size());
}
BENCHMARK(BM_ResultsPage999)->Arg(4)->Arg(0)->Unit(benchmark::kMicrosecond);

// Building the detailed page alone, without the file.
void BM_ResultsPageBuild999(benchmark::State &state)
{
    const auto sheet = fullSheet(1);
    const DistanceLabels labels = pageDistanceLabels(sheet->endGrid);
    for (auto _ : state)
        benchmark::DoNotOptimize(buildResultsPage(sheet->scoreTable, 4, "Results", labels));
}
BENCHMARK(BM_ResultsPageBuild999)->Unit(benchmark::kMicrosecond);

// Floor: the same bytes written plainly (no atomic replace) in the same folder.
void BM_ResultsPageRawWriteFloor(benchmark::State &state)
{
    const QTemporaryDir dir(ramFolder());
    const auto sheet = fullSheet(1);
    const QByteArray page
            = buildResultsPage(sheet->scoreTable, 4, "Results", pageDistanceLabels(sheet->endGrid));
    QFile file(dir.filePath(QStringLiteral("raw.html")));
    for (auto _ : state) {
        file.open(QIODevice::WriteOnly);
        file.write(page);
        file.close();
    }
    state.SetBytesProcessed(state.iterations() * page.size());
}
BENCHMARK(BM_ResultsPageRawWriteFloor)->Unit(benchmark::kMicrosecond);

// The shortcut messages, answered at once.
class OkDialogs : public UserDialogs
{
public:
    DialogButton ask(const DialogRequest &) override { return DialogButton::Ok; }
    std::optional<QString> chooseFile(const DialogRequest &) override { return std::nullopt; }
};

// "ショートカットを作る" then "ショートカットをけす" through the desktop's program manager.
void BM_CreateRemoveShortcut(benchmark::State &state)
{
    const QTemporaryDir dir(ramFolder());
    const QString applications = dir.filePath(QStringLiteral("applications"));
    DesktopProgramManager link(applications, QByteArray(4096, 'i'));
    OkDialogs dialogs;
    for (auto _ : state) {
        createShortcut(link, QStringLiteral("/opt/velquon/bin/velquon"), dialogs);
        removeShortcut(applications, dialogs);
    }
}
BENCHMARK(BM_CreateRemoveShortcut)->Unit(benchmark::kMicrosecond);

} // namespace
