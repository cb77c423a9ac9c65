#include "sharedserver.h"

#include "text/cp932.h"

#include <poll.h>

#include <algorithm>
#include <latch>
#include <thread>

namespace velquon::test {

namespace {

using Kind = ShareChange::Kind;
using Outcome = ShareOutcome::Kind;

QList<QByteArray> row(std::initializer_list<std::pair<int, QByteArray>> cells)
{
    QList<QByteArray> result(TableCol::Count);
    for (const auto &[col, value] : cells)
        result[col] = value;
    return result;
}

ShareChange cell(ArcherId archer, int col, const QByteArray &oldValue, const QByteArray &newValue)
{
    ShareChange change;
    change.kind = Kind::Cell;
    change.archer = archer;
    change.col = col;
    change.oldValue = oldValue;
    change.newValue = newValue;
    return change;
}

ShareChange insert(ArcherId archer, ArcherId after, const QList<QByteArray> &cells)
{
    ShareChange change;
    change.kind = Kind::Insert;
    change.archer = archer;
    change.after = after;
    change.cells = cells;
    return change;
}

ShareChange remove(ArcherId archer)
{
    ShareChange change;
    change.kind = Kind::Delete;
    change.archer = archer;
    return change;
}

std::vector<Outcome> kindsOf(const std::vector<ShareOutcome> &outcomes)
{
    std::vector<Outcome> kinds;
    for (const ShareOutcome &outcome : outcomes)
        kinds.push_back(outcome.kind);
    return kinds;
}

// Three archers with ids 11, 12, 13 and the default labels.
SharedSheet threeArchers()
{
    SharedSheet sheet;
    sheet.ids = {11, 12, 13};
    sheet.rows = {row({{TableCol::Bib, "1"}, {TableCol::Name, cp932(u"山田"_qs)}}),
                  row({{TableCol::Bib, "2"}, {TableCol::Name, cp932(u"鈴木"_qs)}}),
                  row({{TableCol::Bib, "3"}, {TableCol::Name, cp932(u"佐藤"_qs)}})};
    sheet.labels = {"A", "B", "C", "D"};
    return sheet;
}

// Waits (bounded) for the connection's socket to become readable.
bool readable(int socket)
{
    pollfd fd{socket, POLLIN, 0};
    return ::poll(&fd, 1, 10'000) == 1;
}

class ShareDatabaseTest : public SharedServerTest
{
protected:
    void SetUp() override
    {
        SharedServerTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        db = std::make_unique<ShareDatabase>(address());
        db->ensureSchema();
    }

    // A tournament of three archers (threeArchers) under this test's name.
    QString shareThree()
    {
        const QString name = tournament();
        db->upload(name, threeArchers());
        return name;
    }

    std::unique_ptr<ShareDatabase> db;
};

TEST_F(ShareDatabaseTest, UploadAndDownloadKeepEveryByte)
{
    SharedSheet sheet;
    sheet.ids = {newArcherId(), newArcherId(), newArcherId()};
    // Shift-JIS text, bytes that are no Shift-JIS at all (a lone lead byte, 0xFF, 0x80, a NUL),
    // a cell of a comma-free but quoted look, and a row of empty cells.
    sheet.rows = {row({{TableCol::Bib, "101"},
                       {TableCol::Name, cp932(u"髙橋　①"_qs)},
                       {TableCol::Affiliation, QByteArray("\x81", 1)},
                       {TableCol::end(1, 1), "10"},
                       {TableCol::Remark3, QByteArray("\xFF\x80\x00z", 4)}}),
                  row({}),
                  row({{TableCol::Name, "\"x\""}, {TableCol::Remark1, cp932(u"ﾃｽﾄ"_qs)}})};
    sheet.labels = {cp932(u"９０ｍ"_qs), "70m", QByteArray("\xFC", 1), QByteArray()};
    const QString name = tournament();
    db->upload(name, sheet);

    ShareDatabase other(address());
    const SharedSheet back = other.download(name);
    EXPECT_EQ(back.ids, sheet.ids);
    EXPECT_EQ(back.rows, sheet.rows);
    EXPECT_EQ(back.labels, sheet.labels);
    EXPECT_EQ(back.seq, 0);
    EXPECT_TRUE(other.tournaments().contains(name));
}

TEST_F(ShareDatabaseTest, TournamentsAreListedByNameAndANameIsTakenOnce)
{
    const QString b = tournament(QStringLiteral(" B")), a = tournament(QStringLiteral(" A"));
    db->upload(b, threeArchers());
    db->upload(a, SharedSheet{});
    const QStringList names = db->tournaments();
    ASSERT_TRUE(names.contains(a) && names.contains(b));
    EXPECT_LT(names.indexOf(a), names.indexOf(b));
    EXPECT_TRUE(db->download(a).ids.empty());

    try {
        db->upload(b, SharedSheet{});
        FAIL() << "a second tournament of the same name";
    } catch (const ShareError &error) {
        EXPECT_EQ(error.message(),
                  QStringLiteral("共有大会「%1」はすでにサーバーにあります").arg(b));
        EXPECT_FALSE(error.disconnected());
    }
    EXPECT_EQ(db->download(b).rows, threeArchers().rows); // untouched by the refused upload
}

TEST_F(ShareDatabaseTest, AMissingTournamentIsNamed)
{
    const QString name = tournament();
    const QString expected = QStringLiteral("共有大会「%1」はサーバーにありません").arg(name);
    const std::vector<ShareChange> changes{cell(11, TableCol::Bib, "", "1")};
    const std::function<void()> calls[] = {
            [&] { db->download(name); },
            [&] { db->write(name, changes, QStringLiteral("s")); },
            [&] { db->listen(name); },
            [&] { db->conflictCount(name); },
    };
    for (const auto &call : calls) {
        try {
            call();
            ADD_FAILURE() << "no error";
        } catch (const ShareError &error) {
            EXPECT_EQ(error.message(), expected);
            EXPECT_FALSE(error.disconnected());
        }
    }
    EXPECT_TRUE(db->changesSince(name, 0, 10).empty());
}

TEST_F(ShareDatabaseTest, CellChangesFollowTheConflictRule)
{
    const QString name = shareThree();
    const int end = TableCol::end(2, 3);
    const std::vector<ShareChange> first{
            cell(11, end, "", "9"),                                           // applied
            cell(12, TableCol::Name, cp932(u"鈴木"_qs), cp932(u"鈴木一"_qs)), // applied
    };
    const auto applied = db->write(name, first, QStringLiteral("station A"));
    EXPECT_EQ(kindsOf(applied), (std::vector{Outcome::Applied, Outcome::Applied}));
    EXPECT_EQ(applied[0].seq, 1);
    EXPECT_EQ(applied[1].seq, 2);

    db->write(name, std::vector{remove(13)}, QStringLiteral("station A"));
    // Station B still saw the old values.
    const std::vector<ShareChange> second{
            cell(11, end, "", "7"),             // conflict: the cell holds 9
            cell(11, end, "", "9"),             // the same value typed twice: no conflict
            cell(13, TableCol::Bib, "3", "30"), // gone: deleted
            cell(99, TableCol::Bib, "", "1"),   // gone: never there
            cell(12, TableCol::Hits, "", "5"),  // applied
    };
    const auto outcomes = db->write(name, second, QStringLiteral("station B"));
    EXPECT_EQ(kindsOf(outcomes),
              (std::vector{Outcome::Conflict,
                           Outcome::Applied,
                           Outcome::Gone,
                           Outcome::Gone,
                           Outcome::Applied}));
    EXPECT_EQ(outcomes[0].current, "9");
    EXPECT_EQ(outcomes[0].seq, 0);
    EXPECT_EQ(outcomes[1].seq, 4);
    EXPECT_EQ(outcomes[4].seq, 5);

    const SharedSheet now = db->download(name);
    EXPECT_EQ(now.ids, (std::vector<ArcherId>{11, 12}));
    EXPECT_EQ(now.rows[0][end], "9");
    EXPECT_EQ(now.rows[1][TableCol::Name], cp932(u"鈴木一"_qs));
    EXPECT_EQ(now.rows[1][TableCol::Hits], "5");
    EXPECT_EQ(now.seq, 5);

    EXPECT_EQ(db->conflictCount(name), 1);
    const auto history = db->conflicts(name);
    ASSERT_EQ(history.size(), 3u);
    EXPECT_FALSE(history[0].gone);
    EXPECT_EQ(history[0].archer, 11);
    EXPECT_EQ(history[0].col, end);
    EXPECT_EQ(history[0].kept, "9");
    EXPECT_EQ(history[0].refused, "7");
    EXPECT_EQ(history[0].station, QStringLiteral("station B"));
    EXPECT_TRUE(history[1].gone);
    EXPECT_EQ(history[1].kept, "3");
    EXPECT_EQ(history[1].refused, "30");
    EXPECT_TRUE(history[2].gone);
    EXPECT_EQ(history[2].archer, 99);
}

TEST_F(ShareDatabaseTest, InsertsTakeTheirPlaceAndDeletesLeave)
{
    const QString name = shareThree();
    const std::vector<ShareChange> changes{
            insert(21, 11, row({{TableCol::Bib, "21"}})), // below 11
            insert(22, 11, row({{TableCol::Bib, "22"}})), // below 11, above 21
            insert(23, 0, row({{TableCol::Bib, "23"}})),  // at the top
            insert(24, 13, row({{TableCol::Bib, "24"}})), // below the last
            remove(12),
            insert(25, 12, row({{TableCol::Bib, "25"}})), // below a deleted one: at the end
            insert(26, 77, row({{TableCol::Bib, "26"}})), // below an unknown one: at the end
            remove(12),                                   // again: harmless
            insert(22, 0, row({{TableCol::Bib, "x"}})),   // sent again: no second row
    };
    const auto outcomes = db->write(name, changes, QStringLiteral("s"));
    EXPECT_TRUE(std::ranges::all_of(
            outcomes, [](const ShareOutcome &o) { return o.kind == Outcome::Applied; }));
    EXPECT_EQ(outcomes.back().seq, 9);

    const SharedSheet now = db->download(name);
    EXPECT_EQ(now.ids, (std::vector<ArcherId>{23, 11, 22, 21, 13, 24, 25, 26}));
    EXPECT_EQ(now.rows[2], row({{TableCol::Bib, "22"}}));

    // Many inserts at one place keep their order.
    std::vector<ShareChange> many;
    for (ArcherId id = 100; id < 160; ++id)
        many.push_back(insert(id, id == 100 ? 11 : id - 1, row({})));
    db->write(name, many, QStringLiteral("s"));
    const SharedSheet after = db->download(name);
    const auto at = std::ranges::find(after.ids, ArcherId(100)) - after.ids.begin();
    for (ArcherId id = 100; id < 160; ++id)
        ASSERT_EQ(after.ids[at + (id - 100)], id);
    EXPECT_EQ(after.ids[at + 60], 22);
}

TEST_F(ShareDatabaseTest, TheLabelsRowIsSharedLikeACell)
{
    const QString name = shareThree();
    const auto outcomes = db->write(name,
                                    std::vector{cell(LabelsRowId, 1, "B", cp932(u"５０ｍ"_qs)),
                                                cell(LabelsRowId, 2, "X", "30m")},
                                    QStringLiteral("s"));
    EXPECT_EQ(kindsOf(outcomes), (std::vector{Outcome::Applied, Outcome::Conflict}));
    EXPECT_EQ(outcomes[1].current, "C");
    const SharedSheet now = db->download(name);
    EXPECT_EQ(now.labels, (DistanceLabels{"A", cp932(u"５０ｍ"_qs), "C", "D"}));
    EXPECT_EQ(now.ids.size(), 3u);

    // A change no station makes is refused before it is sent.
    for (const ShareChange &wrong : {cell(LabelsRowId, 4, "", "x"),
                                     cell(11, TableCol::Count, "", "x"),
                                     cell(0, 0, "", "x"),
                                     remove(LabelsRowId),
                                     insert(30, 0, QList<QByteArray>(3))}) {
        EXPECT_THROW(db->write(name, std::vector{wrong}, QStringLiteral("s")), ShareError);
    }
    EXPECT_EQ(db->download(name).seq, 1);
}

TEST_F(ShareDatabaseTest, ChangesSinceComeInOrderWithTheirStation)
{
    const QString name = shareThree();
    ShareDatabase other(address());
    db->write(name, std::vector{cell(11, TableCol::Hits, "", "1")}, QStringLiteral("A"));
    other.write(name,
                std::vector{insert(31, 12, row({{TableCol::Name, cp932(u"新人"_qs)}})), remove(13)},
                QStringLiteral("ステーション B"));
    db->write(name, std::vector{cell(LabelsRowId, 0, "A", "90m")}, QStringLiteral("A"));

    const auto all = other.changesSince(name, 0, 100);
    ASSERT_EQ(all.size(), 4u);
    ShareChange expected = cell(11, TableCol::Hits, "", "1");
    expected.seq = 1;
    expected.station = QStringLiteral("A");
    EXPECT_EQ(all[0], expected);
    expected = insert(31, 12, row({{TableCol::Name, cp932(u"新人"_qs)}}));
    expected.col = -1;
    expected.seq = 2;
    expected.station = QStringLiteral("ステーション B");
    EXPECT_EQ(all[1], expected);
    expected = remove(13);
    expected.seq = 3;
    expected.station = QStringLiteral("ステーション B");
    EXPECT_EQ(all[2], expected);
    EXPECT_EQ(all[3].archer, LabelsRowId);
    EXPECT_EQ(all[3].seq, 4);

    const auto page = db->changesSince(name, 1, 2);
    ASSERT_EQ(page.size(), 2u);
    EXPECT_EQ(page[0].seq, 2);
    EXPECT_EQ(page[1].seq, 3);
    EXPECT_TRUE(db->changesSince(name, 4, 100).empty());
}

TEST_F(ShareDatabaseTest, AListenerIsToldOfAnotherStationsWrite)
{
    const QString name = shareThree();
    const QString elsewhere = tournament(QStringLiteral(" other"));
    db->upload(elsewhere, threeArchers());
    ShareDatabase listener(address());
    listener.listen(name);
    EXPECT_FALSE(listener.takeNotified());

    // A refused write and a write to another tournament come first; then the one to tell.
    ShareDatabase writer(address());
    writer.write(name, std::vector{cell(11, 0, "no", "x")}, QStringLiteral("w"));
    writer.write(elsewhere, std::vector{cell(11, 0, "1", "x")}, QStringLiteral("w"));
    writer.write(name, std::vector{cell(11, TableCol::Xs, "", "2")}, QStringLiteral("w"));
    ASSERT_TRUE(readable(listener.socket()));
    EXPECT_TRUE(listener.takeNotified());
    EXPECT_FALSE(listener.takeNotified());
    EXPECT_EQ(listener.changesSince(name, 0, 10).size(), 1u);
}

TEST_F(ShareDatabaseTest, TheSameCellWrittenAtOnceIsAppliedOnceAndRefusedOnce)
{
    const QString name = shareThree();
    const int end = TableCol::end(4, 6);
    ShareDatabase a(address());
    ShareDatabase b(address());
    std::latch go(2);
    std::vector<ShareOutcome> outcomeA;
    std::vector<ShareOutcome> outcomeB;
    std::thread threadA([&] {
        go.arrive_and_wait();
        outcomeA = a.write(name, std::vector{cell(12, end, "", "8")}, QStringLiteral("A"));
    });
    std::thread threadB([&] {
        go.arrive_and_wait();
        outcomeB = b.write(name, std::vector{cell(12, end, "", "6")}, QStringLiteral("B"));
    });
    threadA.join();
    threadB.join();
    ASSERT_EQ(outcomeA.size(), 1u);
    ASSERT_EQ(outcomeB.size(), 1u);
    const bool aWon = outcomeA[0].kind == Outcome::Applied;
    const ShareOutcome &loser = aWon ? outcomeB[0] : outcomeA[0];
    EXPECT_EQ((aWon ? outcomeB : outcomeA)[0].kind, Outcome::Conflict);
    EXPECT_EQ((aWon ? outcomeA : outcomeB)[0].kind, Outcome::Applied);
    EXPECT_EQ(loser.current, aWon ? "8" : "6");
    EXPECT_EQ(db->download(name).rows[1][end], aWon ? "8" : "6");
    const auto history = db->conflicts(name);
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].kept, aWon ? "8" : "6");
    EXPECT_EQ(history[0].refused, aWon ? "6" : "8");
}

TEST_F(ShareDatabaseTest, ChangeNumbersFollowTheCommits)
{
    // Eight stations write at once; every applied change has its own number, they run 1..N
    // without a gap, and a reader going by numbers sees each change once.
    const QString name = shareThree();
    constexpr int stations = 8;
    constexpr int writes = 25;
    std::vector<std::vector<std::int64_t>> seqs(stations);
    std::latch go(stations);
    std::vector<std::thread> threads;
    for (int s = 0; s < stations; ++s) {
        threads.emplace_back([&, s] {
            ShareDatabase station(address());
            go.arrive_and_wait();
            for (int w = 0; w < writes; ++w) {
                const QByteArray value = QByteArray::number(s * 100 + w);
                const QByteArray old = w == 0 ? QByteArray() : QByteArray::number(s * 100 + w - 1);
                const int col = TableCol::end(1 + s / 6 % 4, 1 + s % 6);
                for (const ShareOutcome &outcome : station.write(
                             name,
                             std::vector{cell(11, col, old, value), cell(12, col, old, value)},
                             QStringLiteral("S%1").arg(s)))
                    seqs[s].push_back(outcome.kind == Outcome::Applied ? outcome.seq : -1);
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    std::vector<std::int64_t> all;
    for (const auto &list : seqs) {
        EXPECT_TRUE(std::ranges::is_sorted(list));
        all.insert(all.end(), list.begin(), list.end());
    }
    std::ranges::sort(all);
    ASSERT_EQ(all.size(), std::size_t(stations * writes * 2));
    for (std::size_t i = 0; i < all.size(); ++i)
        ASSERT_EQ(all[i], std::int64_t(i + 1));
    const auto changes = db->changesSince(name, 0, 1000);
    ASSERT_EQ(changes.size(), all.size());
    for (std::size_t i = 0; i < changes.size(); ++i)
        ASSERT_EQ(changes[i].seq, std::int64_t(i + 1));
}

TEST_F(ShareDatabaseTest, EnsureSchemaIsSafeToRepeatFromSeveralStations)
{
    const QString name = shareThree();
    std::vector<std::thread> threads;
    for (int s = 0; s < 4; ++s)
        threads.emplace_back([&] {
            ShareDatabase station(address());
            station.ensureSchema();
        });
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(db->download(name).ids, threeArchers().ids);
}

class ShareConnectionTest : public SharedServerTest
{
};

TEST_F(ShareConnectionTest, FailuresNeverShowThePassword)
{
    ShareAddress wrongPassword = address();
    wrongPassword.password = QStringLiteral("Wr0ng-パス");
    ShareAddress closedPort = address();
    closedPort.port = 1; // nothing listens on 127.0.0.1:1
    const struct
    {
        ShareAddress address;
        bool disconnected;
    } cases[] = {{wrongPassword, false}, {closedPort, true}};
    for (const auto &[failing, disconnected] : cases) {
        SCOPED_TRACE(failing.displayText().toStdString());
        try {
            ShareDatabase db(failing);
            ADD_FAILURE() << "connected";
        } catch (const ShareError &error) {
            EXPECT_EQ(error.disconnected(), disconnected);
            EXPECT_TRUE(
                    error.message().startsWith(QStringLiteral("共有サーバー %1 に接続できません: ")
                                                       .arg(failing.displayText())))
                    << error.message().toStdString();
            EXPECT_FALSE(error.message().contains(failing.password));
            EXPECT_FALSE(QString::fromUtf8(error.what()).contains(failing.password));
        }
    }
}

TEST(ShareAddressTest, FromUrl)
{
    const struct
    {
        const char *url;
        const char *host;
        int port;
        const char *database;
        const char *user;
        const char *password;
        const char *sslmode;
    } good[] = {
            {"postgresql://club:secret@192.168.1.10:5433/archery?sslmode=require",
             "192.168.1.10",
             5433,
             "archery",
             "club",
             "secret",
             "require"},
            {"postgresql://club@laptop/archery", "laptop", 5432, "archery", "club", "", "prefer"},
            {"postgres://club:p%40ss%3Aw%2Fd@[::1]/db%20x",
             "::1",
             5432,
             "db x",
             "club",
             "p@ss:w/d",
             "prefer"},
            {"  postgresql://c:x@h:1/d?sslmode=verify-full ", "h", 1, "d", "c", "x", "verify-full"},
    };
    for (const auto &c : good) {
        SCOPED_TRACE(c.url);
        const ShareAddress address = ShareAddress::fromUrl(QString::fromUtf8(c.url));
        EXPECT_EQ(address.host, QString::fromUtf8(c.host));
        EXPECT_EQ(address.port, c.port);
        EXPECT_EQ(address.database, QString::fromUtf8(c.database));
        EXPECT_EQ(address.user, QString::fromUtf8(c.user));
        EXPECT_EQ(address.password, QString::fromUtf8(c.password));
        EXPECT_EQ(address.sslmode, QString::fromUtf8(c.sslmode));
        EXPECT_FALSE(address.displayText().contains(QStringLiteral("secret")));
    }
    EXPECT_EQ(ShareAddress::fromUrl(QStringLiteral("postgresql://club:secret@[::1]:6000/a"))
                      .displayText(),
              QStringLiteral("club@[::1]:6000/a"));

    const char *bad[] = {
            "",
            "archery",
            "http://club:secret@h/db",
            "postgresql://club:secret@h",        // no database
            "postgresql://club:secret@h/",       // no database
            "postgresql://club:secret@h/a/b",    // not one database
            "postgresql://:secret@h/db",         // no user
            "postgresql://club:secret@/db",      // no host
            "postgresql://club:secret@h1,h2/db", // several hosts
            "postgresql://club:secret@h:0/db",
            "postgresql://club:secret@h:99999/db",
            "postgresql://club:secret@h:port/db",
            "postgresql://club:secret@h/db?sslmode=maybe",
            "postgresql://club:secret@h/db?options=-c%20x",
            "postgresql://club:secret@h/db#x",
    };
    for (const char *url : bad) {
        SCOPED_TRACE(url);
        try {
            ShareAddress::fromUrl(QString::fromUtf8(url));
            ADD_FAILURE() << "accepted";
        } catch (const ShareError &error) {
            EXPECT_FALSE(error.disconnected());
            EXPECT_FALSE(error.message().contains(QStringLiteral("secret")));
        }
    }
}

TEST(TestPgServerTest, StopsAndStartsTheSameCluster)
{
    if (const QString why = TestPgServer::missingReason(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    TestPgServer server;
    ASSERT_TRUE(server.start()) << server.error().toStdString();
    const int port = server.port();
    ShareDatabase db(server.address());
    db.ensureSchema();
    db.upload(QStringLiteral("t"), threeArchers());
    ShareDatabase listener(server.address());
    listener.listen(QStringLiteral("t"));

    ASSERT_TRUE(server.stop()) << server.error().toStdString();
    // The listener hears the connection end: its socket turns readable, and reading says so
    // (the server's goodbye first, then the closed socket).
    try {
        for (int reads = 0; reads < 3; ++reads) {
            ASSERT_TRUE(readable(listener.socket()));
            listener.takeNotified();
        }
        ADD_FAILURE() << "the listener did not notice the server stop";
    } catch (const ShareError &error) {
        EXPECT_TRUE(error.disconnected()) << error.message().toStdString();
    }
    try {
        db.write(QStringLiteral("t"), std::vector{cell(11, 0, "1", "x")}, QStringLiteral("s"));
        ADD_FAILURE() << "written to a stopped server";
    } catch (const ShareError &error) {
        EXPECT_TRUE(error.disconnected()) << error.message().toStdString();
    }
    EXPECT_THROW(ShareDatabase{server.address()}, ShareError);

    ASSERT_TRUE(server.start()) << server.error().toStdString();
    EXPECT_EQ(server.port(), port);
    ShareDatabase again(server.address());
    EXPECT_EQ(again.download(QStringLiteral("t")).ids, threeArchers().ids);
}

} // namespace

} // namespace velquon::test
