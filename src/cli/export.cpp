/*
 * Runs the export verb. It checks IN, OUT and --top, loads the score table, and passes the table
 * with its header labels, archer count and team size to writeResultFile, which picks the format
 * from OUT's extension.
 */
#include "export.h"
#include "sheetio.h"

#include "files/sheetloader.h"
#include "grid/sortgrid.h"
#include "resultfiles.h"
#include "settings/programsettings.h"
#include "sheet/layout.h"

#include <QCommandLineParser>
#include <QFileInfo>

namespace velquon::cli {

int Export::execute(const QStringList &arguments, QTextStream &, QTextStream &err) const
{
    QCommandLineParser parser;
    parser.addOption(topCountOption());
    if (!parse(parser, arguments, 2, err))
        return ExitUsage;
    // The team size starts at a fresh ProgramSettings' TeamTopCount; readTopCount replaces it only
    // when --top is given.
    int topCount = ProgramSettings{}.TeamTopCount;
    if (!readTopCount(parser, &topCount, err))
        return ExitUsage;
    const QStringList files = parser.positionalArguments();
    // This runs before IN is read, so a wrong extension is a usage error (ExitUsage) and no load
    // is attempted.
    if (!resultFormatFor(files.at(1)))
        return usageError(QStringLiteral("OUT must end in .xlsx, .csv or .json"), err);

    return guarded(err, [&] {
        SortGrid table(TableCol::Count, 2, 0, 1);
        loadTable(table, files.at(0), err);
        // The archer count is rowCount() - 1 because row 0 is the header row; IN's complete base
        // name goes last, e.g. "club" for "/tmp/club.csv".
        writeResultFile(files.at(1),
                        SnapshotSource{table,
                                       table.rowCount() - 1,
                                       labelsFromHeaders(table),
                                       topCount,
                                       QFileInfo(files.at(0)).completeBaseName()});
    });
}

} // namespace velquon::cli
