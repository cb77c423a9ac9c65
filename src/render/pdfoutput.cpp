/*
 * Renders pages into a PDF held in memory. printToPdf wraps the grid printer's print call as a
 * drawing function for drawPdf. drawPdf puts a PDF writer on a buffer, lets a PainterCanvas draw
 * on it, then finishes the canvas before returning the bytes.
 */
#include "pdfoutput.h"

#include "paintercanvas.h"
#include "publish/gridprinter.h"

#include <QBuffer>
#include <QPdfWriter>

namespace velquon {

QByteArray printToPdf(GridPrinter &gridPrinter,
                      QSize screenDpi,
                      const QFont &font,
                      const QPageLayout &layout,
                      int dpi)
{
    return drawPdf(
            [&](PrintCanvas &canvas) { gridPrinter.print(canvas); }, screenDpi, font, layout, dpi);
}

QByteArray drawPdf(const std::function<void(PrintCanvas &)> &draw,
                   QSize screenDpi,
                   const QFont &font,
                   const QPageLayout &layout,
                   int dpi)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // Writer and canvas live in this block, so both are gone before the buffer's bytes are
        // taken.
        QPdfWriter writer(&buffer);
        writer.setCreator(QStringLiteral("Velquon"));
        writer.setResolution(dpi);
        writer.setPageLayout(layout);
        PainterCanvas canvas(writer, screenDpi, font);
        draw(canvas);
        canvas.finish();
    }
    return buffer.data();
}

QPageLayout pdfPageLayout()
{
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF());
}

} // namespace velquon
