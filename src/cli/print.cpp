#include "print.h"

#include "grid/sortgrid.h"
#include "io/atomicwrite.h"
#include "offscreenapp.h"
#include "pdfoutput.h"
#include "publish/gridprinter.h"
#include "sheet/layout.h"
#include "windowfont.h"

namespace velquon::cli {

int Print::execute(const QStringList &arguments, QTextStream &, QTextStream &err) const
{
    return onSheet(arguments, err, [](SortGrid &grid, const QString &out) {
        setScoreTableSizes(grid);
        ensureOffscreenApplication();
        GridPrinter printer;
        printer.targetGrid = &grid;
        writeFileAtomically(
                out, printToPdf(printer, kPdfScreenDpi, windowFont(), pdfPageLayout(), kPdfDpi));
    });
}

} // namespace velquon::cli
