/*
 * Implements the sort verb. Every option is parsed and checked before any file is opened, so a
 * usage error neither reads IN nor writes OUT. The column, style, direction and case rule are
 * gathered into one SortOptions; the sheet is then loaded, sorted once and saved with commas.
 */
#include "sort.h"

#include "sheetio.h"
#include "text/numbers.h"

#include <QCommandLineParser>

namespace velquon::cli {

QString Sort::synopsis() const
{
    return QStringLiteral("IN.csv OUT.csv --column C [--numeric | --alphabetic | --automatic] "
                          "[--descending] [--ignore-case]");
}

int Sort::execute(const QStringList &arguments, QTextStream &, QTextStream &err) const
{
    QCommandLineParser parser;
    const QCommandLineOption column(QStringLiteral("column"), QString(), QStringLiteral("C"));
    const QCommandLineOption numeric(QStringLiteral("numeric"));
    const QCommandLineOption alphabetic(QStringLiteral("alphabetic"));
    const QCommandLineOption automatic(QStringLiteral("automatic"));
    const QCommandLineOption descending(QStringLiteral("descending"));
    const QCommandLineOption ignoreCase(QStringLiteral("ignore-case"));
    parser.addOptions({column, numeric, alphabetic, automatic, descending, ignoreCase});
    if (!parse(parser, arguments, 2, err))
        return ExitUsage;

    int col = -1;
    if (!parser.isSet(column))
        return usageError(QStringLiteral("--column is required"), err);
    // The column must be given exactly once and read as an integer of at least 0: "--column 2
    // --column 3", "--column x" and "--column -1" all end as usage errors.
    if (parser.values(column).size() != 1 || !tryStrToInt(parser.value(column).toLatin1(), &col)
        || col < 0)
        return usageError(QStringLiteral("--column takes one column number from 0"), err);
    // Counting the style flags lets any two of them be refused together; when none is set, the
    // choice below falls through to Alphabetic.
    const int styles = int(parser.isSet(numeric)) + int(parser.isSet(alphabetic))
                       + int(parser.isSet(automatic));
    if (styles > 1)
        return usageError(QStringLiteral("choose one of --numeric, --alphabetic, --automatic"),
                          err);

    SortOptions options;
    options.style = parser.isSet(numeric)     ? SortStyle::Numeric
                    : parser.isSet(automatic) ? SortStyle::Automatic
                                              : SortStyle::Alphabetic;
    options.direction
            = parser.isSet(descending) ? SortDirection::Descending : SortDirection::Ascending;
    options.caseSensitive = !parser.isSet(ignoreCase);

    const QStringList files = parser.positionalArguments();
    // IN is positional argument 0 and OUT is argument 1; the load, sort and save run inside
    // guarded, whose result is the exit code.
    return guarded(err, [&] {
        SortGrid grid = loadSheet(files.at(0), err);
        grid.sortByColumn(col, options);
        grid.saveToFile(files.at(1), ',');
    });
}

} // namespace velquon::cli
