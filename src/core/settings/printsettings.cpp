/*
 * Reads and writes the PRINT section's RepeatNames flag, building a new IniProfile on the given
 * file name for every call.
 */
#include "settings/printsettings.h"

#include "settings/iniprofile.h"

namespace velquon {

namespace {

IniProfile settingsFile(const QString &fileName)
{
    IniProfile file(ProgramLocations{});
    file.setFileName(fileName);
    return file;
}

} // namespace

bool readRepeatNames(const QString &settingsFileName)
{
    // Only a stored 1 reads as on; a missing key, 0, 2 or text that is no integer all read as off.
    return settingsFile(settingsFileName).ReadInteger("PRINT", "RepeatNames", 0) == 1;
}

void writeRepeatNames(const QString &settingsFileName, bool on)
{
    settingsFile(settingsFileName).WriteInteger("PRINT", "RepeatNames", on ? 1 : 0);
}

} // namespace velquon
