/*
 * Checks in a real headless browser that the served pages follow published results. Each test
 * builds a three-archer snapshot and starts a ResultsServer on a port the system picks. It opens a
 * page through HeadlessChromium and polls JavaScript expressions with evaluate() until they give
 * the expected text. The first test follows an archer's card through a push, a server stop and a
 * restart on the same port. The second checks that the search box's filter survives a change.
 * Every test is skipped when chromium is absent.
 */
#include "headlesschromium.h"
#include "live/resultssnapshot.h"
#include "resultsserver.h"

#include <QElapsedTimer>
#include <QTest>

using namespace velquon;
using velquon::test::HeadlessChromium;

namespace {

// Three archers with bibs 11, 12 and 13, ranked 1 to 3, with totals counting down from total: for
// total 300 they are 300, 299 and 298. Only bib 12 is from 南高, so a search for it leaves one row.
// The first name is markup, to check that it is shown as text.
ResultsSnapshot results(quint64 change, int total)
{
    ResultsSnapshot snapshot;
    snapshot.change = change;
    snapshot.title = QStringLiteral("県大会");
    snapshot.distanceLabels = {"30m", "50m", "70m", "90m"};
    const QString names[] = {QStringLiteral("<script>alert(1)</script>"),
                             QStringLiteral("鈴木"),
                             QStringLiteral("高橋")};
    for (int i = 0; i < 3; ++i) {
        ArcherResult archer;
        archer.rank = i + 1;
        archer.bib = QString::number(11 + i);
        archer.name = names[i];
        archer.affiliation = i == 1 ? QStringLiteral("南高") : QStringLiteral("北高");
        archer.total = QString::number(total - i);
        // The first cell of ends carries the same number as the total.
        archer.ends[0][0] = QString::number(total - i);
        snapshot.archers.push_back(archer);
    }
    return snapshot;
}

} // namespace

// Real pages in a real browser: the page follows each change pushed to it, and catches up
// through polling when its push connection is gone.
class LiveBrowserTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (HeadlessChromium::executable().isEmpty())
            QSKIP("chromium is not installed (/usr/bin/chromium)");
    }

    void aPhoneFollowsAnArchersCard()
    {
        ResultsServer server;
        server.publish(results(1, 300));
        // Port 0 lets the system choose a free port; start() answers with an empty text when it is
        // listening.
        QCOMPARE(server.start(QHostAddress::LocalHost, 0), QString());
        HeadlessChromium browser;
        // Bib 11 is the first archer, so its card shows the unchanged total, 300 here.
        const QString problem = browser.open(QUrl(server.url() + "archer/11"), QSize(390, 844));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        const QString total = QStringLiteral("document.querySelector('dd.total').textContent");
        // Until the page has filled in, the expression throws or finds nothing, and evaluate()
        // gives undefined, which reads as an empty string; polling covers that.
        QTRY_COMPARE_WITH_TIMEOUT(browser.evaluate(total).toString(), QStringLiteral("300"), 10000);
        // A name that looks like markup is shown as typed and runs nothing.
        QCOMPARE(browser.evaluate("document.querySelector('h2').textContent").toString(),
                 QStringLiteral("11 <script>alert(1)</script>"));
        // The default of -1 keeps an undefined answer from passing as zero scripts.
        QCOMPARE(browser.evaluate("document.querySelectorAll('main script').length").toInt(-1), 0);
        // Waiting for the push connection first means the next change must arrive by push, not by
        // polling.
        QTRY_COMPARE_WITH_TIMEOUT(
                browser.evaluate("document.getElementById('live-status').className").toString(),
                QStringLiteral("on"),
                10000);

        QElapsedTimer pushed;
        pushed.start();
        server.publish(results(2, 310));
        QTRY_COMPARE_WITH_TIMEOUT(browser.evaluate(total).toString(), QStringLiteral("310"), 5000);
        qInfo("the change reached the page in %lld ms", pushed.elapsed());
        // The body's data-change attribute carries the number of the change the page has applied.
        QCOMPARE(browser.evaluate("document.body.dataset.change").toString(), QStringLiteral("2"));

        // The server goes away and comes back with changes the page has not seen.
        const quint16 port = server.port();
        // The port is read before stopping, so the server can come back where the page looks for
        // it.
        server.stop();
        QTRY_COMPARE_WITH_TIMEOUT(
                browser.evaluate("document.getElementById('live-status').className").toString(),
                QStringLiteral("off"),
                10000);
        // Published while stopped, with change 5 skipping 3 and 4: the page must take the newest
        // results, not each step in between.
        server.publish(results(5, 333));
        QCOMPARE(server.start(QHostAddress::LocalHost, port), QString());
        QTRY_COMPARE_WITH_TIMEOUT(browser.evaluate(total).toString(), QStringLiteral("333"), 10000);
    }

    void theSearchBoxKeepsItsQueryThroughAChange()
    {
        ResultsServer server;
        server.publish(results(1, 300));
        QCOMPARE(server.start(QHostAddress::LocalHost, 0), QString());
        HeadlessChromium browser;
        const QString problem = browser.open(QUrl(server.url()), QSize(390, 844));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        // Counts the table rows the filter leaves visible, those whose computed display is not
        // none.
        const QString visibleRows
                = QStringLiteral("Array.from(document.querySelectorAll('tbody tr'))"
                                 ".filter(r => getComputedStyle(r).display !== 'none').length");
        QTRY_COMPARE_WITH_TIMEOUT(browser.evaluate(visibleRows).toInt(), 3, 10000);
        // The rows show before the deferred script runs: the box filters once it has connected.
        QTRY_COMPARE_WITH_TIMEOUT(
                browser.evaluate("document.getElementById('live-status').className").toString(),
                QStringLiteral("on"),
                10000);
        // Sets the query and fires an input event, as typing would; the function returns 0 so the
        // call has a value to send back.
        browser.evaluate(
                "(() => { const box = document.getElementById('search');"
                "box.value = '南高'; box.dispatchEvent(new Event('input')); return 0; })()");
        // Only bib 12 belongs to 南高.
        QCOMPARE(browser.evaluate(visibleRows).toInt(), 1);
        server.publish(results(2, 310));
        QTRY_COMPARE_WITH_TIMEOUT(browser.evaluate("document.body.dataset.change").toString(),
                                  QStringLiteral("2"),
                                  5000);
        // After the change, the box still holds the query, and the filter is applied again to the
        // new rows.
        QCOMPARE(browser.evaluate("document.getElementById('search').value").toString(),
                 QStringLiteral("南高"));
        QCOMPARE(browser.evaluate(visibleRows).toInt(), 1);
    }
};

// No GUI application is created, but the event loop still runs for QWebSocket and the QTRY waits.
QTEST_GUILESS_MAIN(LiveBrowserTest)
#include "test_live_browser.moc"
