// velquon-serve SHEET.csv [--port N] [--listen ADDR] [--top N] [--hide-names] [--tie-break RULE]
//
// The live results server for a results PC apart from the scoring table: serves the sheet
// file and follows it as any program saves it, until SIGINT or SIGTERM. `velquon-cli serve`
// runs this program. It is a program of its own so the batch tool's drawing libraries (Qt Gui)
// and the network modules never share one process.
#include "resultsserver.h"
#include "sheetfilefollower.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QHostAddress>
#include <QSocketNotifier>
#include <QTextStream>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

using namespace velquon;

namespace {

enum ExitCode { ExitDone = 0, ExitFailed = 1, ExitUsage = 2 };

const char kUsage[] = "usage: velquon-cli serve SHEET.csv [--port N] [--listen ADDR] [--top N] "
                      "[--hide-names] [--tie-break RULE]";

// SIGINT and SIGTERM end the event loop through a socket pair, so the server closes its
// connections before the program exits.
int g_signalPipe[2] = {-1, -1};

void signalArrived(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(g_signalPipe[0], &byte, 1);
}

int usageError(QTextStream &err, const QString &message)
{
    err << "velquon-cli serve: " << message << Qt::endl << kUsage << Qt::endl;
    return ExitUsage;
}

// A whole number in [low, high] from the option's single value.
bool readNumber(const QCommandLineParser &parser,
                const QCommandLineOption &option,
                int low,
                int high,
                int *value)
{
    if (!parser.isSet(option))
        return true;
    const QStringList values = parser.values(option);
    bool isNumber = false;
    const int number = values.size() == 1 ? values.front().toInt(&isNumber) : 0;
    if (!isNumber || number < low || number > high)
        return false;
    *value = number;
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    out.setEncoding(QStringConverter::Utf8);
    err.setEncoding(QStringConverter::Utf8);

    QCommandLineParser parser;
    const QCommandLineOption portOption(QStringLiteral("port"), QString(), QStringLiteral("N"));
    const QCommandLineOption listenOption(
            QStringLiteral("listen"), QString(), QStringLiteral("ADDR"));
    const QCommandLineOption topOption(QStringLiteral("top"), QString(), QStringLiteral("N"));
    const QCommandLineOption hideNamesOption(QStringLiteral("hide-names"));
    const QCommandLineOption tieBreakOption(
            QStringLiteral("tie-break"), QString(), QStringLiteral("RULE"));
    parser.addOptions({portOption, listenOption, topOption, hideNamesOption, tieBreakOption});
    if (!parser.parse(app.arguments()))
        return usageError(err, parser.errorText());
    const QStringList positionals = parser.positionalArguments();
    if (positionals.size() != 1 || positionals.front().isEmpty())
        return usageError(err, QStringLiteral("serve expects 1 sheet file name"));
    int port = 8080;
    if (!readNumber(parser, portOption, 0, 65535, &port))
        return usageError(err,
                          QStringLiteral("--port takes a number from 0 (any free port) to 65535"));
    QHostAddress address(QHostAddress::LocalHost);
    if (parser.isSet(listenOption) && !address.setAddress(parser.value(listenOption)))
        return usageError(err, QStringLiteral("--listen takes an IP address"));
    ServedSheet served;
    served.fileName = positionals.front();
    if (!readNumber(parser, topOption, 0, 15, &served.teamTopCount))
        return usageError(err, QStringLiteral("--top takes a number from 0 to 15"));
    served.hideNames = parser.isSet(hideNamesOption);
    if (parser.isSet(tieBreakOption)) {
        const QStringList values = parser.values(tieBreakOption);
        const std::optional<TieBreakRule> rule
                = values.size() == 1 ? tieBreakRuleNamed(values.front()) : std::nullopt;
        if (!rule)
            return usageError(
                    err, QStringLiteral("--tie-break expects one of hits-tens-xs|tens-xs|xs-tens"));
        served.tieBreak = *rule;
    }

    ResultsServer server;
    SheetFileFollower follower(served, server);
    // A sheet that cannot be read at start is refused before anything listens; later, while
    // the sheet is being saved or replaced, the screens keep the last results.
    if (!follower.recheck()) {
        err << follower.problem() << Qt::endl;
        return ExitFailed;
    }
    follower.onProblem = [&err](const QString &message) {
        if (!message.isEmpty())
            err << message << Qt::endl;
    };
    const QString problem = server.start(address, quint16(port));
    if (!problem.isEmpty()) {
        err << problem << Qt::endl;
        return ExitFailed;
    }

    // Set before the URL is said: whoever reads it may stop the server at once.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0) {
        err << QStringLiteral("シグナルを受け取れません") << Qt::endl;
        return ExitFailed;
    }
    QSocketNotifier stopRequest(g_signalPipe[1], QSocketNotifier::Read);
    QObject::connect(&stopRequest, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    std::signal(SIGINT, signalArrived);
    std::signal(SIGTERM, signalArrived);
    out << QStringLiteral("速報サーバー: %1 (Ctrl+C で終了)").arg(server.url()) << Qt::endl;
    QCoreApplication::exec();
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    server.stop();
    ::close(g_signalPipe[0]);
    ::close(g_signalPipe[1]);
    return ExitDone;
}
