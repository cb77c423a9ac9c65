/*
 * Tests the numbered settings pages, each stored in section SETTEI<n> through storePage and
 * loadPage, with loaded values held inside their controls' ranges. It also covers the
 * distance-label presets and the settings dialog flow. In that flow, editSettings opens a
 * SettingsForm, lets a callback play the user, and applies an accepted page to the sheet's
 * settings and headers, returning the screen layout or nullopt. Switching tabs stores the page
 * being left, and a refused store throws Failure. It also covers the print option for repeated
 * names and how commas in distance labels are refused or replaced.
 */
#include "filehelpers.h"
#include "test_sheet_fixture.h"

#include "settings/iniprofile.h"
#include "settings/printsettings.h"
#include "settings/settingspages.h"
#include "settings/startupsettings.h"
#include "sheet/layout.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

namespace velquon {

// Found by gtest through argument-dependent lookup, so failed comparisons of pages print every
// field.
void PrintTo(const SettingsPage &p, std::ostream *os)
{
    *os << "radio " << p.screenItem << ',' << p.inputAssistItem << ',' << p.totalDisplayItem
        << " note '" << p.note.toStdString() << "' labels " << p.labels[0].toStdString() << ','
        << p.labels[1].toStdString() << ',' << p.labels[2].toStdString() << ','
        << p.labels[3].toStdString() << " red " << p.redThresholds[0] << ',' << p.redThresholds[1]
        << ',' << p.redThresholds[2] << ',' << p.redThresholds[3] << " top " << p.teamTopCount
        << " hits " << p.defaultHits;
}

} // namespace velquon

using namespace velquon;
using velquon::test::readFile;
using velquon::test::sj;
using velquon::test::writeFile;

namespace {

// A page that differs from the initial values in every control.
SettingsPage changedPage()
{
    // Every field differs from a default SettingsPage, so a lost or swapped field shows in a
    // comparison.
    SettingsPage page;
    page.screenItem = 1;
    page.inputAssistItem = 3;
    page.totalDisplayItem = 2;
    page.note = sj("春季大会");
    page.labels = {"90", "70", "50", "30"};
    page.redThresholds = {50, 51, 52, 60};
    page.teamTopCount = 4;
    page.defaultHits = 72;
    return page;
}

IniProfile profileAt(const QString &path)
{
    // Empty locations: the tests always give a full path, so no default folder is needed.
    IniProfile ini(ProgramLocations{});
    ini.setFileName(path);
    return ini;
}

class SettingsFile : public ::testing::Test
{
protected:
    IniProfile profile() const { return profileAt(path); }

    QTemporaryDir dir;
    // Declared after dir, so dir exists when the path is taken from it.
    QString path = dir.filePath("velquon.INI");
};

} // namespace

TEST_F(SettingsFile, StoringAFreshPageWritesItsKeysInOrder)
{
    writeFile(path, "[SETTEI3]\r\nf2=2\r\n");
    IniProfile ini = profile();
    storePage(ini, 0, SettingsPage{});
    // The fresh page goes after the existing SETTEI3 with its initial values: radio items 0, empty
    // note, labels A to D, thresholds 45 55 45 55, f2 6 and g2 144.
    EXPECT_EQ(readFile(path),
              "[SETTEI3]\r\nf2=2\r\n[SETTEI0]\r\nRADIO1=0\r\nRADIO2=0\r\nRADIO3=0\r\ne=\r\na=A\r\n"
              "b=B\r\nc=C\r\nd=D\r\na2=45\r\nb2=55\r\nc2=45\r\nd2=55\r\nf2=6\r\ng2=144\r\n");

    // A stored page replaces its values in place and leaves the other sections alone.
    storePage(ini, 3, changedPage());
    EXPECT_EQ(loadPage(ini, 3), changedPage());
    EXPECT_EQ(loadPage(ini, 0), SettingsPage{});
    // SETTEI3's f2=2 is replaced in place by 4, and the page's other keys follow it.
    EXPECT_TRUE(readFile(path).startsWith("[SETTEI3]\r\nf2=4\r\nRADIO1=1\r\n"));
}

TEST_F(SettingsFile, LoadShowsEveryValueInsideItsControlsRange)
{
    struct Case
    {
        QByteArray lines; // of section SETTEI2; empty: no file at all
        std::function<void(SettingsPage &)> expect;
    };
    // Each case writes the file and says how the expected page differs from the initial values.
    const Case cases[] = {
            {{}, [](SettingsPage &) {}},
            {"[SETTEI1]\r\nf2=3\r\n", [](SettingsPage &) {}},
            // Above the range: the highest value or the last item.
            {"[SETTEI2]\nRADIO1=5\nRADIO2=99999999999\nRADIO3=3\na2=61\nb2=2147483647\nf2=16\n"
             "g2=145\n",
             [](SettingsPage &p) {
                 // RADIO1=5 becomes item 2 and RADIO3=3 item 2. RADIO2's 99999999999 does not fit
                 // and reads as the default 0. Thresholds stop at 60, the team count at 15 and
                 // Hits at 144.
                 p.screenItem = 2;
                 p.totalDisplayItem = 2;
                 p.redThresholds = {60, 60, 45, 55};
                 p.teamTopCount = 15;
                 p.defaultHits = 144;
             }},
            // Negative: spin edits at 0, radio groups with no item.
            {"[settei2]\nRADIO1=-1\nRADIO2=-5\nRADIO3=0xFFFFFFFF\nc2=-3\nd2=-2147483648\nf2=-1\n"
             "g2=-$1\n",
             [](SettingsPage &p) {
                 // 0xFFFFFFFF reads as -1, and the negative hex "-$1" as a negative number, so
                 // Hits stops at 0.
                 p.screenItem = p.inputAssistItem = p.totalDisplayItem = -1;
                 p.redThresholds = {45, 55, 0, 0};
                 p.teamTopCount = 0;
                 p.defaultHits = 0;
             }},
            // Junk reads as the defaults; texts are taken as they are.
            {"[SETTEI2]\nRADIO1=one\nRADIO2=\na2=4 5\nf2=0x\ng2=ten\na= \"90\" \nb=\ne=x=y\n",
             [](SettingsPage &p) {
                 // Only the quotes and spaces go from "90", an empty b is an empty label, and e
                 // splits at its first '=' only.
                 p.labels[0] = "90";
                 p.labels[1] = "";
                 p.note = "x=y";
             }},
            {QByteArray("\x00\xFF[SETTEI2\x00]\r\nf2=\x00\x01", 17), [](SettingsPage &) {}},
    };
    for (const Case &c : cases) {
        // The previous case's file is removed, so a case with no lines really has no file.
        QFile::remove(path);
        if (!c.lines.isEmpty())
            writeFile(path, c.lines);
        SettingsPage expected;
        c.expect(expected);
        EXPECT_EQ(loadPage(profile(), 2), expected) << c.lines.toStdString();
    }
}

TEST_F(SettingsFile, ARefusedStoreWritesNothingOfThePage)
{
    // A folder where the file should be: refused even for the superuser.
    writeFile(path, "[SETTEI0]\r\na=X\r\n");
    const QString blocked = dir.filePath("blocked");
    // mkpath makes a folder named velquon.INI where the file should be.
    ASSERT_TRUE(QDir().mkpath(blocked + "/velquon.INI"));
    // The second target's parent is the existing settings file.
    for (const QString &target : {blocked + "/velquon.INI", path + "/velquon.INI"}) {
        IniProfile ini = profileAt(target);
        try {
            storePage(ini, 0, changedPage());
            FAIL() << "the store was accepted";
        } catch (const Failure &e) {
            EXPECT_EQ(e.message(), target + QStringLiteral(" に書き込めません"));
        }
    }
    // Neither refusal touched the existing file.
    EXPECT_EQ(readFile(path), "[SETTEI0]\r\na=X\r\n");
}

TEST(LabelPresets, OnlyAnExactPresetTextFillsTheLabels)
{
    struct Case
    {
        QByteArray text;
        bool applies;
        DistanceLabels labels;
    };
    const DistanceLabels typed{"x", "y", "z", "w"};
    // A preset must match exactly, spaces included; on no match the labels stay as typed and the
    // call returns false.
    const Case cases[] = {
            {" A - B - C - D", true, {"A", "B", "C", "D"}},
            {"90 -70 -50 -30", true, {"90", "70", "50", "30"}},
            {"70 -60 -50 -30", true, {"70", "60", "50", "30"}},
            {"A - B - C - D", false, typed},
            {"90 -70 -50 -30 ", false, typed},
            {"90-70-50-30", false, typed},
            {"", false, typed},
    };
    EXPECT_EQ(labelPresets(),
              QList<QByteArray>({" A - B - C - D", "90 -70 -50 -30", "70 -60 -50 -30"}));
    for (const Case &c : cases) {
        DistanceLabels labels = typed;
        EXPECT_EQ(applyLabelPreset(c.text, labels), c.applies) << c.text.toStdString();
        EXPECT_EQ(labels, c.labels) << c.text.toStdString();
    }
}

namespace {

// The main window's sheet and the settings dialog, driven as the window drives them.
class SettingsDialogFlow : public velquon::test::SheetFixture
{
protected:
    IniProfile profile() const { return profileAt(path); }
    // Opens the dialog; `use` plays the user and returns true for OK.
    std::optional<int> open(const std::function<bool()> &use)
    {
        // Returns the layout from the applied screen item, or nullopt when the callback returns
        // false.
        auto layout = editSettings(sheet, form, use);
        settle();
        return layout;
    }

    QTemporaryDir dir;
    QString path = dir.filePath("velquon.INI");
    SettingsForm form{path};
};

} // namespace

TEST_F(SettingsDialogFlow, PresetAndOkApplyThePageAndStoreIt)
{
    // Hits starts at 100 and the headers outside the labels are changed, to prove the dialog
    // rewrites only what it owns.
    sheet.hitsField.setValue(100);
    const QByteArray summaryAverage = sheet.teamSummary.cell(3, 0);
    sheet.teamSummary.setCell(3, 0, "avg");
    sheet.scoreTable.setCell(TableCol::Bib, 0, "No.");
    const auto layout = open([&] {
        form.setPresetText("90 -70 -50 -30");
        form.page.teamTopCount = 4;
        form.accept();
        return true;
    });
    // Screen item 0 of the unchanged page gives layout 0.
    EXPECT_EQ(layout, 0);

    for (int d = 1; d <= DistanceCount; ++d) {
        const QByteArray label = form.page.labels[d - 1];
        // Each distance's label reaches its subtotal header with the total mark, row 0 of the end
        // grid, its ranking menu caption and every end header, such as "90-1".
        EXPECT_EQ(cell(TableCol::subtotal(d), 0), label + sj("計"));
        EXPECT_EQ(end(0, d), label);
        EXPECT_EQ(sheet.rankingMenuCaptions[d - 1], sj("個人") + label + sj("点数順"));
        for (int e = 1; e <= EndsPerDistance; ++e)
            EXPECT_EQ(cell(TableCol::end(d, e), 0), label + '-' + QByteArray::number(e));
    }
    EXPECT_EQ(cell(TableCol::subtotal(1), 0), sj("90計"));
    EXPECT_EQ(cell(TableCol::end(4, 6), 0), "30-6");
    EXPECT_EQ(sheet.settings.DistanceLabel, DistanceLabels({"90", "70", "50", "30"}));
    EXPECT_EQ(sheet.teamSummary.cell(1, 0), sj("上位4名計"));
    EXPECT_EQ(sheet.settings.TeamTopCount, 4);
    // Only the label headers are rewritten.
    EXPECT_EQ(cell(TableCol::Bib, 0), "No.");
    EXPECT_EQ(sheet.teamSummary.cell(3, 0), "avg");
    // Confirms the cell was really changed, so the "avg" check above means something.
    EXPECT_NE(summaryAverage, "avg");

    const IniProfile ini = profile();
    EXPECT_EQ(ini.ReadString("SETTEI0", "a", {}), "90");
    EXPECT_EQ(ini.ReadString("SETTEI0", "d", {}), "30");
    // f2 holds the team top count.
    EXPECT_EQ(ini.ReadInteger("SETTEI0", "f2", 0), 4);
    // The Hits field follows the page (144 here), and the current row with it.
    EXPECT_EQ(sheet.hitsField.value(), 144);
    EXPECT_EQ(cell(TableCol::Hits, 1), "144");
}

TEST_F(SettingsDialogFlow, ModesThresholdsAndLayoutFollowTheRadioItems)
{
    struct Case
    {
        int screen, assist, totals;
        std::optional<int> layout;
        // Assist items map to modes 0, 2 and 3 as given, while totals items 0, 1 and 2 map to
        // modes 1, 2 and 0. Item -1 keeps the mode.
        int assistMode, totalMode; // from InputAssistMode 1, TotalDisplayMode 2
    };
    const Case cases[] = {
            {0, 0, 0, 0, 0, 1},
            {1, 2, 1, 1, 2, 2},
            {2, 3, 2, 2, 3, 0},
            {-1, -1, -1, std::nullopt, 1, 2}, // no item: nothing of it changes
    };
    for (const Case &c : cases) {
        sheet.settings.InputAssistMode = 1;
        sheet.settings.TotalDisplayMode = 2;
        const auto layout = open([&] {
            form.page.screenItem = c.screen;
            form.page.inputAssistItem = c.assist;
            form.page.totalDisplayItem = c.totals;
            // The last threshold differs per case, so each case's values are seen to be applied.
            form.page.redThresholds = {1, 2, 3, c.screen + 10};
            return true;
        });
        EXPECT_EQ(layout, c.layout) << c.screen;
        EXPECT_EQ(sheet.settings.InputAssistMode, c.assistMode) << c.screen;
        EXPECT_EQ(sheet.settings.TotalDisplayMode, c.totalMode) << c.screen;
        EXPECT_EQ(sheet.settings.ScreenMode, c.screen);
        EXPECT_EQ(sheet.settings.Radio2Item, c.assist);
        EXPECT_EQ(sheet.settings.Radio3Item, c.totals);
        EXPECT_EQ(sheet.settings.RedThreshold, (std::array<int, 4>{1, 2, 3, c.screen + 10}));
    }
}

TEST_F(SettingsDialogFlow, OpeningPresetsRadioItemsAndLabelsAndKeepsTheRest)
{
    // ScreenMode 5 is past the last item and is shown as 2, while Radio2Item -2 is shown as no
    // item, -1.
    sheet.settings.ScreenMode = 5;
    sheet.settings.Radio2Item = -2;
    sheet.settings.Radio3Item = 1;
    // Row 0 of the end grid holds the distance labels, so distance 2 opens as "70m".
    sheet.endGrid.setCell(0, 2, "70m");
    form.page.note = "kept";
    form.page.teamTopCount = 9;
    form.page.labels = {"p", "q", "r", "s"};
    int shownChanges = 0;
    form.onPageChanged = [&] { ++shownChanges; };
    SettingsPage seen;
    open([&] {
        seen = form.page;
        return false;
    });
    EXPECT_GE(shownChanges, 1);
    EXPECT_EQ(seen.screenItem, 2);
    EXPECT_EQ(seen.inputAssistItem, -1);
    EXPECT_EQ(seen.totalDisplayItem, 1);
    EXPECT_EQ(seen.labels, DistanceLabels({"A", "70m", "C", "D"}));
    EXPECT_EQ(seen.note, "kept");
    EXPECT_EQ(seen.teamTopCount, 9);
}

TEST_F(SettingsDialogFlow, SwitchingPagesThenCancelStoresTheLeftPageAndAppliesNothing)
{
    // SETTEI1 already holds a Hits above the range and radio item 2.
    writeFile(path, "[SETTEI1]\r\na=x\r\ng2=200\r\nRADIO2=2\r\n");
    const ProgramSettings before = sheet.settings;
    const QByteArray header = cell(TableCol::subtotal(1), 0);
    const auto layout = open([&] {
        form.setPresetText("70 -60 -50 -30");
        form.page.defaultHits = 72;
        // Leaving page 0 stores it, even though the dialog then ends with Cancel.
        form.changeTab(1);
        return false;
    });
    EXPECT_EQ(layout, std::nullopt);
    EXPECT_EQ(sheet.settings, before);
    EXPECT_EQ(cell(TableCol::subtotal(1), 0), header);
    EXPECT_EQ(sheet.hitsField.value(), 144);

    const IniProfile ini = profile();
    EXPECT_EQ(ini.ReadString("SETTEI0", "a", {}), "70");
    EXPECT_EQ(ini.ReadInteger("SETTEI0", "g2", 0), 72);
    // SETTEI1 is untouched, and the stored page 0 was appended after it.
    EXPECT_TRUE(readFile(path).startsWith("[SETTEI1]\r\na=x\r\ng2=200\r\nRADIO2=2\r\n[SETTEI0]"));

    // Page 2 shows at the next opening, as loaded (its Hits at the highest value); the
    // radio groups and labels come from the sheet.
    SettingsPage seen;
    open([&] {
        seen = form.page;
        return false;
    });
    EXPECT_EQ(form.tab(), 1);
    EXPECT_EQ(seen.defaultHits, 144);
    // The radio items come from the sheet (0), not from the file's RADIO2=2, and the labels are A
    // to D rather than the file's "x".
    EXPECT_EQ(seen.inputAssistItem, 0);
    EXPECT_EQ(seen.labels, DistanceLabels({"A", "B", "C", "D"}));
}

TEST_F(SettingsDialogFlow, AFreshPageLoadsTheInitialValues)
{
    writeFile(path, "[SETTEI0]\r\na=90\r\n");
    form.page = changedPage();
    // Page 5 is absent from the file, so it shows the initial values.
    form.changeTab(5);
    EXPECT_EQ(form.page, SettingsPage{});
    form.changeTab(0);
    EXPECT_EQ(form.page.labels[0], "90");
    EXPECT_EQ(loadPage(profile(), 5), SettingsPage{});
}

TEST_F(SettingsDialogFlow, HitsInitialValueReachesTheCurrentRowAndLaterSelections)
{
    // Row 5 is current when the dialog applies its Hits, and row 7 is selected only afterwards.
    select(5);
    open([&] {
        form.page.defaultHits = 72;
        form.accept();
        return true;
    });
    EXPECT_EQ(sheet.hitsField.value(), 72);
    EXPECT_EQ(cell(TableCol::Hits, 5), "72");
    EXPECT_EQ(sheet.settings.DefaultHits, 72);
    select(7);
    EXPECT_EQ(cell(TableCol::Hits, 7), "72");
    EXPECT_EQ(sheet.hitsField.value(), 72);
}

TEST_F(SettingsDialogFlow, OkOnPage4AppliesNowButARestartTakesPage1)
{
    open([&] {
        form.page.labels = {"P1", "B", "C", "D"};
        // Switching tabs stores page 0 with P1; OK then applies page 3 to the sheet.
        form.changeTab(3);
        form.page.labels = {"P4", "B", "C", "D"};
        form.page.teamTopCount = 3;
        form.accept();
        return true;
    });
    EXPECT_EQ(sheet.settings.DistanceLabel[0], "P4");
    EXPECT_EQ(sheet.settings.TeamTopCount, 3);

    const ProgramSettings restarted = readStartupSettings(profile());
    EXPECT_EQ(restarted.DistanceLabel[0], "P1");
    // On restart, readStartupSettings takes page 0, which still has the initial team count of 6.
    EXPECT_EQ(restarted.TeamTopCount, 6);
}

TEST_F(SettingsDialogFlow, ARefusedStoreKeepsTheDialogOpenOnItsPage)
{
    // The settings file's folder is a regular file, so the store is refused.
    writeFile(dir.filePath("plain"), "x");
    SettingsForm blocked(dir.filePath("plain/velquon.INI"));
    blocked.page = changedPage();
    // The failed store leaves the form on tab 0 with its page unchanged.
    EXPECT_THROW(blocked.changeTab(2), Failure);
    EXPECT_EQ(blocked.tab(), 0);
    EXPECT_EQ(blocked.page, changedPage());

    const ProgramSettings before = sheet.settings;
    bool refused = false;
    // accept() throws, and the callback turns that into Cancel, so nothing is applied.
    const auto layout = editSettings(sheet, blocked, [&] {
        try {
            blocked.accept();
        } catch (const Failure &e) {
            refused = e.message().endsWith(QStringLiteral("plain/velquon.INI に書き込めません"));
            return false; // the user gives up with Cancel
        }
        return true;
    });
    EXPECT_TRUE(refused);
    EXPECT_EQ(layout, std::nullopt);
    EXPECT_EQ(sheet.settings, before);
}

// The repeated names of the printed sheets: off while the file says nothing, and the file
// is left alone until the choice is made.
TEST_F(SettingsFile, RepeatNamesIsOffUntilChosenAndKeepsTheRestOfTheFile)
{
    const QByteArray before = "[SETTEI0]\r\ne=note\r\n";
    velquon::test::writeFile(path, before);
    // Reading does not add a PRINT section to the file.
    EXPECT_FALSE(readRepeatNames(path));
    EXPECT_EQ(velquon::test::readFile(path), before);
    writeRepeatNames(path, true);
    EXPECT_TRUE(readRepeatNames(path));
    // The choice appends its own section and leaves the rest of the file as it was.
    EXPECT_EQ(velquon::test::readFile(path), before + "[PRINT]\r\nRepeatNames=1\r\n");
    writeRepeatNames(path, false);
    EXPECT_FALSE(readRepeatNames(path));
}

// A comma in a distance label would split the sheet's header row: refused from the dialog,
// replaced by "，" when it comes from the settings file (at start-up, with a note).
TEST_F(SettingsFile, ACommaInADistanceLabelNeverReachesTheHeaderRow)
{
    writeFile(path, "[SETTEI0]\r\na=9,0m\r\nb=70\r\n");
    SettingsPage page = changedPage();
    page.labels[2] = "5,0";
    IniProfile ini = profile();
    try {
        storePage(ini, 0, page);
        FAIL() << "a label with a comma was stored";
    } catch (const Failure &e) {
        EXPECT_EQ(e.message(), QStringLiteral("距離の表示名にカンマ（,）は使えません"));
    }
    // The refused page wrote nothing, not even its labels without commas.
    EXPECT_EQ(readFile(path), "[SETTEI0]\r\na=9,0m\r\nb=70\r\n");

    const QByteArray replaced = sj("9，0m");
    // Loading swaps the ASCII comma for the full-width one.
    EXPECT_EQ(loadPage(ini, 0).labels[0], replaced);
    QString note;
    const ProgramSettings settings = readStartupSettings(ini, &note);
    EXPECT_EQ(settings.DistanceLabel[0], replaced);
    EXPECT_EQ(note, labelCommasReplacedNote());
    Sheet sheet(settings);
    // With the replaced label, the header line has exactly TableCol::Count - 1 commas, so no extra
    // column appears.
    EXPECT_EQ(sheet.scoreTable.fileContent(',').split('\r').first().count(','),
              TableCol::Count - 1);

    // A two-byte character keeps its bytes; a file without commas gives no note.
    writeFile(path, "[SETTEI0]\r\na=" + sj("九〇") + "\r\n");
    note.clear();
    EXPECT_EQ(readStartupSettings(profile(), &note).DistanceLabel[0], sj("九〇"));
    EXPECT_TRUE(note.isEmpty());
}
