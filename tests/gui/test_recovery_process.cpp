// The program killed outright keeps what was entered: started as a process of its own on
// the offscreen platform, with a home of its own so no user file is touched.

#include "application.h"
#include "mainwindow.h"
#include "program.h"
#include "startedwindow.h"

#include "sheet/sheet.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

using namespace velquon;

namespace {

const char kProgramArg[] = "--as-program";

QByteArray readAll(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeAll(const QString &fileName, const QByteArray &bytes)
{
    QFile file(fileName);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

// The program itself, as main() starts it, with the operator's part scripted: "enter" types
// a name and presses a score; "restore" answers the restore question with はい. What the
// operator saw goes into the folder given as the last argument.
int runAsProgram(int argc, char *argv[])
{
    const QString step = QString::fromLocal8Bit(argv[2]);
    const QString out = QString::fromLocal8Bit(argv[3]);
    QApplication app(argc, argv);
    setUpApplication(app);
    Program program;
    program.start();
    Sheet &sheet = program.sheet();
    MainWindow &window = program.window();

    auto *operatorTimer = new QTimer(&app);
    operatorTimer->setInterval(20);
    if (step == QLatin1String("enter")) {
        // The operator starts typing once the window is up.
        operatorTimer->setInterval(300);
        operatorTimer->setSingleShot(true);
        QObject::connect(operatorTimer, &QTimer::timeout, &app, [&] {
            type(window.findChild<QLineEdit *>(QStringLiteral("nameField")),
                 QStringLiteral("佐藤"));
            window.findChild<QToolButton *>(QStringLiteral("scoreButton52"))->click();
            // Behind the end grid's drawing, which stores the panel into the row.
            QTimer::singleShot(0, &app, [&] {
                writeAll(out + QStringLiteral("/entered.csv"), sheet.scoreTable.fileContent(','));
            });
        });
    } else {
        bool answered = false;
        QObject::connect(operatorTimer, &QTimer::timeout, &app, [&] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                writeAll(out + QStringLiteral("/question.txt"), box->text().toUtf8());
                for (QAbstractButton *button : box->buttons())
                    if (button->text() == QStringLiteral("はい(&Y)"))
                        button->click();
                answered = true;
            } else if (answered && !sheet.scoreTable.cell(1, 1).isEmpty()
                       && !sheet.endGridDirty()) {
                writeAll(out + QStringLiteral("/restored.csv"), sheet.scoreTable.fileContent(','));
                // Ends the loop without closing the window: no exit prompt, no clean end.
                QCoreApplication::exit(0);
            }
        });
    }
    operatorTimer->start();
    return app.exec();
}

} // namespace

class RecoveryProcess : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir home;
    QString out() const { return home.filePath(QStringLiteral("out")); }
    // The copy in whichever program's slot holds one.
    QString copyPath() const
    {
        const QDir recovery(home.filePath(QStringLiteral("data/velquon/recovery")));
        for (const QString &slot : recovery.entryList({QStringLiteral("slot-*")}, QDir::Dirs)) {
            const QString copy = recovery.filePath(slot + QStringLiteral("/sheet.csv"));
            if (QFile::exists(copy))
                return copy;
        }
        return recovery.filePath(QStringLiteral("sheet.csv"));
    }

    void startProgram(QProcess &program, const char *step)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        program.start(QCoreApplication::applicationFilePath(),
                      {QString::fromLatin1(kProgramArg), QString::fromLatin1(step), out()});
        QVERIFY(program.waitForStarted());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(home.isValid());
        QVERIFY(QDir().mkpath(out()));
    }

    void killedProgramGivesBackTheExactBytes()
    {
        QProcess first;
        startProgram(first, "enter");
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(out() + "/entered.csv"), 30000);
        const QByteArray entered = readAll(out() + "/entered.csv");
        QVERIFY(entered.contains(cp932(QStringLiteral("佐藤"))));
        QVERIFY(entered.contains(",52,"));
        // Within a second of the last change the copy holds it; then the power goes.
        QTRY_COMPARE_WITH_TIMEOUT(readAll(copyPath()), entered, 30000);
        first.kill();
        QVERIFY(first.waitForFinished());
        QCOMPARE(first.exitStatus(), QProcess::CrashExit);

        QProcess second;
        startProgram(second, "restore");
        QVERIFY(second.waitForFinished(60000));
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(readAll(out() + "/question.txt")),
                 QStringLiteral("前回終了時に保存されていない点数シートがあります。復元しますか"));
        QCOMPARE(readAll(out() + "/restored.csv"), entered);
        QVERIFY2(QFile::exists(copyPath()), "the restored sheet is not saved yet: its copy stays");
    }
};

int main(int argc, char *argv[])
{
    if (argc == 4 && qstrcmp(argv[1], kProgramArg) == 0)
        return runAsProgram(argc, argv);
    QApplication app(argc, argv);
    RecoveryProcess test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_recovery_process.moc"
