#pragma once

#include <QStringList>
#include <QTextStream>

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

class QCommandLineOption;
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
    // For a verb taking just IN and OUT: loads the sheet IN and runs the work on it with OUT.
    int onSheet(const QStringList &arguments,
                QTextStream &err,
                const std::function<void(SortGrid &sheet, const QString &out)> &work) const;
    // The team verbs' --top N (TeamTopCount, 0 to 15): add topCountOption() to the parser
    // before parsing; readTopCount keeps *count when the option is absent and gives a usage
    // error for anything but one number in range.
    static QCommandLineOption topCountOption();
    bool readTopCount(const QCommandLineParser &parser, int *count, QTextStream &err) const;
};

// A verb's word for one of its choices (a ranking order, a graph kind).
template<typename Value>
struct Named
{
    const char *name;
    Value value;
};

// The choice named exactly `name`, or null.
template<typename Value, std::size_t N>
const Named<Value> *findNamed(const Named<Value> (&choices)[N], const QString &name)
{
    for (const Named<Value> &choice : choices) {
        if (name == QLatin1String(choice.name))
            return &choice;
    }
    return nullptr;
}

// The choices' names for a usage text: "a|b|c".
template<typename Value, std::size_t N>
QString namesOf(const Named<Value> (&choices)[N])
{
    QStringList names;
    for (const Named<Value> &choice : choices)
        names << QString::fromLatin1(choice.name);
    return names.join(QLatin1Char('|'));
}

// Every verb of the tool, in the order of the usage text.
const std::vector<std::unique_ptr<Command>> &commands();
QString usage();
// Runs the verb named by the first argument (the program name is not included).
int run(const QStringList &arguments, QTextStream &out, QTextStream &err);
// A command-line argument that is not text in the system's file name encoding: the usage
// error naming it with its bytes shown, ExitUsage.
int refuseArgument(const QByteArray &argument, QTextStream &err);

} // namespace velquon::cli
