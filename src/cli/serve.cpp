#include "serve.h"

#include "files/sheetloader.h"
#include "grid/sortgrid.h"
#include "resultsserver.h"
#include "sheet/layout.h"
#include "sheetfilefollower.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QHostAddress>
#include <QSocketNotifier>

#include <csignal>
#include <memory>
#include <sys/socket.h>
#include <unistd.h>

namespace velquon::cli {

namespace {

// SIGINT and SIGTERM end the event loop through a socket pair, so the server closes its
// connections before the program exits.
int g_signalPipe[2] = {-1, -1};

void signalArrived(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(g_signalPipe[0], &byte, 1);
}

} // namespace

int Serve::execute(const QStringList &arguments, QTextStream &out, QTextStream &err) const
{
    QCommandLineParser parser;
    const QCommandLineOption portOption(QStringLiteral("port"), QString(), QStringLiteral("N"));
    const QCommandLineOption listenOption(
            QStringLiteral("listen"), QString(), QStringLiteral("ADDR"));
    const QCommandLineOption hideNamesOption(QStringLiteral("hide-names"));
    parser.addOptions({portOption, listenOption, hideNamesOption, topCountOption()});
    if (!parse(parser, arguments, 1, err))
        return ExitUsage;
    int port = 8080;
    if (parser.isSet(portOption)) {
        bool isNumber = false;
        port = parser.value(portOption).toInt(&isNumber);
        if (!isNumber || port < 1 || port > 65535)
            return usageError(QStringLiteral("--port takes a number from 1 to 65535"), err);
    }
    QHostAddress address(QHostAddress::LocalHost);
    if (parser.isSet(listenOption) && !address.setAddress(parser.value(listenOption)))
        return usageError(QStringLiteral("--listen takes an IP address"), err);
    int topCount = 6;
    if (!readTopCount(parser, &topCount, err))
        return ExitUsage;

    // A sheet that cannot be read at start is refused before anything listens.
    const QString sheetFile = parser.positionalArguments().at(0);
    const int loaded = guarded(err, [&] {
        SortGrid table(TableCol::Count, 2, 0, 1);
        loadSheetTable(table, sheetFile);
    });
    if (loaded != ExitDone)
        return loaded;

    std::unique_ptr<QCoreApplication> app;
    static int argc = 1;
    static char name[] = "velquon-cli";
    static char *argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        app = std::make_unique<QCoreApplication>(argc, argv);

    ResultsServer server;
    SheetFileFollower follower(
            parser.positionalArguments().at(0), topCount, parser.isSet(hideNamesOption), server);
    // While the sheet is being saved or replaced, the screens keep the last results.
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
    out << QStringLiteral("速報サーバー: %1 (Ctrl+C で終了)").arg(server.url()) << Qt::endl;

    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0) {
        err << QStringLiteral("シグナルを受け取れません") << Qt::endl;
        return ExitFailed;
    }
    QSocketNotifier stopRequest(g_signalPipe[1], QSocketNotifier::Read);
    QObject::connect(&stopRequest, &QSocketNotifier::activated, [] { QCoreApplication::quit(); });
    std::signal(SIGINT, signalArrived);
    std::signal(SIGTERM, signalArrived);
    QCoreApplication::exec();
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    ::close(g_signalPipe[0]);
    ::close(g_signalPipe[1]);
    server.stop();
    return ExitDone;
}

} // namespace velquon::cli
