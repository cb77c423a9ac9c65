/*
 * Tests ResultsServer from the outside over raw sockets and WebSockets. Before each test, init
 * publishes change 3 and starts a server on a free port with the current limits. Cleanup destroys
 * the server and resets the limits. A test needing other limits therefore calls cleanup, sets a
 * field of limits, then calls init again. Requests go through httpGet and httpExchange, where
 * status 0 means no complete reply came. The tests cover routing and headers, gzip, methods, head
 * size, connection counts, idle time-outs, pushes to screens, running out of descriptors and a
 * port already in use.
 */
#include "httpexchange.h"
#include "live/resultssnapshot.h"
#include "resultsserver.h"

#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QStringList>
#include <QTcpSocket>
#include <QTest>
#include <QWebSocket>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace velquon;
using velquon::test::httpExchange;
using velquon::test::httpGet;
using Reply = velquon::test::HttpReply;

namespace {

// One archer, bib 11, total 300, under the given name. The change number is what /api/v1/change
// reports, so snapshot(3) is served as {"change":3}.
ResultsSnapshot snapshot(quint64 change, const QString &name = QStringLiteral("佐藤"))
{
    ResultsSnapshot results;
    results.change = change;
    results.title = QStringLiteral("県大会");
    results.distanceLabels = {"30m", "50m", "70m", "90m"};
    ArcherResult archer;
    archer.rank = 1;
    archer.bib = QStringLiteral("11");
    archer.name = name;
    archer.affiliation = QStringLiteral("北高");
    archer.total = QStringLiteral("300");
    results.archers.push_back(archer);
    return results;
}

} // namespace

class ResultsServerTest : public QObject
{
    Q_OBJECT

private slots:
    // QTest calls this before each test function; it reads limits as they are at that moment.
    void init()
    {
        server = std::make_unique<ResultsServer>();
        server->publish(snapshot(3));
        // The real port is only known after start, since 0 was asked for.
        QCOMPARE(server->start(QHostAddress::LocalHost, 0, limits), QString());
        port = server->port();
    }
    void cleanup()
    {
        // Destroying the server frees its port and connections before the next init starts
        // another.
        server.reset();
        limits = ConnectionLimits();
    }

    void servesEveryPageWithItsHeaders_data()
    {
        // Each row names a target, its expected status, the prefix of its Content-Type, and a text
        // its body must contain.
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("individual")
                << QByteArray("/") << 200 << QByteArray("text/html") << QByteArray("佐藤");
        QTest::newRow("teams") << QByteArray("/teams") << 200 << QByteArray("text/html")
                               << QByteArray("団体成績");
        QTest::newRow("screen") << QByteArray("/screen") << 200 << QByteArray("text/html")
                                << QByteArray("class=\"screen\"");
        QTest::newRow("archer") << QByteArray("/archer/11") << 200 << QByteArray("text/html")
                                << QByteArray("<h2>11 佐藤</h2>");
        // The percent-encoded bib must come back escaped as &lt;b&gt;, never as live markup.
        QTest::newRow("unknown archer")
                << QByteArray("/archer/%3Cb%3E") << 200 << QByteArray("text/html")
                << QByteArray("ゼッケン &lt;b&gt; の選手はいません");
        QTest::newRow("json") << QByteArray("/api/v1/results") << 200
                              << QByteArray("application/json") << QByteArray("\"change\":3");
        QTest::newRow("change") << QByteArray("/api/v1/change") << 200
                                << QByteArray("application/json") << QByteArray("{\"change\":3}");
        QTest::newRow("script") << QByteArray("/live.js") << 200 << QByteArray("text/javascript")
                                << QByteArray("WebSocket");
        QTest::newRow("style") << QByteArray("/live.css") << 200 << QByteArray("text/css")
                               << QByteArray("body.screen");
        QTest::newRow("no such page") << QByteArray("/kekka.html") << 404 << QByteArray("text/html")
                                      << QByteArray("ページがありません");
        // A path that climbs out of the root gets the plain not-found page.
        QTest::newRow("no file system")
                << QByteArray("/../../etc/passwd") << 404 << QByteArray("text/html")
                << QByteArray("ページがありません");
        // Under /archer/ the rest of the path is taken as a bib no archer has, so it gets the
        // missing-archer page with 200.
        QTest::newRow("no folder") << QByteArray("/archer/../../etc/passwd") << 200
                                   << QByteArray("text/html") << QByteArray("の選手はいません");
    }
    void servesEveryPageWithItsHeaders()
    {
        QFETCH(QByteArray, target);
        QFETCH(int, status);
        QFETCH(QByteArray, type);
        QFETCH(QByteArray, content);
        const Reply reply = httpGet(port, target);
        QCOMPARE(reply.status, status);
        QVERIFY2(reply.header("Content-Type").startsWith(type), reply.head.constData());
        QVERIFY2(reply.body.contains(content), reply.body.left(400).constData());
        // No row may ever bring back the contents of the system password file.
        QVERIFY(!reply.body.contains("root:"));
        QVERIFY(reply.header("Content-Security-Policy").contains("script-src 'self'"));
        QCOMPARE(reply.header("X-Content-Type-Options"), QByteArray("nosniff"));

        // The pages of a change go compressed to a client that takes gzip, the same bytes,
        // once they are compressed (right after the change is pushed).
        const auto askZipped = [&] {
            QTcpSocket socket;
            socket.connectToHost(QHostAddress::LocalHost, port);
            socket.waitForConnected(5000);
            return httpExchange(socket,
                                "GET " + target
                                        + " HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                          "Accept-Encoding: gzip, deflate\r\n\r\n");
        };
        // Only 200 replies for whole result pages count: "/" and "/teams" give true, while
        // "/archer/11", "/api/v1/change", "/live.js" and any 404 give false and are expected
        // uncompressed.
        const bool page = status == 200 && !target.startsWith("/archer/")
                          && target != "/api/v1/change" && !target.startsWith("/live.");
        Reply zipped;
        // Retried until the expected encoding shows, since compression may lag the change; the
        // assignment keeps the last reply for the checks below.
        QTRY_COMPARE((zipped = askZipped()).header("Content-Encoding"),
                     page ? QByteArray("gzip") : QByteArray());
        QCOMPARE(zipped.status, status);
        if (!page) {
            // Whatever is not compressed must be the same bytes as the plain reply.
            QCOMPARE(zipped.body, reply.body);
            return;
        }
        QCOMPARE(zipped.header("Vary"), QByteArray("Accept-Encoding"));
        QProcess gunzip;
        // The system gzip with -dc reads the body on stdin and writes it unpacked to stdout; the
        // result must match the plain reply byte for byte.
        gunzip.start(QStringLiteral("gzip"), {QStringLiteral("-dc")});
        QVERIFY(gunzip.waitForStarted(5000));
        gunzip.write(zipped.body);
        gunzip.closeWriteChannel();
        QVERIFY(gunzip.waitForFinished(5000));
        QCOMPARE(gunzip.readAllStandardOutput(), reply.body);
    }

    void refusesEveryMethodButGet_data()
    {
        QTest::addColumn<QByteArray>("method");
        // HEAD is among them: only GET is accepted.
        for (const char *method : {"POST", "PUT", "DELETE", "PATCH", "HEAD", "OPTIONS"})
            QTest::newRow(method) << QByteArray(method);
    }
    void refusesEveryMethodButGet()
    {
        QFETCH(QByteArray, method);
        // httpGet's third argument replaces the method in the request line.
        const Reply reply = httpGet(port, "/", method);
        QCOMPARE(reply.status, 405);
        QCOMPARE(reply.header("Allow"), QByteArray("GET"));
    }

    void answersARequestArrivingInPieces()
    {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, port);
        QVERIFY(socket.waitForConnected(5000));
        socket.write("GET /api/v1/change HTTP/1.1\r\n");
        // The request line is flushed alone first, so the server receives the head in separate
        // pieces.
        QVERIFY(socket.waitForBytesWritten(5000));
        // Each padding line is 3,013 bytes, so each head below is about 6,070 bytes and the two
        // together about 12,100. The 9,000-byte head in the next test is refused, so a count
        // carried over between requests would refuse the second one.
        const QByteArray padding = "X-Padding: " + QByteArray(3000, 'a') + "\r\n";
        const Reply first = httpExchange(socket, padding + padding + "Host: localhost\r\n\r\n");
        QCOMPARE(first.status, 200);
        // The same connection takes a second request of the same size: each head counts
        // on its own.
        const Reply second = httpExchange(socket,
                                          "GET /api/v1/change HTTP/1.1\r\n" + padding + padding
                                                  + "Host: localhost\r\n\r\n");
        QCOMPARE(second.status, 200);
    }

    void refusesAHeadBeyondItsLimit()
    {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, port);
        QVERIFY(socket.waitForConnected(5000));
        const Reply reply = httpExchange(
                socket, "GET / HTTP/1.1\r\nX-Padding: " + QByteArray(9000, 'a') + "\r\n\r\n");
        // 431 is the refusal of oversized request headers; the server then closes this connection.
        QCOMPARE(reply.status, 431);
        QTRY_COMPARE(socket.state(), QAbstractSocket::UnconnectedState);
        // The server goes on serving others.
        QCOMPARE(httpGet(port, "/").status, 200);
    }

    void refusesConnectionsBeyondItsLimitAndKeepsTheOpenOnes()
    {
        cleanup();
        // Three connections fill the limit; each stays open after its reply.
        limits.maxConnections = 3;
        init();
        std::vector<std::unique_ptr<QTcpSocket>> open;
        for (int i = 0; i < 3; ++i) {
            open.push_back(std::make_unique<QTcpSocket>());
            open.back()->connectToHost(QHostAddress::LocalHost, port);
            QVERIFY(open.back()->waitForConnected(5000));
            QCOMPARE(httpExchange(*open.back(), "GET / HTTP/1.1\r\nHost: x\r\n\r\n").status, 200);
        }
        // A fourth connection is turned away with 503 while the three are open.
        QCOMPARE(httpGet(port, "/").status, 503);
        for (auto &socket : open)
            QCOMPARE(httpExchange(*socket, "GET /teams HTTP/1.1\r\nHost: x\r\n\r\n").status, 200);
        // Closing one should free a place, but only once the server notices the close.
        open.back()->disconnectFromHost();
        open.pop_back();
        // Each probe is a connection of its own that the server counts until it sees it
        // closed, so the probe that got through is remembered rather than asked again.
        bool served = false;
        QTRY_VERIFY_WITH_TIMEOUT(served || (served = httpGet(port, "/").status == 200), 30000);
    }

    // A connection that sends nothing must be closed by the server after the 300 ms idle limit.
    void closesAnIdleConnection()
    {
        cleanup();
        limits.idleTimeout = std::chrono::milliseconds(300);
        init();
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, port);
        QVERIFY(socket.waitForConnected(5000));
        QTRY_COMPARE_WITH_TIMEOUT(socket.state(), QAbstractSocket::UnconnectedState, 10000);
    }

    void pushesEveryChangeToEveryScreen()
    {
        cleanup();
        // The short idle limit lets the plain socket below time out while the screens must stay
        // connected.
        limits.idleTimeout = std::chrono::milliseconds(300);
        init();
        // Enough screens that the serving threads each take some.
        std::vector<std::unique_ptr<QWebSocket>> screens;
        std::vector<std::unique_ptr<QSignalSpy>> heard;
        for (int i = 0; i < 8; ++i) {
            screens.push_back(std::make_unique<QWebSocket>());
            heard.push_back(std::make_unique<QSignalSpy>(screens.back().get(),
                                                         &QWebSocket::textMessageReceived));
            // The push path is the server's URL with ws: as the scheme and live appended.
            screens.back()->open(QUrl(server->url().replace("http:", "ws:") + "live"));
        }
        // A screen that connects catches up with the change it has missed.
        for (auto &spy : heard) {
            QTRY_COMPARE(spy->size(), 1);
            // The first message each screen hears is the current change number.
            QCOMPARE(spy->at(0).at(0).toString(), "3");
        }
        QTRY_COMPARE(server->screenCount(), 8);

        // Whichever thread a screen's next request lands on has the change it was told of.
        server->publish(snapshot(4, QStringLiteral("鈴木")));
        for (auto &spy : heard) {
            QTRY_COMPARE(spy->size(), 2);
            QCOMPARE(spy->at(1).at(0).toString(), "4");
            // Each fresh request, on whatever thread takes it, must already carry the new name.
            QVERIFY(httpGet(port, "/").body.contains("鈴木"));
        }

        // Push connections are exempt from the idle time-out of plain requests.
        QTcpSocket plain;
        plain.connectToHost(QHostAddress::LocalHost, port);
        QVERIFY(plain.waitForConnected(5000));
        // By the time the plain socket is closed, well over 300 ms have passed, yet every screen
        // is still connected.
        QTRY_COMPARE_WITH_TIMEOUT(plain.state(), QAbstractSocket::UnconnectedState, 10000);
        for (auto &screen : screens)
            QCOMPARE(screen->state(), QAbstractSocket::ConnectedState);
        screens.back()->close();
        QTRY_COMPARE(server->screenCount(), 7);
    }

    void aScreenHoldsItsPlaceAmongTheConnections()
    {
        cleanup();
        // With two places, a screen takes one and a plain connection the other.
        limits.maxConnections = 2;
        init();
        QWebSocket screen;
        QSignalSpy heard(&screen, &QWebSocket::textMessageReceived);
        screen.open(QUrl(server->url().replace("http:", "ws:") + "live"));
        QTRY_COMPARE(heard.size(), 1);
        QTcpSocket second;
        second.connectToHost(QHostAddress::LocalHost, port);
        QVERIFY(second.waitForConnected(5000));
        QCOMPARE(httpExchange(second, "GET / HTTP/1.1\r\nHost: x\r\n\r\n").status, 200);
        // A third connection gets 503, so the screen still holds its place.
        QCOMPARE(httpGet(port, "/").status, 503);
    }

    void aClosedScreenFreesItsConnection()
    {
        cleanup();
        limits.maxConnections = 2;
        init();
        // With two places, a closed screen that kept its place would leave none free by the third
        // round.
        for (int round = 0; round < 3; ++round) {
            QWebSocket screen;
            QSignalSpy heard(&screen, &QWebSocket::textMessageReceived);
            screen.open(QUrl(server->url().replace("http:", "ws:") + "live"));
            QTRY_COMPARE(heard.size(), 1);
            screen.close();
            QTRY_COMPARE(server->screenCount(), 0);
        }
        // A push connection to another path is refused.
        QWebSocket stray;
        QSignalSpy closed(&stray, &QWebSocket::disconnected);
        // Only the live path takes pushes; the client sees the connection dropped.
        stray.open(QUrl(server->url().replace("http:", "ws:") + "other"));
        QTRY_COMPARE(closed.size(), 1);
        bool served = false; // each probe counts until the server sees it closed
        QTRY_VERIFY(served || (served = httpGet(port, "/").status == 200));
    }

    // A machine out of descriptors for a moment (other programs, a flood of phones) makes an
    // accept fail; the server takes connections again once there are descriptors.
    void acceptsAgainAfterRunningOutOfDescriptors()
    {
        // Every thread of the server has its event loop (and its descriptors) before the
        // descriptors run out: a change served has passed the rendering thread.
        server->publish(snapshot(5));
        // Waiting for change 5 means the server's threads have run before the descriptor limit
        // falls.
        QTRY_VERIFY(httpGet(port, "/api/v1/change").body.contains("5"));
        // The server runs in this process, so the process descriptor limit applies to it as well.
        rlimit saved{};
        QCOMPARE(getrlimit(RLIMIT_NOFILE, &saved), 0);
        // Every descriptor below a low limit taken, then one freed: the client's socket takes
        // it and the server's accept finds none.
        rlimit low = saved;
        // Lowering the soft limit to at most 512 keeps the filling loop short; a soft limit of
        // 1024 becomes 512.
        low.rlim_cur = std::min<rlim_t>(saved.rlim_cur, 512);
        QCOMPARE(setrlimit(RLIMIT_NOFILE, &low), 0);
        std::vector<int> taken;
        // Each duplicate of descriptor 0 takes the lowest free number, until the call fails at the
        // limit.
        for (int fd; (fd = ::fcntl(0, F_DUPFD_CLOEXEC, 0)) >= 0;)
            taken.push_back(fd);
        QVERIFY(!taken.empty());
        ::close(taken.back());
        taken.pop_back();
        {
            // The kernel completes the connection, but the server's accept has no descriptor left
            // to take it.
            QTcpSocket starved;
            starved.connectToHost(QHostAddress::LocalHost, port);
            QVERIFY(starved.waitForConnected(5000));
            starved.write("GET / HTTP/1.1\r\nHost: x\r\n\r\n");
            starved.waitForReadyRead(500); // the server tries, and fails, to accept
        }
        // Freeing the descriptors and restoring the limit lets the server accept again.
        for (int fd : taken)
            ::close(fd);
        QCOMPARE(setrlimit(RLIMIT_NOFILE, &saved), 0);
        // A probe the server does not accept waits for its reply: the deadline bounds them all.
        bool served = false;
        // Each probe that is not accepted waits up to five seconds inside httpGet.
        const QDeadlineTimer deadline(10000);
        while (!served && !deadline.hasExpired()) {
            served = httpGet(port, "/").status == 200;
            if (!served)
                QTest::qWait(100);
        }
        QVERIFY(served);
    }

    void aPortInUseIsExplainedAndStoppingFreesIt()
    {
        ResultsServer other;
        // A second server on the same port must explain in its message that the port is in use.
        const QString message = other.start(QHostAddress::LocalHost, port);
        QVERIFY2(message.contains(QStringLiteral("ポート %1 は使用中です").arg(port)),
                 qPrintable(message));
        QVERIFY(!other.isRunning());
        // Stopping the first server frees the port for the second.
        server->stop();
        QVERIFY(!server->isRunning());
        QCOMPARE(other.start(QHostAddress::LocalHost, port), QString());
        // The results published before a start are served at once.
        other.publish(snapshot(9));
        QTRY_VERIFY(httpGet(port, "/api/v1/change").body.contains("9"));
    }

private:
    // Created anew by init for each test and destroyed by cleanup.
    std::unique_ptr<ResultsServer> server;
    // init uses these; tests change them between cleanup and init.
    ConnectionLimits limits;
    // The port the server actually bound, read in init.
    quint16 port = 0;
};

// Runs without a GUI application; the event loop still serves the sockets and the QTRY waits.
QTEST_GUILESS_MAIN(ResultsServerTest)
#include "test_resultsserver.moc"
