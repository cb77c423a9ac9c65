/*
 * Runs two ShareSession stations over one shared tournament through a small in-memory Relay that
 * applies the database's cell rule. The fixture types four archers on station A, seeds the relay
 * from A's share(), has B adopt a download of it, and then syncs. In each round a station collects
 * its edits, sends a batch, takes the outcomes and receives every logged change it has not yet
 * seen. The tests cover crossing entries, conflicts, row changes, an offline queue and a replaced
 * sheet.
 */
#include "drivensheet.h"
#include "files/rowoperations.h"
#include "files/sheetcommands.h"
#include "files/sheetloader.h"
#include "io/atomicwrite.h"
#include "scoretable.h"
#include "scripteddialogs.h"
#include "share/sharequestions.h"
#include "share/sharesession.h"
#include "test_sheet_fixture.h"

#include <QTemporaryDir>

#include <map>
#include <set>

using namespace velquon;
using namespace velquon::test;

namespace {

// The database's rule in a few lines, so the stations' side is tested on its own: a cell is
// written only over the value the change replaced; the order of changes is one sequence.
class Relay
{
public:
    // Every row's columns, and the labels under LabelsRowId, become cells; order keeps the first
    // row order for download().
    explicit Relay(const SharedSheet &sheet)
    {
        for (size_t i = 0; i < sheet.ids.size(); ++i) {
            archers.insert(sheet.ids[i]);
            for (int c = 0; c < TableCol::Count; ++c)
                cells[{sheet.ids[i], c}] = sheet.rows[i][c];
        }
        for (int d = 0; d < DistanceCount; ++d)
            cells[{LabelsRowId, d}] = sheet.labels[d];
        order = sheet.ids;
    }

    // Changes are applied one at a time in batch order. A Cell change to an archer that is not
    // present gets Gone. A Cell change whose stored cell matches neither its old nor its new value
    // gets Conflict with the stored value, so a change re-sent after it was applied still passes.
    // Only applied changes are numbered and logged. Each change is taken by value, so the caller's
    // batch is not altered.
    std::vector<ShareOutcome> write(const std::vector<ShareChange> &batch)
    {
        std::vector<ShareOutcome> outcomes;
        for (ShareChange change : batch) {
            ShareOutcome outcome;
            if (change.kind == ShareChange::Kind::Cell) {
                if (change.archer != LabelsRowId && !archers.count(change.archer)) {
                    outcome.kind = ShareOutcome::Kind::Gone;
                    outcomes.push_back(outcome);
                    continue;
                }
                QByteArray &cell = cells[{change.archer, change.col}];
                if (cell != change.oldValue && cell != change.newValue) {
                    outcome.kind = ShareOutcome::Kind::Conflict;
                    outcome.current = cell;
                    ++conflicts;
                    outcomes.push_back(outcome);
                    continue;
                }
                cell = change.newValue;
            } else if (change.kind == ShareChange::Kind::Insert) {
                archers.insert(change.archer);
                // QList::value gives an empty byte array for columns the insert does not carry.
                for (int c = 0; c < TableCol::Count; ++c)
                    cells[{change.archer, c}] = change.cells.value(c);
            } else {
                archers.erase(change.archer);
            }
            // Numbers start at 1, and log[i] holds number i+1, which since() relies on.
            change.seq = outcome.seq = ++seq;
            log.push_back(change);
            outcomes.push_back(outcome);
        }
        return outcomes;
    }

    std::vector<ShareChange> since(std::int64_t after) const
    {
        // Returns the changes numbered above after; after must not exceed the log size.
        return {log.begin() + after, log.end()};
    }

    // One round of a station: its changes written, then everything it has not seen.
    void sync(ShareSession &station)
    {
        station.collect();
        const std::vector<ShareChange> batch = station.nextBatch(100);
        station.acknowledge(write(batch));
        station.receive(since(station.lastSeq()));
    }

    std::map<std::pair<ArcherId, int>, QByteArray> cells;
    std::set<ArcherId> archers;
    std::vector<ArcherId> order;
    std::vector<ShareChange> log;
    std::int64_t seq = 0;
    int conflicts = 0;
};

// A station's sheet, driven as the window drives it.
using Station = DrivenSheet;

class ShareSessions : public ::testing::Test
{
protected:
    // The archers are typed and a row is selected before the relay is built, so the relay starts
    // with them. The closing sync settles the defaults both stations write on selecting.
    ShareSessions()
    {
        a.sheet.archerCountField.setValue(4);
        for (int r = 1; r <= 4; ++r) {
            a.sheet.scoreTable.setCell(TableCol::Bib, r, "b" + QByteArray::number(r));
            a.sheet.scoreTable.setCell(TableCol::Name, r, "n" + QByteArray::number(r));
        }
        a.select(1);
        relay = std::make_unique<Relay>(sa.share());
        sb.adopt(relay->order.empty() ? SharedSheet{} : download());
        b.select(1);
        sync();
    }

    // The tournament as the relay holds it, in its first order.
    SharedSheet download() const
    {
        // Rows come in relay->order, which only the constructor sets, and seq is the relay's
        // latest, so an adopting session receives only changes logged after the download.
        SharedSheet shared;
        for (ArcherId id : relay->order) {
            shared.ids.push_back(id);
            QList<QByteArray> row;
            for (int c = 0; c < TableCol::Count; ++c)
                row.append(relay->cells.at({id, c}));
            shared.rows.push_back(row);
        }
        for (int d = 0; d < DistanceCount; ++d)
            shared.labels[d] = relay->cells.at({LabelsRowId, d});
        shared.seq = relay->seq;
        return shared;
    }

    void sync()
    {
        // Three rounds let a change B sends in one round reach A in the next, and let anything
        // sent in reply come back.
        for (int round = 0; round < 3; ++round) {
            a.settle();
            b.settle();
            relay->sync(sa);
            relay->sync(sb);
        }
    }

    Station a, b;
    // These hold a.sheet and b.sheet, so they are declared after a and b and are built after them.
    ShareSession sa{a.sheet, "A"};
    ShareSession sb{b.sheet, "B"};
    std::unique_ptr<Relay> relay;
};

TEST_F(ShareSessions, anEntryCrossesWithoutMovingTheOtherStationOrItsTypedDigits)
{
    EXPECT_EQ(b.sheet.scoreTable.rowCount(), 5);
    EXPECT_EQ(b.cellOf("b3", TableCol::Name), "n3");

    // B has typed a 7 on row 3 without entering it while A enters 9 there. After the sync, B's row
    // and typed digits must be untouched.
    b.select(3);
    ASSERT_TRUE(b.sheet.typeDigit(7));
    a.select(3);
    a.press(9);
    sync();
    EXPECT_EQ(b.cellOf("b3", TableCol::end(1, 1)), "9");
    EXPECT_EQ(b.cellOf("b3", TableCol::Total), a.cellOf("b3", TableCol::Total));
    EXPECT_EQ(b.sheet.scoreTable.row(), 3);
    b.sheet.showArcherAgain();
    EXPECT_EQ(b.end(1, 1), "9");
    EXPECT_EQ(b.sheet.typedScore(), "7");
    EXPECT_EQ(sa.unsent(), 0);
    EXPECT_EQ(relay->conflicts, 0)
            << "the defaults both stations wrote on selecting are no conflict";
}

TEST_F(ShareSessions, theSameCellOnTwoStationsAsksAndKeepsTheChosenValue)
{
    // The values differ on each pass, so the second pass makes a new conflict, and the relay
    // counts two in all.
    for (bool keepMine : {true, false}) {
        SCOPED_TRACE(keepMine);
        const QByteArray mine = keepMine ? "mineK" : "mineT",
                         theirs = keepMine ? "theirK" : "theirT";
        a.sheet.scoreTable.setCell(TableCol::Affiliation, 2, theirs);
        b.sheet.scoreTable.setCell(TableCol::Affiliation, 2, mine);
        // A syncs first, so B's write finds A's value, which matches neither B's old value nor its
        // new one.
        relay->sync(sa);
        relay->sync(sb);
        ASSERT_EQ(sb.conflicts().size(), 1u);
        EXPECT_EQ(sb.conflicts()[0].theirs, theirs);
        EXPECT_EQ(sb.conflicts()[0].mine.newValue, mine);
        EXPECT_EQ(b.cellOf("b2", TableCol::Affiliation), mine)
                << "shown until the operator decides";
        ScriptedDialogs dialogs;
        // Yes keeps this station's value; No takes the other station's.
        dialogs.answer(keepMine ? DialogButton::Yes : DialogButton::No);
        askConflicts(sb, b.sheet, dialogs);
        ASSERT_EQ(dialogs.asked().size(), 1);
        EXPECT_EQ(dialogs.asked()[0].caption, "確認");
        EXPECT_EQ(dialogs.asked()[0].text,
                  QStringLiteral("ゼッケン b2 n2 の「所　属」 は別の端末でも変更されました。\n"
                                 "この端末の値：「%1」\n別の端末の値：「%2」\n\n"
                                 "この端末の値を残しますか？\n"
                                 "（いいえ：別の端末の値にします。どちらの値も履歴に残ります）")
                          .arg(QString(mine), QString(theirs)));
        sync();
        // A fetch that began before the last one was taken in brings old changes again.
        sb.receive(relay->since(0));
        const QByteArray kept = keepMine ? mine : theirs;
        EXPECT_EQ(a.cellOf("b2", TableCol::Affiliation), kept);
        EXPECT_EQ(b.cellOf("b2", TableCol::Affiliation), kept);
        EXPECT_EQ(sb.unsent(), 0);
    }
    EXPECT_EQ(relay->conflicts, 2);
}

TEST_F(ShareSessions, anEditNotYetCollectedIsNotOverwrittenByAnArrivingChange)
{
    // B edits after A's change is logged but before collecting, so receive() must leave B's edit
    // alone. B's next sync then sends it and meets A's value as a conflict.
    a.sheet.scoreTable.setCell(TableCol::Remark2, 3, "A's");
    relay->sync(sa);
    b.sheet.scoreTable.setCell(TableCol::Remark2, 3, "B's");
    sb.receive(relay->since(sb.lastSeq()));
    EXPECT_EQ(b.cellOf("b3", TableCol::Remark2), "B's");
    relay->sync(sb);
    ASSERT_EQ(sb.conflicts().size(), 1u);
    EXPECT_EQ(sb.conflicts()[0].theirs, "A's");
}

TEST_F(ShareSessions, rowsInsertedDeletedAndRankedStayTheSameArchers)
{
    ScriptedDialogs dialogs;
    a.select(2);
    insertArcher(a.sheet, dialogs);
    a.sheet.bibField.setText("new");
    a.settle();
    sync();
    ASSERT_EQ(b.sheet.scoreTable.rowCount(), 6);
    EXPECT_EQ(b.sheet.scoreTable.cell(TableCol::Bib, 2), "new") << "inserted where it was on A";

    // B's own order: sorted by bib descending. A's order does not change.
    b.sheet.scoreTable.sortByColumn(TableCol::Bib,
                                    {SortStyle::Alphabetic, SortDirection::Descending});
    // After the descending sort, B's row 1 holds the inserted archer, so the remark must reach A
    // by archer and not by row position.
    b.sheet.scoreTable.setCell(TableCol::Remark1, 1, "from B");
    sync();
    EXPECT_EQ(column(a.sheet.scoreTable, TableCol::Bib), "b1|new|b2|b3|b4");
    EXPECT_EQ(a.cellOf("new", TableCol::Remark1), "from B");

    a.select(4); // b3
    deleteArcher(a.sheet);
    sync();
    EXPECT_EQ(column(b.sheet.scoreTable, TableCol::Bib), "new|b4|b2|b1");
    EXPECT_EQ(b.sheet.archerCountField.value(), 4);
}

TEST_F(ShareSessions, anOfflineQueueComesBackOnAFreshSheetAndIsNotDoubled)
{
    a.sheet.scoreTable.setCell(TableCol::Remark2, 1, "typed offline");
    a.sheet.settings.DistanceLabel[0] = "70m";
    sa.collect();
    // Half of it reached the database before the crash.
    relay->write(sa.nextBatch(1));
    const QByteArray queue = sa.queueContent();

    Station restarted;
    ShareSession again(restarted.sheet, "A2");
    // The download already includes the written change. Sending it again is no conflict, because
    // the relay's cell already equals its new value.
    again.adopt(download());
    again.restoreQueue(queue);
    EXPECT_EQ(restarted.sheet.scoreTable.cell(TableCol::Remark2, 1), "typed offline");
    EXPECT_EQ(again.unsent(), 2);
    relay->sync(again);
    EXPECT_EQ(again.unsent(), 0);
    EXPECT_EQ(relay->conflicts, 0);
    relay->sync(sb);
    EXPECT_EQ(b.cellOf("b1", TableCol::Remark2), "typed offline");
    EXPECT_EQ(b.sheet.settings.DistanceLabel[0], "70m");
    EXPECT_EQ(b.sheet.scoreTable.cell(TableCol::subtotal(1), 0), "70m" + sj("計"));

    EXPECT_THROW(again.restoreQueue("not a queue"), Failure);
}

TEST_F(ShareSessions, anotherSheetLoadedEndsSharingInsteadOfSendingIt)
{
    // Once another sheet replaces the shared one, collect() finds nothing to send and the session
    // reports itself replaced.
    newSheet(a.sheet);
    a.settle();
    EXPECT_EQ(sa.collect(), 0);
    EXPECT_TRUE(sa.replaced());
    EXPECT_EQ(sa.unsent(), 0);

    QTemporaryDir folder;
    const QString other = folder.filePath("other.csv");
    writeFileAtomically(other, "h\r\nb1,n1\r\nb2,n2\r\nb3,n3\r\nb4,n4\r\n");
    loadSheetTable(b.sheet.scoreTable, other);
    EXPECT_EQ(sb.collect(), 0);
    EXPECT_TRUE(sb.replaced());
}

} // namespace
