/*
 * Checks that shoot-offs are kept in a JSON sidecar beside each sheet file while the sheet file's
 * own bytes stay as they are. The first two tests call sidecarContent and parseSidecar directly;
 * parseSidecar gives std::nullopt for any content it refuses. The fixture tests run openSheet,
 * saveSheet and switchToListedSheet with scripted dialog answers, then read the sheet and its
 * sidecar straight from the test folder. Names are held as code page 932 bytes in memory and must
 * come back the same after a save and an open.
 */
#include "files/sheetcommands.h"
#include "files/sheetsidecar.h"
#include "results/rankings.h"
#include "test_files_fixture.h"
#include "text/cp932.h"

using namespace velquon;
using namespace velquon::test;

namespace {

// Each entry pairs a bib with a name. The names are code page 932 bytes, so a save has to convert
// them and an open has to convert them back. The second shoot-off has an empty bib.
ShootOffs japaneseShootOffs()
{
    return {ShootOff{{{"3", cp932(QStringLiteral("山田　花子"))}, {"1", "name1"}}},
            // Archers who are no longer in the table stay in the sidecar.
            ShootOff{{{"98", "gone"}, {"", cp932(QStringLiteral("髙橋"))}, {"7", "name7"}}}};
}

class Sidecar : public FilesFixture
{
protected:
    void open(const QString &file)
    {
        // The answers are used in order: No for the first question the open asks, then the file to
        // open.
        dialogs.answer(DialogButton::No).file(file);
        openSheet(sheet, dialogs);
    }
    void save(const QString &typed)
    {
        // A save asks one thing only, the file name, so the typed name is the only answer
        // scripted.
        dialogs.file(typed);
        saveSheet(sheet, dialogs);
    }
};

} // namespace

TEST(SidecarContent, RoundTripsShootOffsInUtf8)
{
    const SheetSidecar sidecar{japaneseShootOffs()};
    const QByteArray content = sidecarContent(sidecar);
    EXPECT_TRUE(content.contains("山田　花子"));
    EXPECT_EQ(parseSidecar(content), sidecar);
    // An empty sidecar also round-trips. This is what a save writes when the shoot-offs a sidecar
    // held have been cleared.
    EXPECT_EQ(parseSidecar(sidecarContent({})), SheetSidecar{});
}

TEST(SidecarContent, BrokenContentIsRefused)
{
    QByteArray manyShootOffs = R"({"velquonSidecar": 1, "shootOffs": [)";
    // The loop runs from 0 to MaxSidecarShootOffs inclusive, so there is one entry more than the
    // limit. A comma goes before every entry but the first.
    for (int i = 0; i <= MaxSidecarShootOffs; ++i)
        manyShootOffs += QByteArray(i ? "," : "") + R"({"order": []})";
    manyShootOffs += "]}";
    // One refusal each: no content, unfinished JSON, an array at the top, bytes before the brace,
    // no version, version 2, shootOffs not an array, an entry that is no object, a missing name, a
    // numeric bib, a string in order, too many shoot-offs, and one byte over MaxSidecarBytes.
    const QByteArray cases[] = {
            "",
            "{",
            "[]",
            "\xff\xfe{}",
            R"({"shootOffs": []})",
            R"({"velquonSidecar": 2, "shootOffs": []})",
            R"({"velquonSidecar": 1, "shootOffs": {}})",
            R"({"velquonSidecar": 1, "shootOffs": [1]})",
            R"({"velquonSidecar": 1, "shootOffs": [{"order": [{"bib": "1"}]}]})",
            R"({"velquonSidecar": 1, "shootOffs": [{"order": [{"bib": 1, "name": "a"}]}]})",
            R"({"velquonSidecar": 1, "shootOffs": [{"order": ["a"]}]})",
            // A name code page 932 cannot hold could never match a cell.
            R"({"velquonSidecar": 1, "shootOffs": [{"order": [{"bib": "1", "name": "😀"}]}]})",
            manyShootOffs,
            QByteArray(MaxSidecarBytes + 1, ' '),
    };
    for (const QByteArray &content : cases)
        EXPECT_EQ(parseSidecar(content), std::nullopt) << content.left(80).constData();
}

// The sheet file keeps its bytes; the shoot-offs come back with the sheet.
TEST_F(Sidecar, ShootOffsSurviveSaveAndOpenBesideAnUnchangedSheetFile)
{
    open(sheetAt("day.csv", 8));
    save(path("plain.csv"));
    // Without shoot-offs no sidecar is created. A sidecar's name is the sheet's name with
    // ".velquon.json" added.
    EXPECT_FALSE(QFile::exists(path("plain.csv.velquon.json")));

    sheet.shootOffs = japaneseShootOffs();
    save(path("tied.csv"));
    // The sheet file is the same byte for byte whether or not shoot-offs were saved with it.
    EXPECT_EQ(read(path("tied.csv")), read(path("plain.csv")));
    EXPECT_EQ(parseSidecar(read(path("tied.csv.velquon.json"))), SheetSidecar{japaneseShootOffs()});

    newSheet(sheet);
    EXPECT_TRUE(sheet.shootOffs.empty());
    open(path("tied.csv"));
    EXPECT_EQ(sheet.shootOffs, japaneseShootOffs());
    open(path("plain.csv"));
    // Opening a sheet that has no sidecar clears the shoot-offs left from the sheet opened before.
    EXPECT_TRUE(sheet.shootOffs.empty());
    EXPECT_TRUE(dialogs.allAnswered());

    // Cleared shoot-offs empty the sidecar that had them.
    open(path("tied.csv"));
    sheet.shootOffs.clear();
    save(path("tied.csv"));
    // The old sidecar is overwritten with empty content rather than left holding the cleared
    // shoot-offs.
    EXPECT_EQ(parseSidecar(read(path("tied.csv.velquon.json"))), SheetSidecar{});
}

TEST_F(Sidecar, TheFileListSavesAndReadsTheSidecarToo)
{
    write(path("a.csv"), sheetFile(3));
    write(path("b.csv"), sheetFile(4));
    write(sidecarPath(path("b.csv")), sidecarContent({japaneseShootOffs()}));
    open(path("a.csv"));
    sheet.shootOffs = {ShootOff{{{"1", "name1"}, {"2", "name2"}}}};
    // Switching saves the current sheet's shoot-offs into a.csv's sidecar before it loads b.csv
    // and b.csv's sidecar.
    switchToListedSheet(sheet, dialogs, path("b.csv"));
    EXPECT_EQ(sheet.shootOffs, japaneseShootOffs());
    EXPECT_EQ(parseSidecar(read(sidecarPath(path("a.csv"))))->shootOffs,
              (ShootOffs{ShootOff{{{"1", "name1"}, {"2", "name2"}}}}));
}

TEST_F(Sidecar, ABrokenSidecarIsReportedIgnoredAndLeftAsItIs)
{
    const QString file = sheetAt("broken.csv", 5);
    const QString side = sidecarPath(file);
    // The JSON ends inside the array, so parseSidecar refuses it.
    write(side, "{\"velquonSidecar\": 1, \"shootOffs\": [");
    sheet.shootOffs = japaneseShootOffs();
    // The Ok at the end acknowledges the error message about the sidecar.
    dialogs.answer(DialogButton::No).file(file).answer(DialogButton::Ok);
    openSheet(sheet, dialogs);
    EXPECT_TRUE(dialogs.allAnswered());
    EXPECT_EQ(sheet.sheetFileName, file);
    EXPECT_EQ(sheet.scoreTable.rowCount(), 6);
    // The sheet still loads. Only its shoot-offs are dropped, including the ones set before the
    // open.
    EXPECT_TRUE(sheet.shootOffs.empty());
    const auto &asked = dialogs.asked();
    ASSERT_EQ(asked.size(), 3);
    EXPECT_EQ(asked.back().kind, DialogRequest::Kind::Error);
    EXPECT_EQ(asked.back().text, side + QStringLiteral(" は読み込めないため無視しました"));

    save(file);
    // A save without shoot-offs leaves the unreadable sidecar exactly as it was. Only a save that
    // has shoot-offs replaces it.
    EXPECT_EQ(read(side), "{\"velquonSidecar\": 1, \"shootOffs\": [");
    sheet.shootOffs = japaneseShootOffs();
    save(file);
    EXPECT_EQ(parseSidecar(read(side)), SheetSidecar{japaneseShootOffs()});
}

TEST_F(Sidecar, ASidecarThatCannotBeWrittenFailsTheSave)
{
    const QString file = sheetAt("day.csv", 3);
    // A folder sitting at the sidecar's path makes the sidecar write fail, and saveSheet reports
    // this by throwing Failure.
    QDir(dir.path()).mkdir(QFileInfo(sidecarPath(file)).fileName());
    sheet.shootOffs = japaneseShootOffs();
    dialogs.file(file);
    EXPECT_THROW(saveSheet(sheet, dialogs), Failure);
}

// The shoot-off entered for a tie decides the ranks after the sheet is opened again.
TEST_F(Sidecar, AReopenedSheetRanksByItsShootOffs)
{
    write(path("tie.csv"), sheetFile(3, [](int r, QList<QByteArray> &fields) {
              // Every row gets the same tens count. Hits are 100 plus the row index, so each row
              // can be told apart.
              fields[TableCol::Tens] = "3";
              fields[TableCol::Hits] = QByteArray::number(100 + r);
          }));
    open(path("tie.csv"));
    sheet.settings.TieBreak = TieBreakRule::TensXs;
    rankByScoreWithRanks(sheet);
    EXPECT_EQ(sheet.scoreTable.cell(TableCol::Remark1, 3), "1");
    // The shoot-off puts archer 2 first, then 3, then 1. After the reopen this order must decide
    // the ranks.
    sheet.shootOffs = {ShootOff{{{"2", "name2"}, {"3", "name3"}, {"1", "name1"}}}};
    save(path("tie.csv"));
    newSheet(sheet);
    open(path("tie.csv"));
    rankByScoreWithRanks(sheet);
    QByteArrayList order, ranks;
    for (int row = 1; row <= 3; ++row) {
        order << sheet.scoreTable.cell(TableCol::Name, row);
        ranks << sheet.scoreTable.cell(TableCol::Remark1, row);
    }
    EXPECT_EQ(order.join('|'), "name2|name3|name1");
    EXPECT_EQ(ranks.join('|'), "1|2|3");
}
