/*
 * Holds the plumbing shared by the command-line verbs. run picks a command by its first argument
 * and passes it the rest. parse checks the options and the exact number of file names. onSheet
 * loads the input sheet and hands it, with the output path, to the verb's work. guarded turns a
 * Failure or std::exception into a message and ExitFailed. Every usage problem prints its message
 * with that command's synopsis and yields ExitUsage.
 */
#include "command.h"

#include "sheetio.h"
#include "text/failure.h"
#include "text/numbers.h"

#include <QCommandLineParser>

namespace velquon::cli {

namespace {

// An argument for a message: printable ASCII as it is, every other byte as "\xFF".
QString visibleBytes(const QByteArray &bytes)
{
    QString text;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        // For example, the bytes 'a' and 0xE9 become "a\xE9"; control bytes and 0x7F are escaped
        // as well.
        text += b >= 0x20 && b < 0x7F ? QString(QChar(b)) : QString::asprintf("\\x%02X", b);
    }
    return text;
}

} // namespace

bool Command::parse(QCommandLineParser &parser,
                    const QStringList &arguments,
                    int positionals,
                    QTextStream &err) const
{
    // The parser treats the first entry as the program name, so one is put in front of the verb's
    // own arguments.
    if (!parser.parse(QStringList{QStringLiteral("velquon-cli")} + arguments)) {
        usageError(parser.errorText(), err);
        return false;
    }
    // Runs only after the options have parsed; a wrong count fails even when every name is
    // non-empty.
    if (parser.positionalArguments().size() != positionals) {
        usageError(QStringLiteral("%1 expects %2 file names").arg(name()).arg(positionals), err);
        return false;
    }
    // emptyPositional returns true when it has already reported an error, so its result is
    // inverted here.
    return !emptyPositional(parser.positionalArguments(), err);
}

bool Command::emptyPositional(const QStringList &positionals, QTextStream &err) const
{
    // A null QString compares equal to an empty one, so any "" argument matches.
    if (!positionals.contains(QString()))
        return false;
    usageError(QStringLiteral("an empty argument names no file"), err);
    return true;
}

int Command::usageError(const QString &message, QTextStream &err) const
{
    err << "velquon-cli: " << message << '\n'
        << "usage: velquon-cli " << name() << ' ' << synopsis() << '\n';
    err.flush();
    return ExitUsage;
}

int Command::guarded(QTextStream &err, const std::function<void()> &work)
{
    try {
        work();
        return ExitDone;
    } catch (const Failure &failure) {
        err << failure.message() << '\n';
    } catch (const std::exception &e) {
        err << QString::fromLocal8Bit(e.what()) << '\n';
    }
    err.flush();
    return ExitFailed;
}

int Command::onSheet(const QStringList &arguments,
                     QTextStream &err,
                     const std::function<void(SortGrid &, const QString &)> &work) const
{
    QCommandLineParser parser;
    if (!parse(parser, arguments, 2, err))
        return ExitUsage;
    const QStringList files = parser.positionalArguments();
    return guarded(err, [&] {
        // If loadSheet throws, guarded reports it the same way as a throw from work.
        SortGrid grid = loadSheet(files.at(0), err);
        work(grid, files.at(1));
    });
}

QCommandLineOption Command::topCountOption()
{
    return QCommandLineOption(QStringLiteral("top"), QString(), QStringLiteral("N"));
}

bool Command::readTopCount(const QCommandLineParser &parser, int *count, QTextStream &err) const
{
    // The range of TeamTopCount in the settings dialog.
    constexpr int maxTop = 15;
    const QString option = QStringLiteral("top");
    // When --top is absent, *count is left untouched, so the caller's default stands.
    if (!parser.isSet(option))
        return true;
    int value = 0;
    // Rejects the option given more than once, text that is not a number, and values outside
    // 0..15. For example, --top 16 fails and --top 0 passes.
    if (parser.values(option).size() != 1 || !tryStrToInt(parser.value(option).toLatin1(), &value)
        || value < 0 || value > maxTop) {
        usageError(QStringLiteral("--top takes one number from 0 to %1").arg(maxTop), err);
        return false;
    }
    *count = value;
    return true;
}

QString usage()
{
    QString text = QStringLiteral("usage:\n");
    for (const auto &command : commands())
        text += QStringLiteral("  velquon-cli %1 %2\n").arg(command->name(), command->synopsis());
    return text;
}

int refuseArgument(const QByteArray &argument, QTextStream &err)
{
    err << "velquon-cli: the argument '" << visibleBytes(argument)
        << "' is not a valid file name in this system's encoding (UTF-8)\n";
    err.flush();
    return ExitUsage;
}

int run(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    // The first command whose name matches wins. Empty arguments and an unknown verb both end with
    // the full usage text and ExitUsage.
    if (!arguments.isEmpty()) {
        for (const auto &command : commands()) {
            if (command->name() == arguments.first())
                return command->execute(arguments.mid(1), out, err);
        }
        err << "velquon-cli: unknown verb '" << arguments.first() << "'\n";
    }
    err << usage();
    err.flush();
    return ExitUsage;
}

} // namespace velquon::cli
