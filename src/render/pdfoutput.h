#pragma once

#include <QByteArray>
#include <QFont>
#include <QPageLayout>
#include <QSize>

#include <functional>

namespace velquon {

class GridPrinter;
class PrintCanvas;

// The sheets of the grid printer as a PDF document, one page per sheet, rendered in memory
// so a failure leaves no half-written file. `screenDpi` is the resolution the grid is shown
// at, `dpi` the resolution of the PDF device. A sheet that fails is a Failure.
QByteArray printToPdf(GridPrinter &gridPrinter,
                      QSize screenDpi,
                      const QFont &font,
                      const QPageLayout &layout,
                      int dpi);

// Any pages drawn on a canvas (the score cards) as a PDF document, in memory like printToPdf.
QByteArray drawPdf(const std::function<void(PrintCanvas &)> &draw,
                   QSize screenDpi,
                   const QFont &font,
                   const QPageLayout &layout,
                   int dpi);

// What the batch tool and "PDFファイルに出力" print on: A4 portrait with no device margins
// (the grid printer keeps its own), a 300 dpi device, the screen taken as 96 dpi.
inline constexpr int kPdfDpi = 300;
inline constexpr QSize kPdfScreenDpi{96, 96};
QPageLayout pdfPageLayout();

} // namespace velquon
