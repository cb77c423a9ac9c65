#include "desktopprinter.h"
#include "grid/sortgrid.h"
#include "offscreenapp.h"
#include "paintercanvas.h"
#include "publish/gridprinter.h"
#include "sheet/layout.h"
#include "windowfont.h"

#include <QBuffer>
#include <QPdfWriter>
#include <QPrinter>

#include <gtest/gtest.h>

using namespace velquon;

// The grid printer's margins are measured from the printer's printable area: the page the
// printer is given carries no margin of Qt's own, only what the printer cannot print on.
TEST(PrinterPage, MarginsAreMeasuredFromThePrintableArea)
{
    ensureOffscreenApplication();
    const QPageLayout unprintable(QPageSize(QPageSize::A4),
                                  QPageLayout::Portrait,
                                  QMarginsF(10, 10, 10, 10),
                                  QPageLayout::Millimeter,
                                  QMarginsF(4, 3, 4, 5));
    EXPECT_EQ(printableAreaLayout(unprintable).margins(), QMarginsF(4, 3, 4, 5));

    // A printer that prints to the edge: the score table starts 10 mm from the paper's edge,
    // an A4 sheet holds 68 archer rows and the second column band ends at "30-3".
    const QPrinter printer(QPrinter::HighResolution);
    const QPageLayout layout = printableAreaLayout(printer.pageLayout());
    EXPECT_EQ(layout.margins(), QMarginsF());
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(printer.resolution());
    writer.setPageLayout(layout);
    PainterCanvas canvas(writer, {96, 96}, windowFont());
    SortGrid table(TableCol::Count, 151, 0, 1);
    setScoreTableSizes(table);
    writeDistanceHeaders(table, {"90", "70", "50", "30"});
    GridPrinter gridPrinter;
    gridPrinter.targetGrid = &table;
    gridPrinter.layOut(canvas.metrics());
    const DeviceMetrics device = canvas.metrics();
    // The whole width of the paper (A4 is 595 points wide), not less Qt's default margins.
    EXPECT_EQ(device.pageWidth, qRound(595 / 72.0 * printer.resolution()));
    ASSERT_GE(gridPrinter.rowBandCount(), 2);
    EXPECT_EQ(gridPrinter.rowBandStart(1), 1 + 68);
    ASSERT_GE(gridPrinter.colBandCount(), 3);
    EXPECT_EQ(table.cell(gridPrinter.colBandStart(2) - 1, 0), QByteArray("30-3"));
    canvas.finish();
}
