#include "httpexchange.h"
#include "text/cp932.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

using namespace velquon;

namespace {

// A sheet with a header row naming the distances and one archer with the given Total.
QByteArray sheet(int total)
{
    return cp932(QStringLiteral("ゼッケン,氏名,所属,合計,３０ｍ計,５０ｍ計,７０ｍ計,９０ｍ計\r\n"
                                "11,佐藤,北高,%1,%1,,,,36,10,4\r\n")
                         .arg(total));
}

QJsonObject served(quint16 port)
{
    return QJsonDocument::fromJson(velquon::test::httpGet(port, "/api/v1/results").body).object();
}

int servedTotal(quint16 port)
{
    return served(port)["archers"].toArray().first().toObject()["total"].toInt(-1);
}

void writeFile(const QString &name, const QByteArray &bytes)
{
    QFile file(name);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

} // namespace

class ServeCliTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(dir.isValid());
        sheetPath = dir.filePath("taikai.csv");
        writeFile(sheetPath, sheet(300));
    }
    void cleanup()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }

    void followsTheFileAsOtherProgramsSaveIt()
    {
        // Port 0: any free port, which the tool says in its URL.
        process.start(VELQUON_CLI, {"serve", sheetPath, "--port", "0"});
        QVERIFY(process.waitForStarted(5000));
        QByteArray said;
        const QRegularExpression url(QStringLiteral("http://127\\.0\\.0\\.1:(\\d+)/"));
        QRegularExpressionMatch match;
        QTRY_VERIFY_WITH_TIMEOUT(
                (match = url.match(QString::fromUtf8(said += process.readAllStandardOutput())))
                        .hasMatch(),
                20000);
        const auto port = quint16(match.captured(1).toUInt());
        QCOMPARE(servedTotal(port), 300);
        const QJsonObject root = served(port);
        QCOMPARE(root["distances"].toArray().at(1).toString(), QStringLiteral("５０ｍ"));
        QCOMPARE(root["title"].toString(), QStringLiteral("taikai"));

        // A save that writes a new file and renames it over the old one.
        const QString temporary = dir.filePath("taikai.csv.tmp");
        writeFile(temporary, sheet(310));
        QCOMPARE(std::rename(QFile::encodeName(temporary), QFile::encodeName(sheetPath)), 0);
        QTRY_COMPARE_WITH_TIMEOUT(servedTotal(port), 310, 20000);
        // And another one: the watch was set again on the new file.
        writeFile(temporary, sheet(315));
        QCOMPARE(std::rename(QFile::encodeName(temporary), QFile::encodeName(sheetPath)), 0);
        QTRY_COMPARE_WITH_TIMEOUT(servedTotal(port), 315, 20000);

        // A save that rewrites the file in place.
        writeFile(sheetPath, sheet(320));
        QTRY_COMPARE_WITH_TIMEOUT(servedTotal(port), 320, 20000);

        // A file that is gone for a moment keeps the last results on the screens.
        QVERIFY(QFile::remove(sheetPath));
        QByteArray complaint;
        QTRY_VERIFY_WITH_TIMEOUT(
                (complaint += process.readAllStandardError()).contains("taikai.csv"), 20000);
        QCOMPARE(servedTotal(port), 320);
        writeFile(sheetPath, sheet(330));
        QTRY_COMPARE_WITH_TIMEOUT(servedTotal(port), 330, 20000);

        process.terminate(); // SIGTERM
        QVERIFY(process.waitForFinished(20000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
        QCOMPARE(velquon::test::httpGet(port, "/api/v1/results").status, 0);
        QFile file(sheetPath);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), sheet(330));
    }

    void endsWithItsMessage_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QByteArray>("sheetContent");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        const QByteArray good = sheet(300);
        QTest::newRow("port too large")
                << QStringList{"--port", "70000"} << good << 2 << QStringLiteral("--port");
        QTest::newRow("port not a number")
                << QStringList{"--port", "http"} << good << 2 << QStringLiteral("--port");
        QTest::newRow("not an address")
                << QStringList{"--listen", "hall-pc"} << good << 2 << QStringLiteral("--listen");
        QTest::newRow("unknown rule")
                << QStringList{"--tie-break", "x"} << good << 2 << QStringLiteral("--tie-break");
        QTest::newRow("sheet too long")
                << QStringList{"--port", "0"} << QByteArray("1,a,club,500\r\n").repeated(1001) << 1
                << QStringLiteral("シートの行数が多すぎます（最大1000行）");
    }
    void endsWithItsMessage()
    {
        QFETCH(QStringList, options);
        QFETCH(QByteArray, sheetContent);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        writeFile(sheetPath, sheetContent);
        process.start(VELQUON_CLI, QStringList{"serve", sheetPath} + options);
        QVERIFY(process.waitForFinished(20000));
        QCOMPARE(process.exitCode(), exitCode);
        const QString said = QString::fromUtf8(process.readAllStandardError());
        QVERIFY2(said.contains(message), qPrintable(said));
        QFile file(sheetPath);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), sheetContent);
    }

    void aPortInUseEndsWithItsMessage()
    {
        QTcpServer holder;
        QVERIFY(holder.listen(QHostAddress::LocalHost, 0));
        const QString port = QString::number(holder.serverPort());
        process.start(VELQUON_CLI, {"serve", sheetPath, "--port", port});
        QVERIFY(process.waitForFinished(20000));
        QCOMPARE(process.exitCode(), 1);
        QVERIFY(QString::fromUtf8(process.readAllStandardError())
                        .contains(QStringLiteral("ポート %1 は使用中です").arg(port)));
    }

private:
    QTemporaryDir dir;
    QString sheetPath;
    QProcess process;
};

QTEST_GUILESS_MAIN(ServeCliTest)
#include "test_serve_cli.moc"
