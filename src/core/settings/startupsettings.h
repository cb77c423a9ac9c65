#pragma once

#include "programsettings.h"

#include <QString>

namespace velquon {

class IniProfile;

// The program settings start-up takes from section "SETTEI0" ("e" is not read); every
// missing or unreadable value gives its default. Values are used as read, except that
// TeamTopCount is kept to 0..15, the places a team's score can sum, and a comma in a distance
// label becomes "，" (replaceLabelCommas; `note` then gets labelCommasReplacedNote()).
// The file is read once.
ProgramSettings readStartupSettings(const IniProfile &settingsFile, QString *note = nullptr);

// The "RADIO2" item as InputAssistMode: 0..3 as they are; any other item leaves current.
int inputAssistModeFor(int radio2Item, int current);
// The "RADIO3" item as TotalDisplayMode: 0 gives 1 (cumulative), 1 gives 2 (per distance),
// 2 gives 0 (none); any other item leaves current.
int totalDisplayModeFor(int radio3Item, int current);

} // namespace velquon
