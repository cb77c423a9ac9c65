/*
 * Tests how the program path decides where the settings file and the sheets folder go. exeToIni
 * replaces every ".exe" with ".INI", whatever its case. A program whose own name ends in .exe
 * keeps its settings and folder beside it, while any other or empty program path uses the config
 * and Documents folders. programsDir drops a trailing slash, and makeProgramFolder reports success
 * whether it makes the folder or finds it.
 */
#include "platform/locations.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace velquon;

TEST(Locations, ExeToIniReplacesEveryOccurrenceInCapitals)
{
    struct Case
    {
        const char *program;
        const char *settings;
    };
    const Case cases[] = {
            {"C:\\Tools\\Score.exe", "C:\\Tools\\Score.INI"},
            {"C:\\Tools\\SCORE.EXE", "C:\\Tools\\SCORE.INI"},
            {"C:\\x.exe.d\\SCORE.EXE", "C:\\x.INI.d\\SCORE.INI"},
            {"/opt/x.Exe.d/score.eXe", "/opt/x.INI.d/score.INI"},
            {"/opt/score.exe.bak", "/opt/score.INI.bak"},
            {"/opt/exe/scoreexe", "/opt/exe/scoreexe"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(exeToIni(c.program), QString(c.settings)) << c.program;
}

TEST(Locations, SettingsAndSheetsLiveBesideAnExeOrInTheDesktopsFolders)
{
    struct Case
    {
        const char *program;
        const char *settings;
        const char *folder;
    };
    const Case cases[] = {
            {"/usr/bin/velquon",
             "/home/u/.config/velquon/velquon.INI",
             "/home/u/Documents/Velquon"},
            {"/opt/x.exe.d/velquon",
             "/home/u/.config/velquon/velquon.INI",
             "/home/u/Documents/Velquon"},
            {"/opt/x.exe.d/SCORE.EXE", "/opt/x.INI.d/SCORE.INI", "/opt/x.exe.d"},
            {"/opt/tools/score.exe", "/opt/tools/score.INI", "/opt/tools"},
            {"", "/home/u/.config/velquon/velquon.INI", "/home/u/Documents/Velquon"},
    };
    for (const Case &c : cases) {
        const ProgramLocations where{c.program,
                                     "/home/u/Documents",
                                     "/home/u/.config",
                                     "/home/u/.local/share/applications"};
        EXPECT_EQ(settingsFileName(where), QString(c.settings)) << c.program;
        EXPECT_EQ(programFolder(where), QString(c.folder)) << c.program;
    }
}

TEST(Locations, ProgramsDirIsTheApplicationsFolderOrEmpty)
{
    EXPECT_EQ(programsDir({"", "", "", "/home/u/.local/share/applications/"}),
              "/home/u/.local/share/applications");
    // An empty applications folder gives an empty result.
    EXPECT_EQ(programsDir({"", "", "", ""}), "");
}

TEST(Locations, ProgramFolderIsMadeAtFirstStart)
{
    QTemporaryDir home;
    const ProgramLocations where{
            "/usr/bin/velquon", home.filePath("Documents"), home.filePath(".config"), ""};
    EXPECT_TRUE(makeProgramFolder(where));
    EXPECT_TRUE(QFileInfo(home.filePath("Documents/Velquon")).isDir());
    // Succeeds again when the folder already exists.
    EXPECT_TRUE(makeProgramFolder(where));
}
