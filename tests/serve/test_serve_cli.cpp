#include "httpexchange.h"
#include "text/cp932.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

using namespace velquon;

namespace {

// Ports of their own for these tests.
constexpr quint16 kPort = 18091;

// A sheet with a header row naming the distances and one archer with the given Total.
QByteArray sheet(int total)
{
    return cp932(QStringLiteral("ゼッケン,氏名,所属,合計,３０ｍ計,５０ｍ計,７０ｍ計,９０ｍ計\r\n"
                                "11,佐藤,北高,%1,%1,,,,36,10,4\r\n")
                         .arg(total));
}

QByteArray getJson(quint16 port)
{
    return velquon::test::httpGet(port, "/api/v1/results").body;
}

int servedTotal(quint16 port)
{
    const QJsonObject root = QJsonDocument::fromJson(getJson(port)).object();
    return root["archers"].toArray().first().toObject()["total"].toInt(-1);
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
            process.terminate();
            process.waitForFinished(5000);
        }
    }

    void followsTheFileAsOtherProgramsSaveIt()
    {
        process.start(VELQUON_CLI, {"serve", sheetPath, "--port", QString::number(kPort)});
        QVERIFY(process.waitForStarted(5000));
        QByteArray said;
        QTRY_VERIFY_WITH_TIMEOUT(
                (said += process.readAllStandardOutput()).contains("http://127.0.0.1:18091/"),
                10000);
        QCOMPARE(servedTotal(kPort), 300);
        const QJsonObject root = QJsonDocument::fromJson(getJson(kPort)).object();
        QCOMPARE(root["distances"].toArray().at(1).toString(), QStringLiteral("５０ｍ"));
        QCOMPARE(root["title"].toString(), QStringLiteral("taikai"));

        // A save that writes a new file and renames it over the old one.
        const QString temporary = dir.filePath("taikai.csv.tmp");
        writeFile(temporary, sheet(310));
        QCOMPARE(std::rename(QFile::encodeName(temporary), QFile::encodeName(sheetPath)), 0);
        QTRY_COMPARE_WITH_TIMEOUT(servedTotal(kPort), 310, 10000);

        // A save that rewrites the file in place.
        writeFile(sheetPath, sheet(320));
        QTRY_COMPARE_WITH_TIMEOUT(servedTotal(kPort), 320, 10000);

        // A file that is gone for a moment keeps the last results on the screens.
        QVERIFY(QFile::remove(sheetPath));
        QByteArray complaint;
        QTRY_VERIFY_WITH_TIMEOUT(
                (complaint += process.readAllStandardError()).contains("taikai.csv"), 10000);
        QCOMPARE(servedTotal(kPort), 320);
        writeFile(sheetPath, sheet(330));
        QTRY_COMPARE_WITH_TIMEOUT(servedTotal(kPort), 330, 10000);

        process.terminate();
        QVERIFY(process.waitForFinished(5000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
        QFile file(sheetPath);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), sheet(330));
    }

    void aPortInUseEndsWithItsMessage()
    {
        QTcpServer holder;
        QVERIFY(holder.listen(QHostAddress::LocalHost, kPort + 1));
        process.start(VELQUON_CLI, {"serve", sheetPath, "--port", QString::number(kPort + 1)});
        QVERIFY(process.waitForFinished(10000));
        QCOMPARE(process.exitCode(), 1);
        QVERIFY(QString::fromUtf8(process.readAllStandardError())
                        .contains(QStringLiteral("ポート 18092 は使用中です")));
    }

    void refusesBadOptions_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::newRow("port zero") << QStringList{"--port", "0"};
        QTest::newRow("port too large") << QStringList{"--port", "70000"};
        QTest::newRow("port not a number") << QStringList{"--port", "http"};
        QTest::newRow("not an address") << QStringList{"--listen", "hall-pc"};
    }
    void refusesBadOptions()
    {
        QFETCH(QStringList, options);
        process.start(VELQUON_CLI, QStringList{"serve", sheetPath} + options);
        QVERIFY(process.waitForFinished(10000));
        QCOMPARE(process.exitCode(), 2);
    }

private:
    QTemporaryDir dir;
    QString sheetPath;
    QProcess process;
};

QTEST_GUILESS_MAIN(ServeCliTest)
#include "test_serve_cli.moc"
