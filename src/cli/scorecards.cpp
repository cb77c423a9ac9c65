/*
 * Runs the scorecards verb. It checks --per-page against ScoreCardLayout's choices and --rows as a
 * FROM-TO range, then loads the sheet. It collects the cards for those rows and draws them through
 * a ScoreCardLayout, built from the sheet's distance labels, into a PDF written atomically to OUT.
 */
#include "scorecards.h"

#include "io/atomicwrite.h"
#include "offscreenapp.h"
#include "pdfoutput.h"
#include "publish/scorecard.h"
#include "sheetio.h"
#include "text/numbers.h"
#include "windowfont.h"

#include <QCommandLineParser>

namespace velquon::cli {

namespace {

// "FROM-TO" with 1 <= FROM <= TO.
bool readRows(const QString &value, int *first, int *last)
{
    // "3-7" gives 3 and 7, while "7-3", "0-2", "3" and "3-4-5" all fail.
    const QStringList parts = value.split(QLatin1Char('-'));
    return parts.size() == 2 && tryStrToInt(parts[0].toLatin1(), first)
           && tryStrToInt(parts[1].toLatin1(), last) && *first >= 1 && *first <= *last;
}

} // namespace

int ScoreCards::execute(const QStringList &arguments, QTextStream &, QTextStream &err) const
{
    const QCommandLineOption perPageOption(
            QStringLiteral("per-page"), QString(), QStringLiteral("N"));
    const QCommandLineOption rowsOption(
            QStringLiteral("rows"), QString(), QStringLiteral("FROM-TO"));
    QCommandLineParser parser;
    parser.addOption(perPageOption);
    parser.addOption(rowsOption);
    if (!parse(parser, arguments, 2, err))
        return ExitUsage;
    // Without --per-page, each page holds one card.
    int perPage = 1;
    if (parser.isSet(perPageOption)) {
        const QStringList values = parser.values(perPageOption);
        // The size check refuses a repeated --per-page; the value must be one of PerPageChoices.
        if (values.size() != 1 || !tryStrToInt(values[0].toLatin1(), &perPage)
            || std::ranges::find(ScoreCardLayout::PerPageChoices, perPage)
                       == std::end(ScoreCardLayout::PerPageChoices))
            return usageError(QStringLiteral("--per-page takes 1, 2 or 4"), err);
    }
    int first = 1;
    // Without --rows, first 1 and last INT_MAX ask scoreCardsOf for every row from the first.
    int last = INT_MAX;
    if (parser.isSet(rowsOption)
        && (parser.values(rowsOption).size() != 1
            || !readRows(parser.value(rowsOption), &first, &last)))
        return usageError(QStringLiteral("--rows takes FROM-TO, two row numbers from 1"), err);
    const QStringList files = parser.positionalArguments();
    return guarded(err, [&] {
        const SortGrid grid = loadSheet(files.at(0), err);
        const ScoreCardLayout layout(distanceLabelsOf(grid), perPage);
        const std::vector<ScoreCard> cards = scoreCardsOf(grid, first, last);
        // The offscreen application is set up after loading and collecting the cards, just before
        // drawing.
        ensureOffscreenApplication();
        writeFileAtomically(files.at(1),
                            drawPdf([&](PrintCanvas &canvas) { layout.print(cards, canvas); },
                                    kPdfScreenDpi,
                                    windowFont(),
                                    pdfPageLayout(),
                                    kPdfDpi));
    });
}

} // namespace velquon::cli
