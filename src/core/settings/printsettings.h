#pragma once

#include <QString>

namespace velquon {

// The print preview's and the PDF output's choice to start every printed sheet with the
// bib and name columns, kept in the settings file (section "PRINT", key "RepeatNames"):
// off while the file says nothing, so a settings file is only touched once it is chosen.
bool readRepeatNames(const QString &settingsFileName);
// A Failure "<path> に書き込めません" when the settings file cannot be written.
void writeRepeatNames(const QString &settingsFileName, bool on);

} // namespace velquon
