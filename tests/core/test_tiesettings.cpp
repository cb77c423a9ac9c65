/*
 * Checks how the tie-break choices are stored and used. The settings page writes and reads the
 * TieBreak, TieTitle and TiePlaces keys in the profile, start-up settings read them from page 0,
 * and the settings dialog applies them to the sheet. It also checks the parsing of the places
 * list, which ties are marked for those places, the tied archers offered for a shoot-off, and the
 * rule's caption in the results page title. The fixture writes into a temporary folder that is
 * removed along with it.
 */
#include "filehelpers.h"
#include "scoretable.h"
#include "test_sheet_fixture.h"

#include "publish/resultspage.h"
#include "results/tiemarks.h"
#include "settings/iniprofile.h"
#include "settings/settingspages.h"
#include "settings/startupsettings.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace velquon;
using velquon::test::readFile;
using velquon::test::sj;
using velquon::test::writeFile;

namespace {

class TieSettings : public ::testing::Test
{
protected:
    // Each call builds a fresh profile on the same file, so what one profile wrote is read back
    // from disk.
    IniProfile profile() const
    {
        IniProfile ini(ProgramLocations{});
        ini.setFileName(path);
        return ini;
    }

    QTemporaryDir dir;
    QString path = dir.filePath("velquon.INI");
};

// What storePage writes for a default page, in order and with CRLF endings. The tie keys come
// after these.
const QByteArray kDefaultKeys = "RADIO1=0\r\nRADIO2=0\r\nRADIO3=0\r\ne=\r\na=A\r\nb=B\r\nc=C\r\n"
                                "d=D\r\na2=45\r\nb2=55\r\nc2=45\r\nd2=55\r\nf2=6\r\ng2=144\r\n";

} // namespace

// The tie keys follow "g2" once one of them is chosen, and stay for good: a page set back to
// the defaults writes them again, so the file never keeps a rule that was taken back.
TEST_F(TieSettings, KeysAreWrittenOnceChosenAndReadBack)
{
    IniProfile ini = profile();
    SettingsPage page;
    // A page whose tie settings were never touched writes no tie keys.
    storePage(ini, 1, page);
    EXPECT_EQ(readFile(path), "[SETTEI1]\r\n" + kDefaultKeys);

    page.tieBreakItem = 2;
    page.tieMarkPlaces = "3, 8";
    storePage(ini, 1, page);
    EXPECT_EQ(readFile(path),
              "[SETTEI1]\r\n" + kDefaultKeys + "TieBreak=2\r\nTieTitle=0\r\nTiePlaces=3, 8\r\n");
    // Loading page 1 gives back the page that was stored.
    EXPECT_EQ(loadPage(ini, 1), page);

    // Once written, the tie keys stay, now with their default values.
    storePage(ini, 1, SettingsPage{});
    EXPECT_EQ(readFile(path),
              "[SETTEI1]\r\n" + kDefaultKeys + "TieBreak=0\r\nTieTitle=0\r\nTiePlaces=\r\n");
    EXPECT_EQ(loadPage(ini, 1), SettingsPage{});
}

TEST_F(TieSettings, StartUpReadsTheRuleOfPageOneAndAnOldFileAsTodaysRule)
{
    struct Case
    {
        QByteArray lines;
        TieBreakRule rule;
        bool onPage;
        QByteArray places;
        int itemShown; // by the dialog's page
    };
    // Start-up takes the rule from page 0, and a file without tie keys gives HitsTensXs. Key names
    // match regardless of letter case. TieBreak=7 and -1 start with the default rule, yet the page
    // shows 7 as item 2 and keeps -1, and a non-number reads as item 0.
    const Case cases[] = {
            {"f2=3\r\n", TieBreakRule::HitsTensXs, false, "", 0},
            {"TieBreak=1\r\nTieTitle=1\r\nTiePlaces=8\r\n", TieBreakRule::TensXs, true, "8", 1},
            {"tiebreak=2\r\n", TieBreakRule::XsTens, false, "", 2},
            {"TieBreak=7\r\n", TieBreakRule::HitsTensXs, false, "", 2},
            {"TieBreak=-1\r\n", TieBreakRule::HitsTensXs, false, "", -1},
            {"TieBreak=x\r\n", TieBreakRule::HitsTensXs, false, "", 0},
    };
    for (const Case &c : cases) {
        // The file is rewritten for each case, so no key from an earlier case remains.
        writeFile(path, "[SETTEI0]\r\n" + c.lines);
        const ProgramSettings settings = readStartupSettings(profile());
        EXPECT_EQ(settings.TieBreak, c.rule) << c.lines.constData();
        EXPECT_EQ(settings.TieBreakOnResultsPage, c.onPage) << c.lines.constData();
        EXPECT_EQ(settings.TieMarkPlaces, c.places) << c.lines.constData();
        EXPECT_EQ(loadPage(profile(), 0).tieBreakItem, c.itemShown) << c.lines.constData();
    }
}

// The group is left as the dialog last closed, as the spin edits are.
TEST_F(TieSettings, OkAppliesThePageAndTheGroupKeepsItsChoices)
{
    // The callback stands in for the dialog: it changes the page and returns whether OK was
    // pressed.
    Sheet sheet{ProgramSettings{}};
    SettingsForm form(path);
    form.page.tieBreakItem = 1;
    form.page.tieBreakOnPage = true;
    form.page.tieMarkPlaces = "8";
    // OK applies item 2 as XsTens, together with the title flag and the places.
    editSettings(sheet, form, [&] {
        form.page.tieBreakItem = 2;
        return true;
    });
    EXPECT_EQ(sheet.settings.TieBreak, TieBreakRule::XsTens);
    EXPECT_TRUE(sheet.settings.TieBreakOnResultsPage);
    EXPECT_EQ(sheet.settings.TieMarkPlaces, "8");

    // This is set directly on the sheet. The next dialog still opens with the page's last choices,
    // and cancelling it keeps the sheet's TensXs.
    sheet.settings.TieBreak = TieBreakRule::TensXs;
    editSettings(sheet, form, [&] {
        EXPECT_EQ(form.page.tieBreakItem, 2);
        EXPECT_EQ(form.page.tieMarkPlaces, "8");
        return false;
    });
    EXPECT_EQ(sheet.settings.TieBreak, TieBreakRule::TensXs);
}

TEST(TieMarks, PlacesAreWholeNumbersAboveZero)
{
    struct Case
    {
        const char *text;
        std::vector<int> places;
    };
    // Commas and spaces both act as separators. Zero, negatives, words and fractions are dropped.
    const Case cases[] = {
            {"", {}},
            {"8", {8}},
            {" 3, 8 ", {3, 8}},
            {"3 8,,16", {3, 8, 16}},
            {"0,-2,x,2.5,8", {8}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(tieMarkPlaces(c.text), c.places) << c.text;
}

TEST(TieMarks, EveryTieOrOnlyTiesAcrossANamedPlace)
{
    // The ranks are 1, 2, 2, 4, 5, 5, giving two ties: {2,2} over ranks 2 to 3 and {5,2} over
    // ranks 5 to 6.
    const SortGrid table = velquon::test::scoreTable(
            {"1,a,,600", "2,b,,590", "3,c,,590", "4,d,,580", "5,e,,570", "6,f,,570"});
    const auto marks = [&](QByteArrayView places) {
        QStringList texts;
        for (const std::optional<SharedRank> &mark :
             markedTies(table, TieBreakRule::TensXs, {}, places))
            texts << (mark ? tieMarkText(*mark) : QStringLiteral("-"));
        return texts.join(QLatin1Char('|'));
    };
    // Empty places mark every tie. Place 2 is crossed only by the first tie and place 5 only by
    // the second. Places 3 and 8 are crossed by neither, since 3 is the first tie's last rank.
    EXPECT_EQ(marks(""),
              QStringLiteral("-|同順位 2 名（2 位）|同順位 2 名（2 位）|-|"
                             "同順位 2 名（5 位）|同順位 2 名（5 位）"));
    EXPECT_EQ(marks("2"), QStringLiteral("-|同順位 2 名（2 位）|同順位 2 名（2 位）|-|-|-"));
    EXPECT_EQ(marks("3, 8"), QStringLiteral("-|-|-|-|-|-"));
    EXPECT_EQ(marks("5"), QStringLiteral("-|-|-|-|同順位 2 名（5 位）|同順位 2 名（5 位）"));
}

TEST(TieMarks, TheTiedArchersOfARowForTheShootOff)
{
    // b, c and d tie on 590 at rank 2. Asking from row 2 or row 4 gives the same run, and an
    // untied row gives only its own archer.
    const SortGrid table = velquon::test::scoreTable(
            {"1,a,,600", "2,b,,590", "3,c,,590", "4,d,,590", "5,e,,580"});
    struct Case
    {
        int row;
        int rank;
        std::vector<QByteArray> names;
    };
    const Case cases[]
            = {{1, 1, {"a"}}, {2, 2, {"b", "c", "d"}}, {4, 2, {"b", "c", "d"}}, {5, 5, {"e"}}};
    for (const Case &c : cases) {
        int rank = 0;
        const ShootOff tied = tiedArchers(table, TieBreakRule::XsTens, c.row, &rank);
        std::vector<QByteArray> names;
        for (const ShootOffArcher &archer : tied.order)
            names.push_back(archer.name);
        EXPECT_EQ(names, c.names) << c.row;
        EXPECT_EQ(rank, c.rank) << c.row;
    }
}

TEST(TieTitle, TheRuleIsNamedOnTheTitleLineOnlyWhenAsked)
{
    ProgramSettings settings;
    settings.TieBreak = TieBreakRule::XsTens;
    EXPECT_EQ(resultsPageTitle(sj("大会"), settings), sj("大会"));
    settings.TieBreakOnResultsPage = true;
    // The caption of the sheet's rule is added in full-width parentheses.
    EXPECT_EQ(resultsPageTitle(sj("大会"), settings), sj("大会（合計→X→10）"));

    QTemporaryDir dir;
    Sheet sheet{settings};
    const QString page = writeResultsPage(sheet, {sj("大会"), 0, dir.filePath("k.html"), {}});
    // The page is written with CRLF, so splitting on '\n' leaves a '\r' at the end of each line.
    const QList<QByteArray> lines = readFile(page).split('\n');
    EXPECT_EQ(lines.at(2), sj("<TITLE>大会（合計→X→10）</TITLE>\r"));
    EXPECT_EQ(lines.at(4), sj("<H1><CENTER>大会（合計→X→10）</CENTER></H1>\r"));
}
