#include "settings/iniprofile.h"
#include "settings/startupsettings.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace velquon;

namespace {

// Stores one settings page the way the settings dialog does, key by key; the two variants
// differ in every key, so every write replaces the file.
void storePage(IniProfile &ini, const QByteArray &section, int variant)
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

struct FullSettingsFile
{
    QTemporaryDir dir;
    IniProfile ini{ProgramLocations{}};

    FullSettingsFile()
    {
        ini.setFileName(dir.filePath("velquon.INI"));
        for (int page = 0; page < 9; ++page)
            storePage(ini, "SETTEI" + QByteArray::number(page), 0);
    }
};

void BM_ReadStartupSettings(benchmark::State &state)
{
    FullSettingsFile file;
    for (auto _ : state)
        benchmark::DoNotOptimize(readStartupSettings(file.ini));
}
BENCHMARK(BM_ReadStartupSettings)->Unit(benchmark::kMicrosecond);

void BM_StoreSettingsPage(benchmark::State &state)
{
    FullSettingsFile file;
    int variant = 0;
    for (auto _ : state)
        storePage(file.ini, "SETTEI8", ++variant % 2);
}
BENCHMARK(BM_StoreSettingsPage)->Unit(benchmark::kMillisecond);

} // namespace
