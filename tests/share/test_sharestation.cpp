/*
 * Exercises ShareStation end to end: each Rig is a DrivenSheet with its own ShareStation, and the
 * tests check that entries, inserted rows, conflicting edits and offline queues reach every other
 * station and the database. The ShareStations fixture builds stations with start(), where the
 * first station fills and shares a sheet and the rest join it. allSettled() then settles every
 * station twice. OfflineStations runs its own TestPgServer so it can stop and restart the server
 * while a station keeps typing into a queue file. Changes only arrive while the Qt event loop
 * runs, so tests wait with waitFor or settle instead of reading cells right after an edit.
 */
#include "../core/drivensheet.h"
#include "files/rowoperations.h"
#include "results/rankings.h"
#include "sharedserver.h"
#include "sharestation.h"
#include "sheet/sheet.h"
#include "text/cp932.h"
#include "text/failure.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>

using namespace velquon;
using namespace velquon::test;

namespace {

// Turns a UTF-8 literal into cp932 bytes, so test texts compare with the byte form used by the
// sheet's fields and cells.
QByteArray sj(const char *utf8)
{
    return cp932(QString::fromUtf8(utf8));
}

// Stations need an event loop: their links post back to this thread.
QCoreApplication &application()
{
    // QCoreApplication keeps references to argc and argv, so they are statics that outlive the
    // application object, which is built once on the first call.
    static int argc = 1;
    static char name[] = "share_tests";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// Runs the event loop until the condition holds; false when it did not within the time.
bool waitFor(const std::function<bool()> &condition, int timeoutMs = 20000)
{
    // Makes sure the application exists before processEvents is used.
    application();
    QDeadlineTimer deadline(timeoutMs);
    // A condition that already holds returns true at once, without processing any events.
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        // Each pass processes events for at most 5 ms, so the condition and the deadline are
        // rechecked often.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// A station: a sheet as the window keeps it, and its link to the tournament.
struct Rig : DrivenSheet
{
    // The DrivenSheet base is constructed before the station member, so the sheet passed here
    // already exists; an empty queueFile is the default.
    Rig(const ShareAddress &address, const QString &tournament, const QString &queueFile = {})
        : station(sheet, address, tournament, queueFile)
    {
        // Creates the event loop before the first settle needs it.
        application();
        settle();
    }
    ShareStation station;
};

// n archers with bibs "b1".. and names "n1"..
void fill(Sheet &sheet, int n)
{
    // The archer count is set before any rows are written; rows are 1-based, so n = 3 gives b1/n1,
    // b2/n2 and b3/n3.
    sheet.archerCountField.setValue(n);
    for (int r = 1; r <= n; ++r) {
        sheet.scoreTable.setCell(TableCol::Bib, r, "b" + QByteArray::number(r));
        sheet.scoreTable.setCell(TableCol::Name, r, "n" + QByteArray::number(r));
    }
    // Refreshes the panel for the selected row after the cells were written directly into the
    // table.
    sheet.refreshPanel(sheet.scoreTable.row());
}

class ShareStations : public SharedServerTest
{
protected:
    // A first station sharing n archers, and `others` joining it.
    void start(int n, int others)
    {
        // rigs[0] is the sharing station; every later rig joins only after shareSheet, so a joiner
        // sees the shared archers at once (the first test reads b2's name without waiting).
        rigs.push_back(std::make_unique<Rig>(address(), tournament()));
        fill(rigs[0]->sheet, n);
        rigs[0]->station.shareSheet();
        for (int i = 0; i < others; ++i) {
            rigs.push_back(std::make_unique<Rig>(address(), tournament()));
            rigs.back()->station.joinTournament();
        }
    }
    // Every station has sent everything and seen everything the database holds.
    bool allSettled(int timeoutMs = 30000)
    {
        // The timeout applies to each settle call separately, so a slow run can take up to twice
        // the station count times timeoutMs before this fails.
        for (auto &rig : rigs)
            if (!rig->station.settle(timeoutMs))
                return false;
        // A second round: changes the others sent while the first ones settled.
        for (auto &rig : rigs)
            if (!rig->station.settle(timeoutMs))
                return false;
        return true;
    }

    // Rigs are held through unique_ptr, so they never move when the vector grows; each station was
    // built on its own rig's sheet.
    std::vector<std::unique_ptr<Rig>> rigs;
};

TEST_F(ShareStations, EntriesOnDifferentArchersCrossBothWays)
{
    // Three archers shared by A, with B joining.
    start(3, 1);
    Rig &a = *rigs[0], &b = *rigs[1];
    ASSERT_EQ(b.cellOf("b2", TableCol::Name), "n2");
    a.select(1);
    a.press(10);
    b.select(2);
    b.press(9);
    b.press(8);
    // A's 10 goes into end(1, 1) of archer b1; B's 9 and 8 go into end(1, 1) and end(1, 2) of b2.
    EXPECT_TRUE(waitFor([&] { return b.cellOf("b1", TableCol::end(1, 1)) == "10"; }));
    EXPECT_TRUE(waitFor([&] { return a.cellOf("b2", TableCol::end(1, 2)) == "8"; }));
    // 9 + 8 gives the total of 17 that A must show for b2.
    EXPECT_EQ(a.cellOf("b2", TableCol::Total), "17");
    EXPECT_EQ(b.sheet.scoreTable.row(), 2) << "the other station's operator stays where they were";
    EXPECT_TRUE(a.station.online());
    // A station that is online shows the tournament name followed by its connected-state text.
    EXPECT_EQ(a.station.stateText(), tournament() + QStringLiteral(" — 接続中"));
}

TEST_F(ShareStations, TheSameCellOnTwoStationsAsksAndTheHistoryKeepsBoth)
{
    start(2, 1);
    ASSERT_TRUE(allSettled());
    int questions = 0;
    for (auto &rig : rigs)
        QObject::connect(&rig->station, &ShareStation::conflictsWaiting, [&] { ++questions; });
    // Both edit before either has seen the other's edit; whichever reaches the database
    // second is asked.
    rigs[0]->sheet.scoreTable.setCell(TableCol::Remark1, 1, "A's");
    rigs[1]->sheet.scoreTable.setCell(TableCol::Remark1, 1, "B's");
    rigs[0]->station.poll();
    rigs[1]->station.poll();
    ASSERT_TRUE(waitFor([&] {
        return !rigs[0]->station.session().conflicts().empty()
               || !rigs[1]->station.session().conflicts().empty();
    }));
    // asked is the index of the station holding the conflict: when rigs[0] has none, the question
    // went to rigs[1].
    const int asked = rigs[0]->station.session().conflicts().empty() ? 1 : 0;
    Rig &loser = *rigs[asked], &winner = *rigs[1 - asked];
    const QByteArray mine = asked ? "B's" : "A's", theirs = asked ? "A's" : "B's";
    // The conflictsWaiting signals from both stations together must fire exactly once.
    EXPECT_EQ(questions, 1);
    const PendingConflict &conflict = loser.station.session().conflicts()[0];
    EXPECT_EQ(conflict.mine.newValue, mine);
    EXPECT_EQ(conflict.theirs, theirs);
    EXPECT_EQ(loser.cellOf("b1", TableCol::Remark1), mine) << "shown until the operator decides";

    // The loser resolves with true, and its value then reaches the winner.
    loser.station.session().resolve(0, true);
    ASSERT_TRUE(allSettled());
    EXPECT_EQ(winner.cellOf("b1", TableCol::Remark1), mine);
    ShareDatabase db(address());
    const std::vector<ShareConflict> history = db.conflicts(tournament());
    ASSERT_EQ(history.size(), 1u);
    // The history keeps both values: the one the database held first as kept, and the loser's as
    // refused.
    EXPECT_EQ(history[0].kept, theirs);
    EXPECT_EQ(history[0].refused, mine);
}

TEST_F(ShareStations, ARowInsertedOnOneIsRankedOnTheOtherWithoutReorderingTheFirst)
{
    start(3, 1);
    Rig &a = *rigs[0], &b = *rigs[1];
    ASSERT_TRUE(allSettled());
    a.select(2);
    // The new row goes in at position 2, before b2, and the archer count is raised to match.
    a.sheet.scoreTable.insertRow(2); // "列挿入"
    a.sheet.archerCountField.setValue(4);
    a.settle();
    a.sheet.bibField.setText("b9");
    for (int score : {10, 10, 10})
        a.press(score);
    // Three 10s give b9 a total of 30 on B.
    ASSERT_TRUE(waitFor([&] { return b.cellOf("b9", TableCol::Total) == "30"; }));
    EXPECT_EQ(b.sheet.scoreTable.cell(TableCol::Bib, 2), "b9");
    // Only b9 has scores, so ranking moves it to B's first row.
    rankByScore(b.sheet);
    EXPECT_EQ(b.sheet.scoreTable.cell(TableCol::Bib, 1), "b9");
    // An edit made on B's reordered row 1 reaches b9 on A, because changes follow the archer and
    // not the row number.
    b.sheet.scoreTable.setCell(TableCol::Remark3, 1, "1st");
    ASSERT_TRUE(waitFor([&] { return a.cellOf("b9", TableCol::Remark3) == "1st"; }));
    EXPECT_EQ(a.sheet.scoreTable.cell(TableCol::Bib, 1), "b1") << "A keeps its own order";
    EXPECT_EQ(a.sheet.scoreTable.cell(TableCol::Bib, 2), "b9");
}

TEST_F(ShareStations, ThreeStationsSaveThreeIdenticalFiles)
{
    // Six archers and three stations: station i enters rows 1+i and 4+i, so station 0 enters rows
    // 1 and 4 and station 2 enters rows 3 and 6.
    start(6, 2);
    for (int i = 0; i < 3; ++i) {
        Rig &rig = *rigs[i];
        for (int r = 1 + i; r <= 6; r += 3) {
            rig.select(r);
            for (int e = 0; e < 6; ++e)
                rig.press(10 - e - i);
        }
    }
    // A four-byte name that is not ASCII, to check that raw bytes pass through every station
    // unchanged.
    rigs[2]->sheet.scoreTable.setCell(TableCol::Name, 3, QByteArray("\x93\xfa\x96\x7b", 4));
    ASSERT_TRUE(allSettled());
    // The comma-separated file content must be byte-identical on all three stations.
    const QByteArray first = rigs[0]->sheet.scoreTable.fileContent(',');
    EXPECT_TRUE(first.contains("\x93\xfa\x96\x7b"));
    for (int i = 1; i < 3; ++i)
        EXPECT_EQ(rigs[i]->sheet.scoreTable.fileContent(','), first) << "station " << i;
}

} // namespace

// The offline cases stop and start a server of their own.
class OfflineStations : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The whole fixture is skipped when the PostgreSQL server programs are not installed.
        if (const QString why = TestPgServer::missingReason(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        ASSERT_TRUE(server.start()) << server.error().toStdString();
        ASSERT_TRUE(folder.isValid());
    }
    // Queue files live in the fixture's temporary folder, which is removed with the fixture.
    QString queueFile(const char *name) const { return folder.filePath(name); }
    static QByteArray read(const QString &path)
    {
        QFile file(path);
        // A missing or unreadable file reads as empty.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // How often the database's change order holds a write of this cell.
    int writesOf(ArcherId archer, int col)
    {
        ShareDatabase db(server.address());
        int n = 0;
        // Scans the changes the database returns from position 0 and counts only cell writes that
        // match both archer and column, so a queued write sent twice would count 2.
        for (const ShareChange &c : db.changesSince(name, 0, 100000))
            n += c.kind == ShareChange::Kind::Cell && c.archer == archer && c.col == col;
        return n;
    }

    TestPgServer server;
    QTemporaryDir folder;
    const QString name = QStringLiteral("オフライン大会");
};

TEST_F(OfflineStations, WhatIsTypedWhileTheServerIsDownArrivesOnceWhenItIsBack)
{
    // Only A keeps a queue file; B is the station that must receive A's offline entries.
    Rig a(server.address(), name, queueFile("a.json"));
    fill(a.sheet, 3);
    a.station.shareSheet();
    Rig b(server.address(), name);
    b.station.joinTournament();
    ASSERT_TRUE(a.station.settle(10000));

    ASSERT_TRUE(server.stop());
    a.select(1);
    a.press(10);
    a.press(9);
    ASSERT_TRUE(waitFor([&] { return !a.station.online(); }));
    ASSERT_TRUE(waitFor([&] { return QFile::exists(queueFile("a.json")); }));
    // An offline station shows the tournament name followed by an offline text that includes the
    // unsent count.
    EXPECT_TRUE(a.station.stateText().startsWith(name + QStringLiteral(" — オフライン（未送信 ")))
            << a.station.stateText().toStdString();
    EXPECT_GT(a.station.session().unsent(), 0);
    a.press(8); // still typing

    ASSERT_TRUE(server.start());
    // The 8 typed while offline must arrive after the earlier 10 and 9, giving a total of 10 + 9 +
    // 8 = 27.
    ASSERT_TRUE(waitFor([&] { return b.cellOf("b1", TableCol::end(1, 3)) == "8"; }));
    EXPECT_EQ(b.cellOf("b1", TableCol::Total), "27");
    ASSERT_TRUE(a.station.settle(10000));
    EXPECT_EQ(a.station.session().unsent(), 0);
    // The queue file is removed once nothing is left unsent.
    EXPECT_TRUE(waitFor([&] { return !QFile::exists(queueFile("a.json")); }));
    // The first offline entry is stored exactly once, even though it waited in the queue.
    EXPECT_EQ(writesOf(a.sheet.scoreTable.rowTag(1), TableCol::end(1, 1)), 1);
    EXPECT_EQ(ShareDatabase(server.address()).conflictCount(name), 0);
}

TEST_F(OfflineStations, AStationKilledWhileOfflineSendsItsQueueAfterTheNextStart)
{
    auto a = std::make_unique<Rig>(server.address(), name, queueFile("a.json"));
    fill(a->sheet, 2);
    a->station.shareSheet();
    ASSERT_TRUE(a->station.settle(10000));
    const ArcherId first = a->sheet.scoreTable.rowTag(1);

    ASSERT_TRUE(server.stop());
    a->select(1);
    a->press(7);
    a->sheet.remark1Field.setText(sj("雨天"));
    ASSERT_TRUE(waitFor(
            [&] { return read(queueFile("a.json")).contains(QByteArray(sj("雨天")).toBase64()); }));
    // The queue is parsed before the station is destroyed; the file stays behind for the next
    // start.
    const std::optional<LeftQueue> left = ShareStation::readLeftQueue(read(queueFile("a.json")));
    a.reset(); // what a killed station leaves: its queue file
    ASSERT_TRUE(left);
    EXPECT_EQ(left->tournament, name);
    EXPECT_EQ(left->address.port, server.port());
    EXPECT_GE(left->count, 2); // the end, its sums, the remark
    // The queue file records the address but not the password.
    EXPECT_FALSE(read(queueFile("a.json")).contains(server.address().password.toUtf8()));

    ASSERT_TRUE(server.start());
    Rig again(server.address(), name, queueFile("a.json"));
    // The new station is handed the left-over changes, which show on its sheet before any are
    // sent.
    again.station.joinTournament(left->changes);
    EXPECT_EQ(again.cellOf("b1", TableCol::end(1, 1)), "7") << "shown before it is sent";
    ASSERT_TRUE(again.station.settle(10000));
    Rig other(server.address(), name);
    other.station.joinTournament();
    EXPECT_EQ(other.cellOf("b1", TableCol::end(1, 1)), "7");
    EXPECT_EQ(other.cellOf("b1", TableCol::Remark1), sj("雨天"));
    // Resending the queue after a restart still stores the first write only once.
    EXPECT_EQ(writesOf(first, TableCol::end(1, 1)), 1);
}

// Eight stations enter every end of 999 archers in random order; one entry in a hundred is
// also entered, with another score, on a second station. Afterwards every station holds
// what the database holds, and every conflict is in the history.
TEST_F(ShareStations, SoakEightStationsEveryEndOf999Archers)
{
    // 24 ends per archer map to end(1 + e / 6, 1 + e % 6); for example e = 13 gives end(3, 2).
    constexpr int Stations = 8, Archers = 999, Ends = 24;
    start(Archers, Stations - 1);
    ASSERT_TRUE(allSettled(60000));
    struct Entry
    {
        int row, col;
        QByteArray value;
    };
    std::vector<std::vector<Entry>> work(Stations);
    // A fixed seed gives the same workload on every run.
    QRandomGenerator random(20261217);
    int planned = 0;
    for (int r = 1; r <= Archers; ++r) {
        for (int e = 0; e < Ends; ++e) {
            const int col = TableCol::end(1 + e / 6, 1 + e % 6);
            const int s = int(random.bounded(Stations));
            // First entries score 0 to 10.
            work[s].push_back({r, col, QByteArray::number(random.bounded(11))});
            if (random.bounded(100) == 0) {
                // The offset 1 + bounded(7) is 1 to 7, so the second station is never the first
                // one; its score of 11 to 50 always differs from the first entry.
                work[(s + 1 + random.bounded(Stations - 1)) % Stations].push_back(
                        {r, col, QByteArray::number(11 + random.bounded(40))});
                ++planned;
            }
        }
    }
    int seen = 0;
    for (int s = 0; s < Stations; ++s) {
        // Each station's entries are shuffled with its own fixed seed.
        std::shuffle(work[s].begin(), work[s].end(), std::mt19937(s));
        // Every waiting conflict is resolved at once, choosing keep or refuse at random, and seen
        // counts each one.
        QObject::connect(&rigs[s]->station, &ShareStation::conflictsWaiting, [&, s] {
            ShareSession &session = rigs[s]->station.session();
            while (!session.conflicts().empty()) {
                ++seen;
                session.resolve(0, random.bounded(2) == 0);
            }
        });
    }
    // Every station's rows are in the shared order, so a row number is the same archer.
    size_t longest = 0;
    for (const auto &w : work)
        longest = std::max(longest, w.size());
    // Stations type in interleaved batches of 20, with events processed between batches so sending
    // and receiving overlap with typing.
    for (size_t i = 0; i < longest; i += 20) {
        for (int s = 0; s < Stations; ++s)
            for (size_t k = i; k < std::min(i + 20, work[s].size()); ++k)
                rigs[s]->sheet.scoreTable.setCell(work[s][k].col, work[s][k].row, work[s][k].value);
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(allSettled(120000));

    ShareDatabase db(address());
    const SharedSheet stored = db.download(tournament());
    ASSERT_EQ(int(stored.rows.size()), Archers);
    for (int s = 0; s < Stations; ++s) {
        const SortGrid &table = rigs[s]->sheet.scoreTable;
        int differ = 0;
        for (int i = 0; i < Archers; ++i) {
            const int row = i + 1;
            // Row order must match the database's archer ids, row by row.
            EXPECT_EQ(table.rowTag(row), stored.ids[i]);
            for (int c = 0; c < TableCol::Count; ++c)
                differ += table.cell(c, row) != stored.rows[i][c];
        }
        EXPECT_EQ(differ, 0) << "station " << s;
    }
    EXPECT_GT(seen, 0);
    // Not every duplicate has to raise a question, but none can raise more than one, so seen lies
    // between 1 and planned.
    EXPECT_LE(seen, planned);
    // Every question asked must appear in the conflict history.
    EXPECT_EQ(db.conflictCount(tournament()), seen);
}
