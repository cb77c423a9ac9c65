/*
 * Drives the main window's live-results server from outside, as a screen or phone would. Each test
 * builds a Serving window, which types an archer into the panel and starts the server from its
 * dialog on a port the system has just handed out, then reads /api/v1/results over HTTP while
 * scores, bibs, deleted rows and the hide-names box change. Reads of the served JSON are polled
 * with QTRY_, so the server may catch up with the window a little after the click. Tests needing
 * headless Chromium or zbarimg skip themselves when the tool is absent.
 */
#include "startedwindow.h"

#include "../serve/headlesschromium.h"
#include "../serve/httpexchange.h"

#include "sheet/layout.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTcpServer>
#include <QToolButton>
#include <QtTest>

using namespace velquon;
using velquon::test::httpGet;

namespace {

// A port nobody listens on now.
quint16 freePort()
{
    // Listening on port 0 lets the system choose an unused port, and serverPort() reads it back (0
    // if listen failed); the probe stops listening when it is destroyed on return, so the number
    // is free for the dialog to bind.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// The archers of /api/v1/results by bib; empty when the server gave no JSON.
QHash<QString, QJsonObject> archersServed(quint16 port)
{
    QHash<QString, QJsonObject> archers;
    const test::HttpReply reply = httpGet(port, "/api/v1/results");
    // Any status but 200, including 0 when nothing answers, yields the empty hash, so value(bib)
    // then gives an empty object and each field reads as empty or 0.
    if (reply.status != 200)
        return archers;
    // Archers are keyed by their "bib" string; two entries with the same bib keep only the later
    // one.
    const QJsonArray list = QJsonDocument::fromJson(reply.body).object()["archers"].toArray();
    for (const QJsonValue &archer : list)
        archers.insert(archer["bib"].toString(), archer.toObject());
    return archers;
}

// The window with its results server started from the dialog on a free port, on 127.0.0.1.
struct Serving : Started
{
    QDialog *dialog = nullptr;
    quint16 port = 0;

    Serving()
        : Started("RADIO2=1\r\n")
    {
        form->show();
        // The archer of row 1, typed into the panel.
        type(child<QLineEdit>("bibField"), QStringLiteral("101"));
        type(child<QLineEdit>("nameField"), QStringLiteral("山田"));
        form->action("actionLiveServer")->trigger();
        dialog = child<QDialog>("liveServerDialog");
        QVERIFY(dialog && dialog->isVisible());
        QCOMPARE(child<QComboBox>("liveAddressField")->currentText(), QStringLiteral("127.0.0.1"));
        QCOMPARE(child<QSpinBox>("livePortField")->value(), 8080);
        port = freePort();
        child<QSpinBox>("livePortField")->setValue(port);
        child<QPushButton>("liveStartButton")->click();
    }
};

} // namespace

class TestLiveResults : public QObject
{
    Q_OBJECT

private slots:
    void scoreEnteredInTheWindowIsServed()
    {
        Serving serving;
        const QString url = QStringLiteral("http://127.0.0.1:%1/").arg(serving.port);
        // An empty message means the start went through, unlike the in-use case at the end.
        QCOMPARE(serving.child<QLabel>("liveMessage")->text(), QString());
        QCOMPARE(serving.child<QLabel>("liveUrlLabel")->text(), QStringLiteral("URL: ") + url);
        QVERIFY(!serving.child<QLabel>("liveQrLabel")->pixmap().isNull());
        // A disabled start button marks the server as running.
        QVERIFY(!serving.child<QPushButton>("liveStartButton")->isEnabled());
        // The server keeps running with the dialog closed; the status line keeps the URL.
        serving.dialog->close();
        auto *status = serving.child<QLabel>("liveStatus");
        QVERIFY(serving.form->statusBar()->isVisible());
        QVERIFY(status->text().contains(url));
        QVERIFY(status->text().contains(QStringLiteral("接続中の画面 0")));
        // Polled until the name typed in the constructor shows up in the served JSON.
        QTRY_COMPARE(archersServed(serving.port).value("101")["name"].toString(),
                     QStringLiteral("山田"));

        Sheet &sheet = *serving.sheet;
        serving.child<QToolButton>("scoreButton50")->click();
        serving.child<QToolButton>("scoreButton40")->click();
        // 50 then 40 fill the first two arrows of the first end, so the served total is 50 + 40 =
        // 90 and ends[0] holds [50, 40].
        QTRY_COMPARE(archersServed(serving.port).value("101")["total"].toInt(), 90);
        const QJsonObject archer = archersServed(serving.port).value("101");
        QCOMPARE(archer["ends"].toArray()[0].toArray()[0].toInt(), 50);
        QCOMPARE(archer["ends"].toArray()[0].toArray()[1].toInt(), 40);

        // Another archer's bib reaches the screens as well.
        sheet.scoreTable.setRow(2);
        // With row 2 current, the typed bib goes to a second archer instead of replacing 101.
        type(serving.child<QLineEdit>("bibField"), QStringLiteral("102"));
        QTRY_VERIFY(archersServed(serving.port).contains("102"));
        // So does the row deleted.
        serving.form->action("actionDeleteArcher")->trigger();
        // The delete acts on the current row 2, so 102 must vanish while 101 stays served.
        QTRY_VERIFY(!archersServed(serving.port).contains("102"));
        QVERIFY(archersServed(serving.port).contains("101"));

        // Stopped, the server answers no more and the status line forgets it.
        serving.form->action("actionLiveServer")->trigger();
        // The menu action reopens the dialog so its stop button can be found; the GET right after,
        // with no wait, must already get status 0 from a closed port.
        serving.child<QPushButton>("liveStopButton")->click();
        QCOMPARE(httpGet(serving.port, "/api/v1/results").status, 0);
        QVERIFY(status->isHidden());
        QCOMPARE(serving.child<QLabel>("liveUrlLabel")->text(), QStringLiteral("停止中"));
    }

    // The whole way, as in the hall: a score pressed in the window shows on a phone that
    // follows the archer's card, without a reload.
    void aPhoneOnAnArchersCardSeesTheScorePressed()
    {
        // The phone test needs a Chromium binary to drive; without one it is skipped rather than
        // failed.
        if (test::HeadlessChromium::executable().isEmpty())
            QSKIP("chromium is not installed (/usr/bin/chromium)");
        Serving serving;
        QTRY_VERIFY(archersServed(serving.port).contains("101"));
        test::HeadlessChromium phone;
        const QString problem = phone.open(
                QUrl(QStringLiteral("http://127.0.0.1:%1/archer/101").arg(serving.port)),
                QSize(390, 844));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        // Waiting up to 10 s for the page's live-status element to read "on" before pressing keeps
        // page load out of the timed part.
        QTRY_COMPARE_WITH_TIMEOUT(
                phone.evaluate("document.getElementById('live-status').className").toString(),
                QStringLiteral("on"),
                10000);
        const QString total = QStringLiteral("document.querySelector('dd.total').textContent");
        QElapsedTimer pressed;
        pressed.start();
        serving.child<QToolButton>("scoreButton50")->click();
        // Only the click happens between the two reads, so the page must have updated itself
        // without a reload.
        QTRY_COMPARE_WITH_TIMEOUT(phone.evaluate(total).toString(), QStringLiteral("50"), 5000);
        qInfo("the score reached the phone in %lld ms", pressed.elapsed());
    }

    void qrCodeScansAsTheUrl()
    {
        const QString zbarimg = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
        if (zbarimg.isEmpty())
            QSKIP("zbarimg (zbar-tools) is not installed");
        Serving serving;
        QTemporaryDir folder;
        const QString picture = folder.filePath(QStringLiteral("qr.png"));
        QVERIFY(serving.child<QLabel>("liveQrLabel")->pixmap().save(picture));
        QProcess scan;
        // --raw prints only the decoded text and -q drops status lines, so the trimmed output can
        // be compared directly with the URL.
        scan.start(zbarimg, {QStringLiteral("--raw"), QStringLiteral("-q"), picture});
        QVERIFY(scan.waitForFinished(20000));
        QCOMPARE(QString::fromUtf8(scan.readAllStandardOutput()).trimmed(),
                 QStringLiteral("http://127.0.0.1:%1/").arg(serving.port));
    }

    void hiddenNamesLeaveEveryPage()
    {
        Serving serving;
        QTRY_COMPARE(archersServed(serving.port).value("101")["name"].toString(),
                     QStringLiteral("山田"));
        serving.child<QCheckBox>("liveHideNamesBox")->setChecked(true);
        // With names hidden the "name" key is gone from the archer, while the bib is still served.
        QTRY_VERIFY(!archersServed(serving.port).value("101").contains("name"));
        QCOMPARE(archersServed(serving.port).value("101")["bib"].toString(), QStringLiteral("101"));
        // Each page's body is searched for the UTF-8 bytes of the name, and the page path is the
        // failure message.
        for (const QByteArray page : {"/", "/screen", "/archer/101", "/api/v1/results"})
            QVERIFY2(!httpGet(serving.port, page).body.contains(QStringLiteral("山田").toUtf8()),
                     page.constData());
        // Unchecking brings the name back without restarting the server.
        serving.child<QCheckBox>("liveHideNamesBox")->setChecked(false);
        QTRY_COMPARE(archersServed(serving.port).value("101")["name"].toString(),
                     QStringLiteral("山田"));
    }

    void aPortInUseIsSaid()
    {
        // Holding a port on localhost makes it busy, so the dialog's start must fail on it.
        QTcpServer holder;
        QVERIFY(holder.listen(QHostAddress::LocalHost, 0));
        // A plain Started is used, not Serving, because Serving's constructor expects a free port.
        Started started("");
        started.form->show();
        started.form->action("actionLiveServer")->trigger();
        started.child<QSpinBox>("livePortField")->setValue(holder.serverPort());
        started.child<QPushButton>("liveStartButton")->click();
        QCOMPARE(started.child<QLabel>("liveMessage")->text(),
                 QStringLiteral("ポート %1 は使用中です。別のポート番号を選んでください。")
                         .arg(holder.serverPort()));
        // The start button stays enabled and the status line stays hidden, so the operator can
        // pick another port and retry.
        QVERIFY(started.child<QPushButton>("liveStartButton")->isEnabled());
        QVERIFY(started.child<QLabel>("liveStatus")->isHidden());
    }
};

QTEST_MAIN(TestLiveResults)
#include "test_liveresults.moc"
