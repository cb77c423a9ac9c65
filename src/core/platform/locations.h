#pragma once

#include <QString>

namespace velquon {

// The places the program works with, taken from the running program and the desktop's
// standard locations; tests fill them in by hand.
struct ProgramLocations
{
    QString programFile;     // full path of the running program file
    QString documentsDir;    // the desktop's documents location (~/Documents)
    QString configDir;       // the desktop's configuration location (~/.config)
    QString applicationsDir; // the desktop's applications folder (~/.local/share/applications)
    QString appDataDir;      // the program's data location (~/.local/share/velquon)

    // Honours QStandardPaths::setTestModeEnabled; the program file is empty before the
    // application object exists.
    static ProgramLocations current();
};

// True where the program file's name carries ".exe" (any case): the program then keeps
// its settings and sheets beside itself, as on Windows.
bool carriesExe(const QString &programFile);

// The program path with every ".EXE", in any case, replaced by ".INI":
// C:\Tools\Score.exe gives C:\Tools\Score.INI.
QString exeToIni(const QString &programPath);

// The settings file: exeToIni(program file) where it carries ".exe", otherwise
// velquon.INI in the program's configuration folder (configFolder()).
QString settingsFileName(const ProgramLocations &locations);

// ~/.config/velquon: where the settings file lives when the program file has no ".exe".
QString configFolder(const ProgramLocations &locations);

// The program's folder for sheets and the results page, without a trailing separator: the
// program file's own folder where it carries ".exe", otherwise Velquon in the documents
// location (~/Documents/Velquon).
QString programFolder(const ProgramLocations &locations);

// Creates the program's folder if it is missing (start-up does this once); false when it
// cannot be made.
bool makeProgramFolder(const ProgramLocations &locations);

// The folder program groups and items go into: the desktop's applications folder, empty
// when the desktop has none.
QString programsDir(const ProgramLocations &locations);

} // namespace velquon
