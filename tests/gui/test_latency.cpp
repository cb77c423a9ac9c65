// What the operator waits for, measured and printed (nothing is asserted about time): the
// start to the first painted window and the end after the exit prompt, each in a process
// of its own started as main() starts the program; a 999-archer Open and each ranking
// until the score table is repainted. Runs on the platform it is given: offscreen in the
// test run, a real X server under bench/latency.sh. VELQUON_LATENCY_LAUNCHES sets how
// many processes are started (3 when unset).

#include "application.h"
#include "mainwindow.h"
#include "program.h"
#include "sheet999.h"
#include "startedwindow.h"

#include "grid/sortgrid.h"
#include "sheet/sheet.h"
#include "text/numbers.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

using namespace velquon;

namespace {

const char kProgramArg[] = "--as-program";

// Nanoseconds on the machine's steady clock, which every process of the machine shares.
qint64 steadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
}

double ms(qint64 ns)
{
    return double(ns) / 1e6;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

QString list(const std::vector<double> &values)
{
    QStringList texts;
    for (double v : values)
        texts << QString::number(v, 'f', 1);
    return texts.join(QStringLiteral(", "));
}

void report(const char *what, double milliseconds, const QString &detail = QString())
{
    std::printf("latency  %-54s %7.1f ms%s\n",
                what,
                milliseconds,
                detail.isEmpty() ? "" : qPrintable(QStringLiteral("  (") + detail + ')'));
    std::fflush(stdout);
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget *widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// Runs the command as the window's menu runs it and handles events until the widget has
// been painted again: the time the operator waits. False when no paint came in 10 s.
bool untilRepainted(QWidget *widget, const std::function<void()> &command, double *milliseconds)
{
    PaintCounter counter(widget);
    QElapsedTimer timer;
    timer.start();
    command();
    while (counter.paints == 0 && timer.elapsed() < 10000)
        QCoreApplication::processEvents();
    *milliseconds = ms(timer.nsecsElapsed());
    return counter.paints > 0;
}

// The program as main() starts it. Prints "main T", "application T" (set up) and "window T"
// (built) as it goes, "painted T" once the main window is first painted whole, then closes
// the window with the exit prompt answered いいえ and prints "closing T" just before; T on
// the steady clock.
int runAsProgram(int argc, char *argv[], qint64 entered)
{
    std::printf("main %lld\n", entered);
    QApplication app(argc, argv);
    setUpApplication(app);
    std::printf("application %lld\n", steadyNs());
    Program program;
    std::printf("window %lld\n", steadyNs());
    MainWindow &window = program.window();
    ScriptedDialogs dialogs;
    dialogs.answer(DialogButton::No);

    struct FirstPaint : QObject
    {
        QWidget *window = nullptr;
        std::function<void()> painted;
        bool eventFilter(QObject *target, QEvent *event) override
        {
            auto *widget = qobject_cast<QWidget *>(target);
            if (event->type() == QEvent::Paint && painted && widget && widget->window() == window) {
                // The rest of the window is painted in the same pass: report behind it.
                QTimer::singleShot(0, window, std::exchange(painted, nullptr));
            }
            return false;
        }
    } firstPaint;
    firstPaint.window = &window;
    firstPaint.painted = [&] {
        std::printf("painted %lld\n", steadyNs());
        window.setDialogs(&dialogs);
        std::printf("closing %lld\n", steadyNs());
        std::fflush(stdout);
        window.close();
    };
    app.installEventFilter(&firstPaint);

    program.start();
    return app.exec();
}

// One start of the program, in ms: from the process start to main(), to the application
// set up, to the main window built, to the window painted; from the answered exit prompt
// to the process's end; the CPU time it used (steadier than the others on a busy machine).
struct Launch
{
    double main = 0;
    double application = 0;
    double window = 0;
    double painted = 0;
    double exit = 0;
    double cpu = 0; // ms of CPU the process used, from its start to its end
};

// CPU time of the ended child processes so far, in ms.
double childrenCpu()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    const auto msOf = [](const timeval &t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    return msOf(usage.ru_utime) + msOf(usage.ru_stime);
}

std::optional<Launch> launchProgram(const QTemporaryDir &home)
{
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::SeparateChannels);
    const double cpuBefore = childrenCpu();
    const qint64 started = steadyNs();
    program.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kProgramArg)});
    if (!program.waitForFinished(60000) || program.exitCode() != 0)
        return std::nullopt;
    const qint64 ended = steadyNs();
    QHash<QByteArray, qint64> at;
    for (const QByteArray &line : program.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> words = line.split(' ');
        if (words.size() == 2)
            at.insert(words[0], words[1].toLongLong());
    }
    for (const char *step : {"main", "application", "window", "painted", "closing"})
        if (!at.contains(step))
            return std::nullopt;
    return Launch{ms(at["main"] - started),
                  ms(at["application"] - started),
                  ms(at["window"] - started),
                  ms(at["painted"] - started),
                  ms(ended - at["closing"]),
                  childrenCpu() - cpuBefore};
}

int launchCount()
{
    const int asked = qEnvironmentVariableIntValue("VELQUON_LATENCY_LAUNCHES");
    return asked > 0 ? asked : 3;
}

} // namespace

class Latency : public QObject
{
    Q_OBJECT

private slots:
    void startUpAndExit()
    {
        // The program's folder as an operator's season leaves it: a dozen sheets to list.
        QTemporaryDir home;
        QVERIFY(home.isValid());
        const QString folder = home.filePath(QStringLiteral("Documents/Velquon"));
        QVERIFY(QDir().mkpath(folder));
        for (int day = 1; day <= 12; ++day) {
            QFile sheet(folder + QStringLiteral("/day%1.csv").arg(day, 2, 10, QLatin1Char('0')));
            QVERIFY(sheet.open(QIODevice::WriteOnly));
            sheet.write(bench::sheet999Bytes());
        }
        std::vector<Launch> launches;
        for (int i = 0; i < launchCount(); ++i) {
            const std::optional<Launch> launch = launchProgram(home);
            QVERIFY2(launch, "the program did not paint its window and end after the prompt");
            launches.push_back(*launch);
        }
        const auto each = [&](double Launch::*step) {
            std::vector<double> values;
            for (const Launch &launch : launches)
                values.push_back(launch.*step);
            return values;
        };
        report("start to the first painted window",
               median(each(&Launch::painted)),
               list(each(&Launch::painted)));
        report("  of which: start to main()", median(each(&Launch::main)));
        report("            start to application set up", median(each(&Launch::application)));
        report("            start to main window built", median(each(&Launch::window)));
        report("  CPU time of the process, start to end", median(each(&Launch::cpu)));
        report("exit after the prompt", median(each(&Launch::exit)), list(each(&Launch::exit)));
    }

    // Open and the rankings on the 999-archer sheet, each until the table is repainted.
    void commandsOn999Archers()
    {
        Started started("", {{QStringLiteral("sheet999.csv"), bench::sheet999Bytes()}});
        MainWindow &window = *started.form;
        Sheet &sheet = *started.sheet;
        QWidget *table = started.child<QTableView>("scoreTable")->viewport();
        PaintCounter shown(table);
        window.show();
        QTRY_VERIFY(shown.paints > 0);

        ScriptedDialogs dialogs;
        window.setDialogs(&dialogs);
        std::vector<double> opens;
        for (int i = 0; i < 3; ++i) {
            dialogs.answer(DialogButton::No).file(started.folder + QStringLiteral("/sheet999.csv"));
            double took = 0;
            QVERIFY(untilRepainted(
                    table, [&] { window.action("actionOpenSheet")->trigger(); }, &took));
            QVERIFY(dialogs.allAnswered());
            QCOMPARE(sheet.scoreTable.rowCount(), 1000);
            opens.push_back(took);
        }
        report("Open (999 archers) until repainted", median(opens), list(opens));

        const std::pair<const char *, const char *> rankings[] = {
                {"actionRankByScore", "rank by score"},
                {"actionRankByScoreWithRanks", "rank by score with ranks"},
                {"actionRankByAffiliation", "rank by affiliation"},
                {"actionRankByBib", "rank by bib"},
                {"actionRankByName", "rank by name"},
                {"actionRankByDistanceA", "rank by distance A"},
        };
        for (const auto &[action, name] : rankings) {
            std::vector<double> runs;
            for (int i = 0; i < 3; ++i) {
                double took = 0;
                QVERIFY(untilRepainted(
                        table, [&] { window.action(action)->trigger(); }, &took));
                runs.push_back(took);
            }
            QCOMPARE(sheet.scoreTable.rowCount(), 1000);
            report(qPrintable(QLatin1String(name)
                              + QStringLiteral(" (999 archers) until repainted")),
                   median(runs),
                   list(runs));
        }
        // The last ranking put the best distance A subtotal first.
        int best = 0;
        for (int row = 1; row < 1000; ++row)
            best = std::max(best, strToInt(sheet.scoreTable.cell(TableCol::subtotal(1), row)));
        QCOMPARE(strToInt(sheet.scoreTable.cell(TableCol::subtotal(1), 1)), best);
    }
};

int main(int argc, char *argv[])
{
    if (argc == 2 && qstrcmp(argv[1], kProgramArg) == 0)
        return runAsProgram(argc, argv, steadyNs());
    QApplication app(argc, argv);
    Latency test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_latency.moc"
