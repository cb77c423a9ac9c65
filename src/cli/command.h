#pragma once

#include <QStringList>
#include <QTextStream>

#include <functional>
#include <memory>
#include <vector>

class QCommandLineParser;

namespace velquon::cli {

enum ExitCode { ExitDone = 0, ExitFailed = 1, ExitUsage = 2 };

// One verb of the batch tool. It gets the arguments after the verb and the streams to
// write to, so tests run it in-process.
class Command
{
public:
    virtual ~Command() = default;
    virtual QString name() const = 0;
    // The arguments after the verb, as the usage text shows them.
    virtual QString synopsis() const = 0;
    virtual int execute(const QStringList &arguments, QTextStream &out, QTextStream &err) const = 0;

protected:
    // Parses the arguments with exactly `positionals` positional ones, none of them empty;
    // on a usage error prints it with this verb's usage and returns false.
    bool parse(QCommandLineParser &parser,
               const QStringList &arguments,
               int positionals,
               QTextStream &err) const;
    // The usage error for an empty positional argument (a file name "" names no file),
    // printed as parse() does; false when there is none.
    bool emptyPositional(const QStringList &positionals, QTextStream &err) const;
    int usageError(const QString &message, QTextStream &err) const;
    // Runs the work; a failure prints the system's message and gives ExitFailed.
    static int guarded(QTextStream &err, const std::function<void()> &work);
};

// Every verb of the tool, in the order of the usage text.
const std::vector<std::unique_ptr<Command>> &commands();
QString usage();
// Runs the verb named by the first argument (the program name is not included).
int run(const QStringList &arguments, QTextStream &out, QTextStream &err);
// A command-line argument that is not text in the system's file name encoding: the usage
// error naming it with its bytes shown, ExitUsage.
int refuseArgument(const QByteArray &argument, QTextStream &err);

} // namespace velquon::cli
