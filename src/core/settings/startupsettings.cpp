/*
 * Builds ProgramSettings from section SETTEI0 at start-up, reading one snapshot of the file. It
 * also maps the RADIO2 and RADIO3 items to modes, which applySettings uses as well.
 */
#include "startupsettings.h"

#include "iniprofile.h"
#include "sheet/layout.h"

#include <algorithm>

namespace velquon {

namespace {

constexpr QByteArrayView Section = "SETTEI0";

} // namespace

int inputAssistModeFor(int radio2Item, int current)
{
    // Item 4 or -1 leaves current unchanged.
    return radio2Item >= 0 && radio2Item <= 3 ? radio2Item : current;
}

int totalDisplayModeFor(int radio3Item, int current)
{
    switch (radio3Item) {
    case 0:
        return 1;
    case 1:
        return 2;
    case 2:
        return 0;
    default:
        return current;
    }
}

ProgramSettings readStartupSettings(const IniProfile &settingsFile, QString *note)
{
    const profile::Snapshot ini = settingsFile.snapshot();
    ProgramSettings settings;
    const char *const labelKeys[] = {"a", "b", "c", "d"};
    const char *const thresholdKeys[] = {"a2", "b2", "c2", "d2"};
    for (int i = 0; i < 4; ++i) {
        settings.DistanceLabel[i]
                = ini.ReadString(Section, labelKeys[i], settings.DistanceLabel[i]);
    }
    // note is set only when a comma was replaced and the caller passed one.
    if (replaceLabelCommas(settings.DistanceLabel) && note)
        *note = labelCommasReplacedNote();
    settings.ScreenMode = ini.ReadInteger(Section, "RADIO1", 0);
    settings.Radio2Item = ini.ReadInteger(Section, "RADIO2", 0);
    settings.Radio3Item = ini.ReadInteger(Section, "RADIO3", 0);
    for (int i = 0; i < 4; ++i) {
        settings.RedThreshold[i]
                = ini.ReadInteger(Section, thresholdKeys[i], settings.RedThreshold[i]);
    }
    settings.TeamTopCount = std::clamp(ini.ReadInteger(Section, "f2", 6), 0, 15);
    settings.DefaultHits = ini.ReadInteger(Section, "g2", 144);
    // 3 and 0 are the modes used when the stored item falls outside the known items.
    settings.InputAssistMode = inputAssistModeFor(settings.Radio2Item, 3);
    settings.TotalDisplayMode = totalDisplayModeFor(settings.Radio3Item, 0);
    settings.TieBreak = tieBreakRuleFromNumber(ini.ReadInteger(Section, TieKey::Rule, 0));
    settings.TieBreakOnResultsPage = ini.ReadInteger(Section, TieKey::OnPage, 0) != 0;
    settings.TieMarkPlaces = ini.ReadString(Section, TieKey::Places, {});
    return settings;
}

} // namespace velquon
