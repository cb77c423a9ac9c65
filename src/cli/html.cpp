/*
 * Runs the html verb. It reads the layout, title and distance labels, and converts the title and
 * labels to Shift-JIS bytes up front, so every option error is reported before IN is opened. It
 * then loads the table and writes buildResultsPage's bytes atomically to OUT.
 */
#include "html.h"

#include "files/sheetloader.h"
#include "grid/sortgrid.h"
#include "io/atomicwrite.h"
#include "publish/resultspage.h"
#include "sheetio.h"
#include "text/cp932.h"
#include "text/numbers.h"

#include <QCommandLineParser>

namespace velquon::cli {

int Html::execute(const QStringList &arguments, QTextStream &, QTextStream &err) const
{
    QCommandLineParser parser;
    const QCommandLineOption layoutOption(QStringLiteral("layout"), QString(), QStringLiteral("K"));
    const QCommandLineOption titleOption(
            QStringLiteral("title"), QString(), QStringLiteral("TEXT"));
    const QCommandLineOption labelsOption(QStringLiteral("labels"), QString(), QStringLiteral("L"));
    parser.addOptions({layoutOption, titleOption, labelsOption});
    if (!parse(parser, arguments, 2, err))
        return ExitUsage;
    // QCommandLineParser::value returns the last of repeated values, so a repeated option is
    // refused here instead of silently keeping the last one.
    for (const QCommandLineOption &option : {layoutOption, titleOption, labelsOption}) {
        if (parser.values(option).size() > 1)
            return usageError(
                    QStringLiteral("--%1 given more than once").arg(option.names().first()), err);
    }

    int layout = 0;
    // The value must parse as an integer from 0 to ResultsPageLayoutCount - 1; without --layout
    // the page uses layout 0.
    if (parser.isSet(layoutOption)
        && (!tryStrToInt(parser.value(layoutOption).toLatin1(), &layout) || layout < 0
            || layout >= ResultsPageLayoutCount))
        return usageError(QStringLiteral("--layout takes a number from 0 to %1")
                                  .arg(ResultsPageLayoutCount - 1),
                          err);
    QByteArray title;
    // Without --title, value() is empty and goes through the same conversion; a character that
    // CP932 cannot hold is a usage error.
    if (!toCp932(parser.value(titleOption), &title))
        return usageError(QStringLiteral("the title holds a character Shift-JIS cannot hold"), err);
    DistanceLabels labels{"A", "B", "C", "D"};
    if (parser.isSet(labelsOption)) {
        // split keeps empty parts, so "A,,C,D" gives four labels with an empty second one, while
        // "A,B,C" gives three and is refused.
        const QStringList given = parser.value(labelsOption).split(QLatin1Char(','));
        if (given.size() != DistanceCount)
            return usageError(QStringLiteral("--labels takes 4 labels separated by commas"), err);
        for (int d = 0; d < DistanceCount; ++d) {
            if (!toCp932(given.at(d), &labels[d]))
                return usageError(QStringLiteral("a label holds a character Shift-JIS cannot hold"),
                                  err);
        }
    }

    const QStringList files = parser.positionalArguments();
    return guarded(err, [&] {
        SortGrid table(TableCol::Count, 2, 0, 1);
        loadTable(table, files.at(0), err);
        writeFileAtomically(files.at(1), buildResultsPage(table, layout, title, labels));
    });
}

} // namespace velquon::cli
