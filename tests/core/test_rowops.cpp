/*
 * Tests the sheet's row operations: inserting an empty archer at the current row, deleting the
 * current archer, and inserting a team answered through a team dialog. The RowOperations fixture
 * builds numbered archers and runs each operation through insertArcher, deleteArcher or
 * insertTeam. It then calls settle so the edit panel catches up, and reads the table back as one
 * string of bibs. ScriptedDialogs records every dialog an operation asks, and ScriptedTeamDialog
 * returns a preset answer while noting whether it was cleared before it was shown. Both kinds of
 * insert are checked against the 999-archer cap, with the table always one row longer than the
 * archer count.
 */
#include "files/rowoperations.h"
#include "scripteddialogs.h"
#include "test_sheet_fixture.h"

using namespace velquon;
using namespace velquon::test;

namespace {

// The team dialog answered by the test; records that it was emptied before it was shown.
class ScriptedTeamDialog : public TeamDialog
{
public:
    // clear() only raises a flag; runModal copies it, so a test can tell whether emptying happened
    // before the dialog was shown rather than after.
    void clear() override { cleared = true; }
    std::optional<TeamEntries> runModal() override
    {
        // Taken at show time: a clear() that came after runModal would leave shownEmptied false.
        shownEmptied = cleared;
        return answer;
    }

    // std::nullopt plays the user's Cancel; an engaged value is what the user typed and confirmed.
    std::optional<TeamEntries> answer;
    // The dialog never lowers this flag itself, so a test that reuses the dialog must reset it
    // between cases.
    bool cleared = false;
    bool shownEmptied = false;
};

class RowOperations : public SheetFixture
{
protected:
    // n archers with bib "b<r>" and name "n<r>", every archer once selected.
    void archers(int n)
    {
        // Row 0 of the score table holds the headers, so n archers need n + 1 rows, and the count
        // field is kept in step with that.
        sheet.archerCountField.setValue(n);
        sheet.scoreTable.setRowCount(n + 1);
        for (int r = 1; r <= n; ++r) {
            sheet.scoreTable.setCell(TableCol::Bib, r, "b" + QByteArray::number(r));
            sheet.scoreTable.setCell(TableCol::Name, r, "n" + QByteArray::number(r));
            // Hits, Tens and Xs start at "9", so an insert that writes the fresh defaults ("72",
            // "0", "0") is told apart from a row that kept old values.
            for (int col : {TableCol::Hits, TableCol::Tens, TableCol::Xs})
                sheet.scoreTable.setCell(col, r, "9");
        }
        // The cells were written under the panel: show row 1 anew.
        sheet.scoreTable.setRow(1);
        sheet.loadArcher(1);
        // Lets the queued panel updates run before the test looks at the sheet.
        settle();
    }
    // Bibs of rows 1 to the last, "-" for an empty one.
    std::string bibs() const
    {
        QList<QByteArray> texts;
        // Starts at 1 to skip the header row; an empty bib shows as "-" so blank rows keep their
        // place, as in "b1 - b2".
        for (int r = 1; r < sheet.scoreTable.rowCount(); ++r) {
            const QByteArray bib = cell(TableCol::Bib, r);
            texts.append(bib.isEmpty() ? "-" : bib);
        }
        return texts.join(' ').toStdString();
    }
    void insert()
    {
        // The dialogs are passed because an insert past the cap asks a message through them.
        insertArcher(sheet, dialogs);
        settle();
    }
    void remove()
    {
        deleteArcher(sheet);
        settle();
    }
    void insertTeamFrom(const std::optional<TeamEntries> &entries)
    {
        team.answer = entries;
        velquon::insertTeam(sheet, dialogs, team);
        settle();
    }
    void expectTooManyArchersShown()
    {
        // ASSERT rather than EXPECT, so the at(0) checks below never run on an empty list.
        ASSERT_EQ(dialogs.asked().size(), 1);
        EXPECT_EQ(dialogs.asked().at(0).kind, DialogRequest::Kind::Message);
        EXPECT_EQ(dialogs.asked().at(0).caption, QString());
        EXPECT_EQ(dialogs.asked().at(0).text,
                  QStringLiteral("これ以上選手を追加できません（最大999人）"));
        // A plain message with no caption, the too-many-archers text and a single OK button.
        EXPECT_EQ(dialogs.asked().at(0).buttons, QStringList{"OK"});
    }

    // Tests queue the button the user will press with answer() before any operation that may ask.
    ScriptedDialogs dialogs;
    ScriptedTeamDialog team;
};

TEST_F(RowOperations, InsertAtTheCurrentRow)
{
    // The new row's Hits must come from this setting, not from the 9 the fixture wrote.
    sheet.settings.DefaultHits = 72;
    archers(20);
    select(5);
    insert();
    // The empty row goes in before b5, so every archer from b5 on moves down one.
    EXPECT_EQ(bibs(), "b1 b2 b3 b4 - b5 b6 b7 b8 b9 b10 b11 b12 b13 b14 b15 b16 b17 b18 b19 b20");
    EXPECT_EQ(archerRow(), 5);
    EXPECT_EQ(sheet.archerCountField.value(), 21);
    EXPECT_EQ(sheet.scoreTable.rowCount(), 22);
    // The three cells from column 8 are expected to be the new row's Hits of 72 and zero Tens and
    // Xs.
    EXPECT_EQ(sheet.scoreTable.rowTexts(5).mid(8, 3), (QList<QByteArray>{"72", "0", "0"}));
    EXPECT_EQ(cell(TableCol::Name, 5), QByteArray());
    EXPECT_EQ(sheet.hitsField.value(), 72);
    // The panel shows the new, empty row, not the archer who moved to row 6.
    EXPECT_TRUE(sheet.nameField.text().isEmpty());
    EXPECT_TRUE(dialogs.asked().isEmpty());
}

TEST_F(RowOperations, Delete)
{
    const struct
    {
        const char *what;
        int archers, current;
        std::string bibs;
        int currentAfter;
    } cases[] = {
            {"the next archer moves up and is current", 6, 5, "b1 b2 b3 b4 b6", 5},
            {"the last row: the new last row is current", 6, 6, "b1 b2 b3 b4 b5", 5},
            {"the first row", 3, 1, "b2 b3", 1},
            {"the only archer row stays", 1, 1, "b1", 1},
    };
    // Every case rebuilds its archers, so no case sees the rows left by the one before.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        archers(c.archers);
        select(c.current);
        remove();
        EXPECT_EQ(bibs(), c.bibs);
        EXPECT_EQ(archerRow(), c.currentAfter);
        // Deleting the only archer keeps its row, so the count never drops below 1: for one archer
        // max(1 - 1, 1) = 1.
        EXPECT_EQ(sheet.archerCountField.value(), std::max(c.archers - 1, 1));
        // The bib field must show the row that became current, whichever case picked it.
        EXPECT_EQ(sheet.bibField.text(), cell(TableCol::Bib, c.currentAfter)) << "panel shows it";
    }
    EXPECT_TRUE(dialogs.asked().isEmpty());
}

TEST_F(RowOperations, InsertStopsAt999Archers)
{
    // 998 + 1 = 999, the cap itself, so this insert is still allowed without a message.
    archers(998);
    select(500);
    insert();
    EXPECT_EQ(sheet.archerCountField.value(), 999);
    EXPECT_TRUE(dialogs.asked().isEmpty());

    // The OK is queued for the refusal message that the second insert must show.
    dialogs.answer(DialogButton::Ok);
    const std::string before = bibs();
    insert();
    expectTooManyArchersShown();
    EXPECT_EQ(bibs(), before);
    // 999 archers plus the header row make 1000; nothing was added by the refused insert.
    EXPECT_EQ(sheet.scoreTable.rowCount(), 1000);
    EXPECT_EQ(sheet.archerCountField.value(), 999);
    EXPECT_EQ(archerRow(), 500);
}

// Fills the 1-based team slots listed in pairs: slot k gets bib "t<k>" and name "m<k>" at index k
// - 1, and every slot not listed stays empty. For example, {1, 2, 4} fills indexes 0, 1 and 3.
TeamEntries tokyo(const QList<int> &pairs)
{
    TeamEntries entries;
    entries.teamName = sj("東京");
    for (int k : pairs) {
        entries.bibs[k - 1] = "t" + QByteArray::number(k);
        entries.names[k - 1] = "m" + QByteArray::number(k);
    }
    return entries;
}

TEST_F(RowOperations, TeamInsertKeepsTheDialogOrder)
{
    archers(10);
    select(7);
    insertTeamFrom(tokyo({1, 2, 4}));
    EXPECT_TRUE(team.shownEmptied);
    // The team goes in before b7 in slot order; empty slot 3 gives no row, so t1 t2 t4 fill rows 7
    // to 9.
    EXPECT_EQ(bibs(), "b1 b2 b3 b4 b5 b6 t1 t2 t4 b7 b8 b9 b10");
    for (int r = 7; r <= 9; ++r) {
        EXPECT_EQ(cell(TableCol::Affiliation, r), sj("東京")) << r;
        // Every inserted row gets the team name as its affiliation, Hits 144 and zero Tens and Xs.
        EXPECT_EQ(sheet.scoreTable.rowTexts(r).mid(8, 3), (QList<QByteArray>{"144", "0", "0"}));
    }
    EXPECT_EQ(cell(TableCol::Name, 9), QByteArray("m4"));
    EXPECT_EQ(archerRow(), 7);
    // The first inserted member is current, so the panel shows m1.
    EXPECT_EQ(sheet.nameField.text(), QByteArray("m1"));
    // 10 + 3 inserted rows = 13 archers, and 14 rows with the header.
    EXPECT_EQ(sheet.archerCountField.value(), 13);
    EXPECT_EQ(sheet.scoreTable.rowCount(), 14);
}

TEST_F(RowOperations, TeamInsertCases)
{
    // A bib with no name, in slot 2, and a name with no bib, in slot 5: each is a member on its
    // own row, kept in slot order.
    TeamEntries bibOnly = tokyo({});
    bibOnly.bibs[2] = "only-bib";
    bibOnly.names[5] = "only-name";
    // The team name "A,B" is refused, so no row gets an affiliation; slot 0 loses only its bib
    // "1,2" and keeps m1, and slot 1 loses only its name and keeps t2.
    TeamEntries commas = tokyo({1, 2});
    commas.teamName = "A,B";
    commas.bibs[0] = "1,2";
    commas.names[1] = sj("山田,太郎");
    const struct
    {
        const char *what;
        std::optional<TeamEntries> entries;
        std::string bibs;
        QList<QByteArray> names, teams;
    } cases[] = {
            {"cancel", std::nullopt, "b1 b2 b3", {"n1"}, {""}},
            {"only the team name", tokyo({}), "b1 b2 b3", {"n1"}, {""}},
            {"a bib alone, a name alone",
             bibOnly,
             "only-bib - b1 b2 b3",
             {"", "only-name"},
             {sj("東京"), sj("東京")}},
            {"commas are refused per field", commas, "- t2 b1 b2 b3", {"m1", ""}, {"", ""}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        archers(3);
        // Reset so that a clear() from the previous case cannot pass for this one.
        team.cleared = false;
        insertTeamFrom(c.entries);
        EXPECT_TRUE(team.shownEmptied);
        EXPECT_EQ(bibs(), c.bibs);
        for (int i = 0; i < c.names.size(); ++i) {
            EXPECT_EQ(cell(TableCol::Name, 1 + i), c.names[i]) << i;
            EXPECT_EQ(cell(TableCol::Affiliation, 1 + i), c.teams[i]) << i;
        }
        // Whatever was inserted or refused, the header row keeps rowCount exactly one above the
        // count.
        EXPECT_EQ(sheet.archerCountField.value() + 1, sheet.scoreTable.rowCount())
                << "count in step";
    }
    EXPECT_TRUE(dialogs.asked().isEmpty());
}

TEST_F(RowOperations, TeamInsertFillsUpTo999AndRefusesTheRest)
{
    archers(997);
    select(3);
    dialogs.answer(DialogButton::Ok);
    // 997 + 3 would make 1000: t2 and t5 fit, t9 is refused with the message, and the count stops
    // at 999.
    insertTeamFrom(tokyo({2, 5, 9}));
    expectTooManyArchersShown();
    EXPECT_EQ(sheet.archerCountField.value(), 999);
    EXPECT_EQ(sheet.scoreTable.rowCount(), 1000);
    // Only the start is compared; on failure the first 40 characters are printed.
    EXPECT_TRUE(bibs().starts_with("b1 b2 t2 t5 b3 ")) << bibs().substr(0, 40);
    // The first inserted member, t2 at row 3, is current.
    EXPECT_EQ(archerRow(), 3);
}

} // namespace
