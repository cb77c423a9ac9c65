#include "teams.h"

#include "files/sheetloader.h"
#include "results/teams.h"
#include "sheet/sheet.h"
#include "text/failure.h"
#include "text/numbers.h"

#include <QCommandLineParser>

namespace velquon::cli {

namespace {

// The range of TeamTopCount in the settings dialog.
constexpr int kMaxTop = 15;

} // namespace

int Teams::execute(const QStringList &arguments, QTextStream &, QTextStream &err) const
{
    QCommandLineParser parser;
    const QCommandLineOption top(QStringLiteral("top"), QString(), QStringLiteral("N"));
    parser.addOption(top);
    if (!parse(parser, arguments, 2, err))
        return ExitUsage;
    ProgramSettings settings;
    if (parser.isSet(top)
        && (parser.values(top).size() != 1
            || !tryStrToInt(parser.value(top).toLatin1(), &settings.TeamTopCount)
            || settings.TeamTopCount < 0 || settings.TeamTopCount > kMaxTop))
        return usageError(QStringLiteral("--top takes one number from 0 to %1").arg(kMaxTop), err);

    const QStringList files = parser.positionalArguments();
    return guarded(err, [&] {
        SortGrid table(TableCol::Count, 2, 0, 1);
        loadSheetTable(table, files.at(0));
        // The window's own summary and work grids, the summary header built for this top count.
        Sheet sheet(settings);
        const TeamGrids grids{
                sheet.teamList, sheet.memberTable, sheet.sortedMembers, sheet.teamSummary};
        if (const auto refusal
            = teamTotals(table, table.rowCount() - 1, settings.TeamTopCount, grids))
            throw Failure(*refusal);
        sheet.teamSummary.SaveToFile(files.at(1), ',');
    });
}

} // namespace velquon::cli
