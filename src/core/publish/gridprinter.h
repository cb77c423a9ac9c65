#pragma once

#include "publish/printcanvas.h"

#include <QRect>
#include <QString>

#include <functional>
#include <vector>

namespace velquon {

class StringGrid;

// Prints a string grid as a ruled table that keeps its screen geometry (column widths and
// row heights scaled from screen to printer resolution), spread over as many sheets as it
// needs across and down. The fixed rows and columns are repeated on every sheet.
class GridPrinter
{
public:
    // The most sheets across and down one print may need; a larger grid is refused.
    static constexpr int MaxColBands = 100;
    static constexpr int MaxRowBands = 1000;

    GridPrinter();

    // Raised at the start and the end of every sheet; the pen, brush and font a handler
    // sets do not reach the table.
    std::function<void(GridPrinter &)> onBeginPage;
    std::function<void(GridPrinter &)> onEndPage;
    // Text offset from the cell's top-left corner, in screen pixels.
    int mojiTop = 2;
    int mojiLeft = 2;
    // Millimetres from the edges of the printable area.
    int leftMargin = 10;
    int topMargin = 10;
    int rightMargin = 5;
    int bottomMargin = 10;
    // Per-mille ratios kept for the program's settings; printing does not use them.
    int screenRatioX = 1000;
    int screenRatioY = 1000;
    // The grid to print; without one printing does nothing.
    const StringGrid *targetGrid = nullptr;
    // The first columns of the grid printed at the left of every sheet, as the fixed columns
    // are but as ordinary cells, so the rows of every sheet can be told apart (the score
    // table's bib and name: 2). 0 prints every column once.
    int repeatedCols = 0;
    // Called for every cell (column, row, cell rectangle in printer pixels) in place of the
    // printer's own text and outline; draw through canvas().
    std::function<void(int col, int row, const QRect &cell)> onDrawCell;

    // Outline pen widths in printer pixels; a width of 0 or less is ignored.
    int normalGridWidth() const { return m_normalGridWidth; }
    void setNormalGridWidth(int width);
    int fixedGridWidth() const { return m_fixedGridWidth; }
    void setFixedGridWidth(int width);
    // Print the fixed rows and columns on every sheet. A change lays the pages out again
    // for the device last laid out for.
    bool drawFixedArea() const { return m_drawFixedArea; }
    void setDrawFixedArea(bool on);

    // Prints every sheet into a document already open on the canvas: down the row bands
    // of the first column band, then of the second, and so on. A sheet that fails is left
    // and the others are printed; the first failure is then raised. A grid needing more
    // than MaxColBands x MaxRowBands sheets is refused before anything is drawn.
    void print(PrintCanvas &canvas);

    // The layout of the last print (or of layOut): sheets across and down, the first
    // column (row) of each band, the pixel margins, the scale from screen to printer.
    void layOut(const DeviceMetrics &device);
    int colBandCount() const { return int(m_colBands.size()); }
    int rowBandCount() const { return int(m_rowBands.size()); }
    int colBandStart(int band) const { return m_colBands.at(band); }
    int rowBandStart(int band) const { return m_rowBands.at(band); }
    int pageCount() const { return colBandCount() * rowBandCount(); }
    struct Margins
    {
        int left = 0;
        int top = 0;
        int right = 0;
        int bottom = 0;
    };
    Margins pixelMargins() const { return m_pixelMargins; }
    long double ratioX() const { return m_ratioX; }
    long double ratioY() const { return m_ratioY; }

    // While a sheet prints: its column and row band (from 0) and the canvas; after it, the
    // y position just below its last row. For the page events and the cell hook.
    int currentColBand() const { return m_currentColBand; }
    int currentRowBand() const { return m_currentRowBand; }
    int pageBottom() const { return m_pageBottom; }
    PrintCanvas *canvas() const { return m_canvas; }

private:
    void printPage(int colBand, int rowBand);
    long double printRow(int row, long double y, int lastCol, bool allFixed);
    long double
    printCell(long double x, long double y, long double h, int col, int row, bool fixed);
    int lastRowOf(int band) const;
    int lastColOf(int band) const;
    // The columns printed at the left of every sheet: the fixed ones, or the repeated ones.
    int leftCols() const;

    int m_normalGridWidth = 1;
    int m_fixedGridWidth = 4;
    bool m_drawFixedArea = true;

    DeviceMetrics m_device;
    bool m_laidOut = false;
    long double m_ratioX = 1;
    long double m_ratioY = 1;
    Margins m_pixelMargins;
    std::vector<int> m_colBands;
    std::vector<int> m_rowBands;
    int m_dx = 0;
    int m_dy = 0;
    int m_currentColBand = 0;
    int m_currentRowBand = 0;
    int m_pageBottom = 0;
    PrintCanvas *m_canvas = nullptr;
};

// Prints the score table on the default printer: opens a document, prints every sheet and
// closes it, also after a failure (the sheets already printed are sent), which is then raised.
class Printer;
void printScoreTable(GridPrinter &gridPrinter, Printer &printer);

} // namespace velquon
