#include "publish/gridprinter.h"

#include "grid/stringgrid.h"
#include "platform/printer.h"
#include "text/failure.h"

#include <algorithm>
#include <exception>
#include <optional>

namespace velquon {

namespace {

// Every conversion cuts toward zero, as the layout's integer geometry expects.
int trunc(long double value)
{
    return static_cast<int>(value);
}

int millimetresToPixels(int millimetres, int dpi)
{
    return trunc(millimetres / 25.4L * dpi);
}

// Splits the rows (columns) from `first` on into bands that each fit `limit` pixels below
// the fixed area `fixedSize`. A row that overflows a band starts the next one, unless it
// is the band's first row: then it stays alone in its band and runs past the limit.
template<typename Size>
std::vector<int> walkBands(int first, int count, int fixedSize, int limit, int maxBands, Size size)
{
    std::vector<int> starts{first};
    auto startBand = [&](int at) {
        if (int(starts.size()) == maxBands)
            throw Failure(
                    QStringLiteral("表が大きすぎて印刷できません（用紙は横 %1 枚、縦 %2 枚まで）")
                            .arg(GridPrinter::MaxColBands)
                            .arg(GridPrinter::MaxRowBands));
        starts.push_back(at);
    };
    long long sum = 0;
    int bandFirst = first;
    for (int i = first; i < count;) {
        sum += size(i);
        if (fixedSize + sum < limit) {
            ++i;
        } else if (fixedSize + sum == limit || i == bandFirst) {
            if (i + 1 < count) {
                startBand(i + 1);
                bandFirst = i + 1;
                sum = 0;
            }
            ++i;
        } else {
            startBand(i);
            bandFirst = i;
            sum = 0;
        }
    }
    return starts;
}

QString failureText(const std::exception &e)
{
    if (const auto *failure = dynamic_cast<const Failure *>(&e))
        return failure->message();
    return QString::fromLocal8Bit(e.what());
}

} // namespace

GridPrinter::GridPrinter() = default;

void GridPrinter::setNormalGridWidth(int width)
{
    if (width > 0)
        m_normalGridWidth = width;
}

void GridPrinter::setFixedGridWidth(int width)
{
    if (width > 0)
        m_fixedGridWidth = width;
}

void GridPrinter::setDrawFixedArea(bool on)
{
    if (on == m_drawFixedArea)
        return;
    m_drawFixedArea = on;
    if (!m_laidOut)
        return;
    // The next print lays out again and reports a grid that is too large.
    try {
        layOut(m_device);
    } catch (const Failure &) {
    }
}

void GridPrinter::layOut(const DeviceMetrics &device)
{
    if (!targetGrid)
        return;
    const StringGrid &grid = *targetGrid;
    if (device.printerDpiX <= 0 || device.printerDpiY <= 0 || device.screenDpiX <= 0
        || device.screenDpiY <= 0)
        throw Failure(QStringLiteral("プリンタの解像度がわからないため印刷できません"));
    m_device = device;
    m_laidOut = true;
    m_ratioX = static_cast<long double>(device.printerDpiX) / device.screenDpiX;
    m_ratioY = static_cast<long double>(device.printerDpiY) / device.screenDpiY;
    m_pixelMargins = {millimetresToPixels(leftMargin, device.printerDpiX),
                      millimetresToPixels(topMargin, device.printerDpiY),
                      millimetresToPixels(rightMargin, device.printerDpiX),
                      millimetresToPixels(bottomMargin, device.printerDpiY)};
    const int printableWidth = device.pageWidth - m_pixelMargins.left - m_pixelMargins.right;
    const int printableHeight = device.pageHeight - m_pixelMargins.top - m_pixelMargins.bottom;

    auto rowHeight = [&](int row) { return trunc(grid.rowHeight(row) * m_ratioY); };
    auto colWidth = [&](int col) { return trunc(grid.colWidth(col) * m_ratioX); };
    int fixedHeight = 0;
    if (m_drawFixedArea) {
        for (int row = 0; row < grid.fixedRows(); ++row)
            fixedHeight += rowHeight(row);
    }
    // The columns at the left of every sheet count against each sheet's width.
    const int leftCols = this->leftCols();
    int fixedWidth = 0;
    for (int col = 0; col < leftCols; ++col)
        fixedWidth += colWidth(col);
    m_rowBands = walkBands(m_drawFixedArea ? grid.fixedRows() : 0,
                           grid.rowCount(),
                           fixedHeight,
                           printableHeight,
                           MaxRowBands,
                           rowHeight);
    m_colBands = walkBands(
            leftCols, grid.colCount(), fixedWidth, printableWidth, MaxColBands, colWidth);
}

void GridPrinter::print(PrintCanvas &canvas)
{
    if (!targetGrid)
        return;
    layOut(canvas.metrics());
    m_canvas = &canvas;
    std::optional<QString> firstFailure;
    bool stopped = false;
    for (int c = 0; c < colBandCount() && !stopped; ++c) {
        for (int r = 0; r < rowBandCount(); ++r) {
            if (c != 0 || r != 0) {
                try {
                    canvas.newPage();
                } catch (const std::exception &e) {
                    // Without a new sheet nothing more can be printed.
                    if (!firstFailure)
                        firstFailure = failureText(e);
                    stopped = true;
                    break;
                }
            }
            try {
                printPage(c, r);
            } catch (const std::exception &e) {
                if (!firstFailure)
                    firstFailure = failureText(e);
            }
        }
    }
    m_canvas = nullptr;
    if (firstFailure)
        throw Failure(*firstFailure);
}

int GridPrinter::leftCols() const
{
    const int fixed = m_drawFixedArea ? targetGrid->fixedCols() : 0;
    return std::clamp(std::max(fixed, repeatedCols), 0, targetGrid->colCount());
}

int GridPrinter::lastRowOf(int band) const
{
    return band + 1 < rowBandCount() ? m_rowBands[band + 1] - 1 : targetGrid->rowCount() - 1;
}

int GridPrinter::lastColOf(int band) const
{
    return band + 1 < colBandCount() ? m_colBands[band + 1] - 1 : targetGrid->colCount() - 1;
}

void GridPrinter::printPage(int colBand, int rowBand)
{
    m_dx = trunc(mojiLeft * m_ratioX);
    m_dy = trunc(mojiTop * m_ratioY);
    m_currentColBand = colBand;
    m_currentRowBand = rowBand;
    m_canvas->resetStyle();
    if (onBeginPage) {
        onBeginPage(*this);
        m_canvas->resetStyle();
    }
    const int lastCol = lastColOf(colBand);
    long double y = m_pixelMargins.top;
    if (m_drawFixedArea) {
        for (int row = 0; row < targetGrid->fixedRows(); ++row)
            y = printRow(row, y, lastCol, true);
    }
    for (int row = m_rowBands[rowBand]; row <= lastRowOf(rowBand); ++row)
        y = printRow(row, y, lastCol, false);
    m_pageBottom = trunc(y);
    if (onEndPage)
        onEndPage(*this);
}

long double GridPrinter::printRow(int row, long double y, int lastCol, bool allFixed)
{
    const StringGrid &grid = *targetGrid;
    long double x = m_pixelMargins.left;
    const long double h = grid.rowHeight(row) * m_ratioY;
    const auto print = [&](int col) {
        x = printCell(
                x, y, h, col, row, allFixed || col < grid.fixedCols() || row < grid.fixedRows());
    };
    for (int col = 0; col < leftCols(); ++col)
        print(col);
    for (int col = m_colBands[m_currentColBand]; col <= lastCol; ++col)
        print(col);
    return y + h;
}

long double
GridPrinter::printCell(long double x, long double y, long double h, int col, int row, bool fixed)
{
    const long double w = targetGrid->colWidth(col) * m_ratioX;
    const int left = trunc(x);
    const int top = trunc(y);
    const QRect cell(left, top, trunc(w), trunc(y + h) - top);
    if (onDrawCell) {
        onDrawCell(col, row, cell);
        return x + w;
    }
    // No glyph is narrower than a printer pixel, so a cell shows at most as many characters
    // as it is wide: a longer text is cut before the canvas lays it out.
    const QByteArrayView text = targetGrid->cellView(col, row);
    m_canvas->drawText(QPoint(left + m_dx, top + m_dy),
                       cell,
                       text.first(std::clamp<qsizetype>(cell.width(), 0, text.size())));
    const int oldWidth = m_canvas->penWidth();
    m_canvas->setPenWidth(fixed ? m_fixedGridWidth : m_normalGridWidth);
    // The second corner is exclusive, so the right and bottom lines of a cell lie on the
    // left and top lines of its neighbours.
    m_canvas->drawOutline(
            QRect(QPoint(left, top), QPoint(trunc(x + w + 1) - 1, trunc(y + h + 1) - 1)));
    m_canvas->setPenWidth(oldWidth);
    return x + w;
}

void printScoreTable(GridPrinter &gridPrinter, Printer &printer)
{
    printDocument(printer, [&](PrintCanvas &canvas) { gridPrinter.print(canvas); });
}

} // namespace velquon
