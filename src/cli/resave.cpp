#include "resave.h"

#include "sheetio.h"

#include <QCommandLineParser>

namespace velquon::cli {

int Resave::execute(const QStringList &arguments, QTextStream &, QTextStream &err) const
{
    QCommandLineParser parser;
    if (!parse(parser, arguments, 2, err))
        return ExitUsage;
    const QStringList files = parser.positionalArguments();
    return guarded(err, [&] {
        SortGrid grid = loadSheet(files.at(0));
        grid.SaveToFile(files.at(1), ',');
    });
}

} // namespace velquon::cli
