#pragma once

#include <QStringList>
#include <QTextStream>

#include <functional>
#include <memory>
#include <vector>

class QCommandLineParser;

namespace velquon {
class SortGrid;
}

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
    // Parses the arguments with exactly `positionals` positional ones; on a usage error
    // prints it with this verb's usage and returns false.
    bool parse(QCommandLineParser &parser,
               const QStringList &arguments,
               int positionals,
               QTextStream &err) const;
    int usageError(const QString &message, QTextStream &err) const;
    // Runs the work; a failure prints the system's message and gives ExitFailed.
    static int guarded(QTextStream &err, const std::function<void()> &work);
    // For a verb taking just IN and OUT: loads the sheet IN and runs the work on it with OUT.
    int onSheet(const QStringList &arguments,
                QTextStream &err,
                const std::function<void(SortGrid &sheet, const QString &out)> &work) const;
};

// Every verb of the tool, in the order of the usage text.
const std::vector<std::unique_ptr<Command>> &commands();
QString usage();
// Runs the verb named by the first argument (the program name is not included).
int run(const QStringList &arguments, QTextStream &out, QTextStream &err);

} // namespace velquon::cli
