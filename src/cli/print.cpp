/*
 * Runs the print verb. It loads the sheet capped at MaxSheetLines, gives the grid the score
 * table's sizes, and renders it through GridPrinter into a PDF written atomically to OUT.
 */
#include "print.h"

#include "files/sheetloader.h"
#include "grid/sortgrid.h"
#include "io/atomicwrite.h"
#include "offscreenapp.h"
#include "pdfoutput.h"
#include "publish/gridprinter.h"
#include "sheet/layout.h"
#include "sheetio.h"
#include "windowfont.h"

#include <QCommandLineParser>

namespace velquon::cli {

int Print::execute(const QStringList &arguments, QTextStream &, QTextStream &err) const
{
    QCommandLineParser parser;
    const QCommandLineOption repeatNames(QStringLiteral("repeat-names"));
    parser.addOption(repeatNames);
    if (!parse(parser, arguments, 2, err))
        return ExitUsage;
    const QStringList files = parser.positionalArguments();
    return guarded(err, [&] {
        // No more lines than the window's score table holds.
        SortGrid table = loadSheet(files.at(0), err, MaxSheetLines);
        // The sizes are set on the grid before the printer is given it.
        setScoreTableSizes(table);
        ensureOffscreenApplication();
        GridPrinter printer;
        printer.targetGrid = &table;
        if (parser.isSet(repeatNames))
            printer.repeatedCols = TableCol::Name + 1; // bib and name
        writeFileAtomically(
                files.at(1),
                printToPdf(printer, kPdfScreenDpi, windowFont(), pdfPageLayout(), kPdfDpi));
    });
}

} // namespace velquon::cli
