/*
 * Implements the teams verb. The top count is read into a fresh ProgramSettings, the score table
 * is loaded, and the team totals are computed into the grids of a Sheet built from those settings.
 * That Sheet's summary grid is then saved as OUT.
 */
#include "teams.h"

#include "files/sheetloader.h"
#include "results/teams.h"
#include "sheet/sheet.h"
#include "sheetio.h"
#include "text/failure.h"

#include <QCommandLineParser>

namespace velquon::cli {

int Teams::execute(const QStringList &arguments, QTextStream &, QTextStream &err) const
{
    QCommandLineParser parser;
    parser.addOption(topCountOption());
    if (!parse(parser, arguments, 2, err))
        return ExitUsage;
    ProgramSettings settings;
    if (!readTopCount(parser, &settings.TeamTopCount, err))
        return ExitUsage;

    const QStringList files = parser.positionalArguments();
    return guarded(err, [&] {
        SortGrid table(TableCol::Count, 2, 0, 1);
        loadTable(table, files.at(0), err);
        // The window's own summary and work grids, the summary header built for this top count.
        Sheet sheet(settings);
        const TeamGrids grids{
                sheet.teamList, sheet.memberTable, sheet.sortedMembers, sheet.teamSummary};
        if (const auto refusal
            = teamTotals(table, table.rowCount() - 1, settings.TeamTopCount, grids))
            throw Failure(*refusal);
        sheet.teamSummary.saveToFile(files.at(1), ',');
    });
}

} // namespace velquon::cli
