/*
 * Checks how start-up reads section SETTEI0 of the settings file into ProgramSettings, how the two
 * radio items map to display modes, and which layout each screen mode gets. The start-up test
 * writes each case's bytes to one temporary file and points an IniProfile at it. It then compares
 * the whole result with the defaults after that case's changes are applied.
 */
#include "settings/iniprofile.h"
#include "settings/screenmode.h"
#include "settings/startupsettings.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace velquon {

// Google Test finds this printer by argument-dependent lookup, so it must stay in ProgramSettings'
// namespace. It makes a failed comparison list the field values instead of raw bytes.
void PrintTo(const ProgramSettings &s, std::ostream *os)
{
    *os << "labels " << s.DistanceLabel[0].toStdString() << ',' << s.DistanceLabel[1].toStdString()
        << ',' << s.DistanceLabel[2].toStdString() << ',' << s.DistanceLabel[3].toStdString()
        << " red " << s.RedThreshold[0] << ',' << s.RedThreshold[1] << ',' << s.RedThreshold[2]
        << ',' << s.RedThreshold[3] << " top " << s.TeamTopCount << " hits " << s.DefaultHits
        << " screen " << s.ScreenMode << " assist " << s.InputAssistMode << " totals "
        << s.TotalDisplayMode << " items " << s.Radio2Item << ',' << s.Radio3Item;
}

} // namespace velquon

using namespace velquon;

namespace {

// What start-up holds when the settings file has nothing to say.
ProgramSettings documentedDefaults()
{
    // Only the two modes are set here; every other field is expected to equal its
    // default-constructed value.
    ProgramSettings s;
    s.InputAssistMode = 0;
    s.TotalDisplayMode = 1;
    return s;
}

} // namespace

TEST(StartupSettings, ReadsSection0WithTheDocumentedDefaultsAndMappings)
{
    struct Case
    {
        QByteArray file; // empty: no settings file at all
        std::function<void(ProgramSettings &)> expect;
    };
    // Traced: f2=99 becomes 15 and f2=-3 becomes 0, so the team count is clamped, while g2=999 and
    // a2=-7 are kept as read. f2=0x0A gives 10 through the integer rules. Out-of-range RADIO2 and
    // RADIO3 leave assist mode 3 and totals mode 0, not the documented 0 and 1.
    const Case cases[] = {
            {{}, [](ProgramSettings &) {}},
            {"[SETTEI1]\r\nRADIO1=2\r\nf2=3\r\n", [](ProgramSettings &) {}},
            {"[SETTEI0]\r\nRADIO1=1\r\nRADIO2=2\r\nRADIO3=1\r\ne=free\r\na=90\r\nb=70\r\nc=50\r\n"
             "d=30\r\na2=50\r\nb2=51\r\nc2=52\r\nd2=53\r\nf2=4\r\ng2=72\r\n",
             [](ProgramSettings &s) {
                 s.DistanceLabel = {"90", "70", "50", "30"};
                 s.RedThreshold = {50, 51, 52, 53};
                 s.TeamTopCount = 4;
                 s.DefaultHits = 72;
                 s.ScreenMode = 1;
                 s.InputAssistMode = 2;
                 s.Radio2Item = 2;
                 s.TotalDisplayMode = 2;
                 s.Radio3Item = 1;
             }},
            {"[SETTEI0]\nRADIO3=2\n",
             [](ProgramSettings &s) { s.Radio3Item = 2, s.TotalDisplayMode = 0; }},
            // Out of range: kept as read, mapped to nothing.
            {"[SETTEI0]\nRADIO1=5\nRADIO2=9\nRADIO3=9\n",
             [](ProgramSettings &s) {
                 s.ScreenMode = 5;
                 s.Radio2Item = 9;
                 s.InputAssistMode = 3;
                 s.Radio3Item = 9;
                 s.TotalDisplayMode = 0;
             }},
            {"[SETTEI0]\nRADIO2=-1\nRADIO3=-1\na2=-7\ng2=999\n",
             [](ProgramSettings &s) {
                 s.Radio2Item = -1;
                 s.InputAssistMode = 3;
                 s.Radio3Item = -1;
                 s.TotalDisplayMode = 0;
                 s.RedThreshold[0] = -7;
                 s.DefaultHits = 999;
             }},
            {"[SETTEI0]\nf2=99\n", [](ProgramSettings &s) { s.TeamTopCount = 15; }},
            {"[SETTEI0]\nf2=-3\n", [](ProgramSettings &s) { s.TeamTopCount = 0; }},
            {"[SETTEI0]\nf2=0x0A\n", [](ProgramSettings &s) { s.TeamTopCount = 10; }},
            // Not numbers, empty or unreadable: the defaults.
            {"[settei0]\nf2=ten\ng2=\nRADIO1=one\nRADIO3=x\na=\"\"\nb= ' B ' \n",
             [](ProgramSettings &s) { s.DistanceLabel[0] = "", s.DistanceLabel[1] = " B "; }},
            {QByteArray("\x00\xFF[SETTEI0\x00]\r\nf2=\x00\x01", 17), [](ProgramSettings &) {}},
            {"[SETTEI0]\r\n" + QByteArray(IniProfile::MaxFileSize, '='), [](ProgramSettings &) {}},
    };
    QTemporaryDir dir;
    for (const Case &c : cases) {
        const QString path = dir.filePath("velquon.INI");
        // One path serves every case, so the previous case's file is removed first; a case with
        // empty bytes then finds no file at all.
        QFile::remove(path);
        if (!c.file.isEmpty()) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.file);
        }
        // The locations are left empty and the file name is set directly, so only the temporary
        // file is read.
        IniProfile ini(ProgramLocations{});
        ini.setFileName(path);
        ProgramSettings expected = documentedDefaults();
        c.expect(expected);
        EXPECT_EQ(readStartupSettings(ini), expected) << c.file.left(80).toStdString();
    }
}

TEST(StartupSettings, RadioItemsLeaveTheModeAloneOutsideTheirChoices)
{
    struct Case
    {
        int item;
        int assist;
        int totals;
    };
    // Each triple is the item, the expected assist mode and the expected totals mode, with 7 as
    // the current mode. Totals maps 0 to 1, 1 to 2 and 2 to 0. Assist keeps 0 to 3 as they are.
    // Any other item leaves 7.
    const Case cases[] = {{0, 0, 1}, {1, 1, 2}, {2, 2, 0}, {3, 3, 7}, {4, 7, 7}, {-1, 7, 7}};
    for (const Case &c : cases) {
        EXPECT_EQ(inputAssistModeFor(c.item, 7), c.assist) << c.item;
        EXPECT_EQ(totalDisplayModeFor(c.item, 7), c.totals) << c.item;
    }
}

TEST(ScreenMode, LayoutOfEachMode)
{
    struct Case
    {
        int mode;
        ScreenLayout layout;
    };
    // Mode 3 and any mode outside 0 to 2, such as 5 or -1, get this layout.
    const ScreenLayout designed{{679, 432}, true, {569, 153}, 152, true};
    const Case cases[] = {
            {0, {{578, 476}, false, {569, 153}, 152, false}},
            {1, {{700, 582}, false, {689, 257}, 256, true}},
            {2, {{700, 750}, false, {689, 425}, 424, true}},
            {3, designed},
            {5, designed},
            {-1, designed},
    };
    for (const Case &c : cases)
        EXPECT_EQ(screenLayout(c.mode), c.layout) << c.mode;
}
