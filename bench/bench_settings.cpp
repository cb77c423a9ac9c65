#include "io/atomicwrite.h"
#include "settings/iniprofile.h"
#include "settings/settingspages.h"
#include "settings/startupsettings.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace velquon;

namespace {

// Stores one settings page key by key, one replace of the file per key: the way pages were
// stored before a page became one write. The two variants differ in every key, so every
// write replaces the file.
void storePageKeyByKey(IniProfile &ini, const QByteArray &section, int variant)
{
    const QByteArray n = QByteArray::number(variant);
    ini.WriteInteger(section, "RADIO1", variant);
    ini.WriteInteger(section, "RADIO2", variant);
    ini.WriteInteger(section, "RADIO3", variant);
    ini.WriteString(section, "e", "Tournament page " + section + " " + n);
    ini.WriteString(section, "a", variant ? "90" : "70");
    ini.WriteString(section, "b", variant ? "70" : "60");
    ini.WriteString(section, "c", "50" + n);
    ini.WriteString(section, "d", "30" + n);
    ini.WriteInteger(section, "a2", 45 + variant);
    ini.WriteInteger(section, "b2", 55 + variant);
    ini.WriteInteger(section, "c2", 45 + variant);
    ini.WriteInteger(section, "d2", 55 + variant);
    ini.WriteInteger(section, "f2", 6 + variant);
    ini.WriteInteger(section, "g2", 144 - variant);
}

QByteArray readWhole(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct FullSettingsFile
{
    QTemporaryDir dir;
    IniProfile ini{ProgramLocations{}};

    FullSettingsFile()
    {
        ini.setFileName(dir.filePath("velquon.INI"));
        for (int page = 0; page < 9; ++page)
            storePageKeyByKey(ini, "SETTEI" + QByteArray::number(page), 0);
    }
};

void BM_ReadStartupSettings(benchmark::State &state)
{
    FullSettingsFile file;
    for (auto _ : state)
        benchmark::DoNotOptimize(readStartupSettings(file.ini));
}
BENCHMARK(BM_ReadStartupSettings)->Unit(benchmark::kMicrosecond);

// The floor: one atomic replace of the settings file with its own bytes.
void BM_WriteSettingsFileRaw(benchmark::State &state)
{
    FullSettingsFile file;
    const QByteArray content = readWhole(file.ini.FileName());
    for (auto _ : state)
        writeFileAtomically(file.ini.FileName(), content);
}
BENCHMARK(BM_WriteSettingsFileRaw)->Unit(benchmark::kMillisecond);

// OK or a tab change in the settings dialog: the whole page in one write (budget 2 ms).
void BM_StoreSettingsPage(benchmark::State &state)
{
    FullSettingsFile file;
    SettingsPage pages[2];
    pages[1].screenItem = pages[1].inputAssistItem = pages[1].totalDisplayItem = 1;
    pages[1].note = "Tournament page 8";
    pages[1].labels = {"90", "70", "50", "30"};
    pages[1].redThresholds = {46, 56, 46, 56};
    pages[1].teamTopCount = 7;
    pages[1].defaultHits = 72;
    int variant = 0;
    for (auto _ : state)
        storePage(file.ini, 8, pages[++variant % 2]);
}
BENCHMARK(BM_StoreSettingsPage)->Unit(benchmark::kMillisecond);

void BM_StoreSettingsPageKeyByKey(benchmark::State &state)
{
    FullSettingsFile file;
    int variant = 0;
    for (auto _ : state)
        storePageKeyByKey(file.ini, "SETTEI8", ++variant % 2);
}
BENCHMARK(BM_StoreSettingsPageKeyByKey)->Unit(benchmark::kMillisecond);

// Entering a page: one read of the file.
void BM_LoadSettingsPage(benchmark::State &state)
{
    FullSettingsFile file;
    for (auto _ : state)
        benchmark::DoNotOptimize(loadPage(file.ini, 8));
}
BENCHMARK(BM_LoadSettingsPage)->Unit(benchmark::kMicrosecond);

} // namespace
