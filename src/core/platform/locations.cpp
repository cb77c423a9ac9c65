/*
 * Works out where the program keeps its files, given a ProgramLocations. A program file whose name
 * carries ".exe" keeps its settings and sheets beside itself. Otherwise the settings go under the
 * configuration location and the sheets under the documents location. current() fills the record
 * from Qt's standard locations, the other functions only compute paths from it, and only
 * makeProgramFolder touches the disk.
 */
#include "locations.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace velquon {

ProgramLocations ProgramLocations::current()
{
    ProgramLocations locations;
    // applicationFilePath needs a QCoreApplication. Without one the program file stays empty, and
    // carriesExe then gives false.
    if (QCoreApplication::instance())
        locations.programFile = QCoreApplication::applicationFilePath();
    locations.documentsDir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    locations.configDir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    locations.applicationsDir
            = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
    locations.appDataDir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return locations;
}

bool carriesExe(const QString &programFile)
{
    // Only the file name is looked at, and ".exe" anywhere in it counts, so "a.exe.bak" carries it
    // too.
    return QFileInfo(programFile).fileName().contains(QLatin1String(".exe"), Qt::CaseInsensitive);
}

QString exeToIni(const QString &programPath)
{
    // Works on a copy, and every occurrence anywhere in the path is replaced, folder names
    // included.
    return QString(programPath)
            .replace(QLatin1String(".EXE"), QLatin1String(".INI"), Qt::CaseInsensitive);
}

QString configFolder(const ProgramLocations &locations)
{
    return QDir(locations.configDir).filePath(QStringLiteral("velquon"));
}

QString settingsFileName(const ProgramLocations &locations)
{
    if (carriesExe(locations.programFile))
        return exeToIni(locations.programFile);
    return QDir(configFolder(locations)).filePath(QStringLiteral("velquon.INI"));
}

QString programFolder(const ProgramLocations &locations)
{
    if (carriesExe(locations.programFile))
        return QFileInfo(locations.programFile).absolutePath();
    return QDir(locations.documentsDir).filePath(QStringLiteral("Velquon"));
}

bool makeProgramFolder(const ProgramLocations &locations)
{
    return QDir().mkpath(programFolder(locations));
}

QString programsDir(const ProgramLocations &locations)
{
    // Checked before cleanPath, so an empty location gives an empty result, meaning the desktop
    // has none.
    if (locations.applicationsDir.isEmpty())
        return {};
    return QDir::cleanPath(locations.applicationsDir);
}

} // namespace velquon
