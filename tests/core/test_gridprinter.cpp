#include "recordingcanvas.h"

#include "grid/stringgrid.h"
#include "platform/printer.h"
#include "publish/gridprinter.h"
#include "text/failure.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace velquon;

namespace {

// Printer and screen at the same resolution, so grid pixels are printer pixels. 254 dpi
// makes a millimetre 10 pixels: margins 100 left, 50 right, 100 top and bottom, leaving a
// printable area of 850 x 800 on a 1000 x 1000 page.
constexpr DeviceMetrics kSameScale{254, 254, 254, 254, 1000, 1000};

// A grid whose cell (c, r) reads "c:r", with the given row heights and column widths.
StringGrid makeGrid(const std::vector<int> &colWidths,
                    const std::vector<int> &rowHeights,
                    int fixedCols = 0,
                    int fixedRows = 1)
{
    StringGrid grid(int(colWidths.size()), int(rowHeights.size()), fixedCols, fixedRows);
    for (int c = 0; c < grid.colCount(); ++c) {
        grid.setColWidth(c, colWidths[c]);
        for (int r = 0; r < grid.rowCount(); ++r)
            grid.setCell(c, r, QByteArray::number(c) + ':' + QByteArray::number(r));
    }
    for (int r = 0; r < grid.rowCount(); ++r)
        grid.setRowHeight(r, rowHeights[r]);
    return grid;
}

std::vector<int> repeated(int count, int size)
{
    return std::vector<int>(count, size);
}

std::vector<int> bandStarts(const GridPrinter &printer, bool rows)
{
    std::vector<int> starts;
    const int count = rows ? printer.rowBandCount() : printer.colBandCount();
    for (int band = 0; band < count; ++band)
        starts.push_back(rows ? printer.rowBandStart(band) : printer.colBandStart(band));
    return starts;
}

// The first texts of a sheet's rows, top to bottom: the first cell of every printed row.
std::vector<std::string> firstColumn(const RecordingCanvas::Sheet &sheet)
{
    std::vector<std::string> texts;
    int lastTop = -1;
    for (const auto &text : sheet.texts) {
        if (text.clip.top() != lastTop)
            texts.push_back(text.text);
        lastTop = text.clip.top();
    }
    return texts;
}

struct BandCase
{
    const char *name;
    std::vector<int> sizes; // row heights (or column widths), first the header's
    int fixed;              // fixed rows (columns)
    bool drawFixedArea;
    std::vector<int> expectedStarts;
};

void PrintTo(const BandCase &c, std::ostream *os)
{
    *os << c.name;
}

class BandWalk : public testing::TestWithParam<BandCase>
{
};

// The same walk lays out rows against the printable height and columns against the
// printable width; on this page both are 800 pixels, so each case runs both ways.
TEST_P(BandWalk, RowsAndColumns)
{
    const BandCase &c = GetParam();
    constexpr DeviceMetrics square{254, 254, 254, 254, 950, 1000};
    auto layOut = [&](const StringGrid &grid) {
        auto printer = std::make_unique<GridPrinter>();
        printer->targetGrid = &grid;
        printer->setDrawFixedArea(c.drawFixedArea);
        printer->layOut(square);
        return printer;
    };
    const StringGrid rows = makeGrid({10}, c.sizes, 0, c.fixed);
    const auto byRows = layOut(rows);
    EXPECT_EQ(bandStarts(*byRows, true), c.expectedStarts) << "rows";
    EXPECT_EQ(byRows->colBandCount(), 1);
    const StringGrid cols = makeGrid(c.sizes, {10}, c.fixed, 0);
    const auto byCols = layOut(cols);
    EXPECT_EQ(bandStarts(*byCols, false), c.expectedStarts) << "columns";
    EXPECT_EQ(byCols->rowBandCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(
        GridPrinter,
        BandWalk,
        testing::Values(BandCase{"fits", {160, 160, 160}, 1, true, {1}},
                        // Header 160 + four rows of 160 fill 800 exactly at the last row.
                        BandCase{"exactFitAtLastRow", repeated(5, 160), 1, true, {1}},
                        BandCase{"exactFitThenMore", repeated(7, 160), 1, true, {1, 5}},
                        BandCase{"overflowStartsNextBand", repeated(6, 200), 1, true, {1, 4}},
                        // The tall row moves to a band of its own and runs past the bottom margin.
                        BandCase{"overTallRowAlone", {160, 160, 900, 160}, 1, true, {1, 2, 3}},
                        BandCase{"overTallFirstRow", {160, 900}, 1, true, {1}},
                        BandCase{"overTallLastRowAlone", {160, 160, 900}, 1, true, {1, 2}},
                        // A grid of one row cannot keep it fixed: the header is its only band.
                        BandCase{"noBodyRows", {160}, 1, true, {0}},
                        BandCase{"fixedAreaOffStartsAtZero", repeated(7, 160), 1, false, {0, 5}},
                        BandCase{"fixedTallerThanPage", {900, 160, 160}, 1, true, {1, 2}},
                        BandCase{
                                "zeroSizedRowAfterExactFit", {160, 0, 0, 640, 0}, 1, true, {1, 4}}),
        [](const testing::TestParamInfo<BandCase> &info) { return std::string(info.param.name); });

// Two column bands of two row bands: sheets run down the rows of the first column band,
// then down those of the second; every sheet repeats the header cells of its own columns.
TEST(GridPrinter, PrintsColumnBandsDownThenAcrossWithTheHeaderOnEverySheet)
{
    StringGrid grid = makeGrid(repeated(4, 400), repeated(7, 200));
    GridPrinter printer;
    printer.targetGrid = &grid;
    RecordingCanvas canvas(kSameScale);
    printer.print(canvas);

    ASSERT_EQ(printer.pageCount(), 4);
    ASSERT_EQ(canvas.sheets.size(), 4u);
    const std::vector<std::vector<std::string>> expected{{"0:0", "0:1", "0:2", "0:3"},
                                                         {"0:0", "0:4", "0:5", "0:6"},
                                                         {"2:0", "2:1", "2:2", "2:3"},
                                                         {"2:0", "2:4", "2:5", "2:6"}};
    for (int s = 0; s < 4; ++s) {
        EXPECT_EQ(firstColumn(canvas.sheets[s]), expected[s]) << "sheet " << s;
        EXPECT_EQ(canvas.sheets[s].texts.size(), 8u) << "two columns of four rows";
    }
}

// A fixed column is printed on every sheet before the columns of the sheet's band, and
// counts against the printable width.
TEST(GridPrinter, RepeatsFixedColumnsOnEverySheet)
{
    StringGrid grid = makeGrid({250, 300, 300, 300}, {100, 100}, 1, 1);
    GridPrinter printer;
    printer.targetGrid = &grid;
    RecordingCanvas canvas(kSameScale);
    printer.print(canvas);

    ASSERT_EQ(canvas.sheets.size(), 2u);
    auto texts = [](const RecordingCanvas::Sheet &sheet) {
        std::vector<std::string> all;
        for (const auto &t : sheet.texts)
            all.push_back(t.text);
        return all;
    };
    EXPECT_EQ(texts(canvas.sheets[0]),
              (std::vector<std::string>{"0:0", "1:0", "2:0", "0:1", "1:1", "2:1"}));
    EXPECT_EQ(texts(canvas.sheets[1]), (std::vector<std::string>{"0:0", "3:0", "0:1", "3:1"}));
}

// Cell geometry at a real scale (96 dpi screen, 300 dpi printer): positions accumulate
// in real numbers and are cut toward zero only where a cell is placed; the text sits at
// the scaled offsets inside a clip of the cell; outlines reach one pixel past the cell so
// neighbours share their lines; header cells get the fixed pen, body cells the normal one.
TEST(GridPrinter, PlacesCellsTextAndOutlinesAtPrinterScale)
{
    StringGrid grid = makeGrid({66, 42}, {15, 15, 15});
    GridPrinter printer;
    printer.targetGrid = &grid;
    RecordingCanvas canvas({300, 300, 96, 96, 2480, 3508});
    printer.print(canvas);

    // 10 mm at 300 dpi is 118.11 pixels, 5 mm 59.05.
    EXPECT_EQ(printer.pixelMargins().left, 118);
    EXPECT_EQ(printer.pixelMargins().right, 59);
    ASSERT_EQ(canvas.sheets.size(), 1u);
    const auto &sheet = canvas.sheets[0];
    ASSERT_EQ(sheet.texts.size(), 6u);
    ASSERT_EQ(sheet.outlines.size(), 6u);

    // Column widths 206.25 and 131.25, row height 46.875, offsets trunc(2 x 3.125) = 6.
    const QRect header0(118, 118, 206, 46); // bottom trunc(164.875)
    const QRect header1(324, 118, 131, 46); // left trunc(324.25)
    const QRect body1(324, 164, 131, 47);   // top 164.875, bottom trunc(211.75)
    const QRect body2(324, 211, 131, 47);   // top 211.75, bottom trunc(258.625)
    EXPECT_EQ(sheet.texts[0].clip, header0);
    EXPECT_EQ(sheet.texts[1].clip, header1);
    EXPECT_EQ(sheet.texts[3].clip, body1);
    EXPECT_EQ(sheet.texts[5].clip, body2);
    EXPECT_EQ(sheet.texts[3].at, QPoint(330, 170));
    EXPECT_EQ(sheet.texts[3].text, "1:1");

    // From (trunc x, trunc y) to trunc(x + w + 1), trunc(y + h + 1), the latter exclusive.
    EXPECT_EQ(sheet.outlines[0].rect, QRect(QPoint(118, 118), QPoint(324, 164)));
    EXPECT_EQ(sheet.outlines[3].rect, QRect(QPoint(324, 164), QPoint(455, 211)));
    EXPECT_EQ(sheet.outlines[0].penWidth, 4);
    EXPECT_EQ(sheet.outlines[1].penWidth, 4);
    for (int i = 2; i < 6; ++i)
        EXPECT_EQ(sheet.outlines[i].penWidth, 1);
    // Each cell puts the pen back.
    EXPECT_EQ(canvas.penWidth(), 1);
    EXPECT_EQ(printer.pageBottom(), 258);
}

// Without the fixed area the header row is an ordinary first row: printed only on the
// sheets of the first row band, and still with the fixed pen.
TEST(GridPrinter, WithoutFixedAreaPrintsHeaderOnlyOnFirstRowBand)
{
    StringGrid grid = makeGrid({100}, repeated(7, 200));
    GridPrinter printer;
    printer.targetGrid = &grid;
    printer.setDrawFixedArea(false);
    RecordingCanvas canvas(kSameScale);
    printer.print(canvas);

    ASSERT_EQ(canvas.sheets.size(), 2u);
    EXPECT_EQ(firstColumn(canvas.sheets[0]),
              (std::vector<std::string>{"0:0", "0:1", "0:2", "0:3"}));
    EXPECT_EQ(firstColumn(canvas.sheets[1]), (std::vector<std::string>{"0:4", "0:5", "0:6"}));
    EXPECT_EQ(canvas.sheets[0].outlines[0].penWidth, 4);
    EXPECT_EQ(canvas.sheets[0].outlines[1].penWidth, 1);
    EXPECT_EQ(canvas.sheets[0].texts[0].clip.top(), 100) << "row 0 at the top margin";
}

TEST(GridPrinter, DrawFixedAreaChangeLaysOutAgainAtOnce)
{
    StringGrid grid = makeGrid({100}, repeated(7, 200));
    GridPrinter printer;
    printer.targetGrid = &grid;
    printer.layOut(kSameScale);
    EXPECT_EQ(bandStarts(printer, true), (std::vector<int>{1, 4}));
    printer.setDrawFixedArea(false);
    EXPECT_EQ(bandStarts(printer, true), (std::vector<int>{0, 4}));
}

TEST(GridPrinter, IgnoresPenWidthsOfZeroOrLess)
{
    GridPrinter printer;
    EXPECT_EQ(printer.normalGridWidth(), 1);
    EXPECT_EQ(printer.fixedGridWidth(), 4);
    for (int bad : {0, -1, -100}) {
        printer.setNormalGridWidth(bad);
        printer.setFixedGridWidth(bad);
    }
    EXPECT_EQ(printer.normalGridWidth(), 1);
    EXPECT_EQ(printer.fixedGridWidth(), 4);
    printer.setNormalGridWidth(2);
    printer.setFixedGridWidth(7);
    EXPECT_EQ(printer.normalGridWidth(), 2);
    EXPECT_EQ(printer.fixedGridWidth(), 7);
}

TEST(GridPrinter, WithoutTargetGridDoesNothing)
{
    GridPrinter printer;
    RecordingCanvas canvas(kSameScale);
    printer.print(canvas);
    EXPECT_EQ(canvas.sheets.size(), 1u);
    EXPECT_TRUE(canvas.sheets[0].texts.empty());
    EXPECT_EQ(canvas.sheets[0].resets, 0);
}

// The cell hook replaces the printer's own drawing; the page events see the current bands
// and the bottom of the table, and their pen changes never reach the table.
TEST(GridPrinter, HookAndPageEvents)
{
    StringGrid grid = makeGrid({100, 100}, repeated(7, 200));
    GridPrinter printer;
    printer.targetGrid = &grid;
    RecordingCanvas canvas(kSameScale);
    std::vector<std::string> events;
    printer.onBeginPage = [&](GridPrinter &p) {
        events.push_back("begin " + std::to_string(p.currentColBand()) + ","
                         + std::to_string(p.currentRowBand()));
        p.canvas()->setPenWidth(9);
    };
    printer.onEndPage
            = [&](GridPrinter &p) { events.push_back("end " + std::to_string(p.pageBottom())); };
    printer.print(canvas);
    EXPECT_EQ(events, (std::vector<std::string>{"begin 0,0", "end 900", "begin 0,1", "end 900"}));
    // The style is reset after the handler, so its pen is not what the cells put back.
    EXPECT_EQ(canvas.sheets[0].resets, 2);
    EXPECT_EQ(canvas.penWidth(), 1);

    std::vector<std::pair<QPoint, QRect>> cells;
    printer.onDrawCell = [&](int col, int row, const QRect &cell) {
        cells.push_back({QPoint(col, row), cell});
    };
    RecordingCanvas hooked(kSameScale);
    printer.print(hooked);
    ASSERT_EQ(hooked.sheets.size(), 2u);
    EXPECT_TRUE(hooked.sheets[0].texts.empty());
    EXPECT_TRUE(hooked.sheets[0].outlines.empty());
    ASSERT_EQ(cells.size(), 2u * (4 + 4)); // header + 3 rows, then header + 3 rows
    EXPECT_EQ(cells[0], std::make_pair(QPoint(0, 0), QRect(100, 100, 100, 200)));
    EXPECT_EQ(cells[3], std::make_pair(QPoint(1, 1), QRect(200, 300, 100, 200)));
    EXPECT_EQ(cells[10].first, QPoint(0, 4));
}

// A sheet that fails is reported after the others are printed; a device that refuses a new
// sheet ends the printing. The document is closed either way.
TEST(GridPrinter, ReportsFailuresInsteadOfSwallowingThem)
{
    StringGrid grid = makeGrid({400, 400, 400, 400}, repeated(7, 200));
    GridPrinter printer;
    printer.targetGrid = &grid;
    printer.onBeginPage = [](GridPrinter &p) {
        if (p.currentColBand() == 0 && p.currentRowBand() == 1)
            throw Failure(QStringLiteral("page failed"));
    };
    RecordingCanvas canvas(kSameScale);
    try {
        printer.print(canvas);
        FAIL() << "no failure reported";
    } catch (const Failure &e) {
        EXPECT_EQ(e.message(), QStringLiteral("page failed"));
    }
    ASSERT_EQ(canvas.sheets.size(), 4u);
    EXPECT_TRUE(canvas.sheets[1].texts.empty());
    EXPECT_EQ(canvas.sheets[3].texts.size(), 8u);

    printer.onBeginPage = nullptr;
    RecordingCanvas refusing(kSameScale);
    refusing.refuseSheet = 2;
    EXPECT_THROW(printer.print(refusing), Failure);
    EXPECT_EQ(refusing.sheets.size(), 2u);
}

// The band tables hold 100 column bands and 1000 row bands: a grid needing more is
// refused before anything is drawn.
TEST(GridPrinter, RefusesGridsBeyondTheBandTables)
{
    struct Case
    {
        int cols;
        int rows;
        bool refused;
    };
    // Every column (row) is wider (taller) than the printable area: one band each.
    for (const Case c :
         {Case{100, 2, false}, Case{101, 2, true}, Case{1, 1001, false}, Case{1, 1002, true}}) {
        StringGrid grid = makeGrid(repeated(c.cols, 900), repeated(c.rows, 900));
        GridPrinter printer;
        printer.targetGrid = &grid;
        RecordingCanvas canvas(kSameScale);
        if (!c.refused) {
            printer.print(canvas);
            EXPECT_EQ(printer.pageCount(), c.cols * (c.rows - 1));
            continue;
        }
        try {
            printer.print(canvas);
            ADD_FAILURE() << c.cols << " x " << c.rows << " printed";
        } catch (const Failure &e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("大きすぎて"))) << e.what();
        }
        EXPECT_EQ(canvas.sheets.size(), 1u);
        EXPECT_TRUE(canvas.sheets[0].texts.empty());
    }
}

class RecordingPrinter : public Printer
{
public:
    RecordingCanvas canvas{kSameScale};
    std::vector<std::string> calls;
    bool refuseJob = false;

    PrintCanvas &beginDocument() override
    {
        calls.push_back("begin");
        return canvas;
    }
    void endDocument() override
    {
        calls.push_back("end");
        if (refuseJob)
            throw Failure(QStringLiteral("job refused"));
    }
};

TEST(PrintScoreTable, ClosesTheDocumentAndReportsAFailure)
{
    StringGrid grid = makeGrid({400, 400, 400, 400}, repeated(7, 200));
    GridPrinter gridPrinter;
    gridPrinter.targetGrid = &grid;

    RecordingPrinter printer;
    printScoreTable(gridPrinter, printer);
    EXPECT_EQ(printer.calls, (std::vector<std::string>{"begin", "end"}));
    EXPECT_EQ(printer.canvas.sheets.size(), 4u);

    RecordingPrinter refusing;
    refusing.refuseJob = true;
    EXPECT_THROW(printScoreTable(gridPrinter, refusing), Failure);

    RecordingPrinter failingPage;
    gridPrinter.onBeginPage = [](GridPrinter &) { throw Failure(QStringLiteral("page")); };
    try {
        printScoreTable(gridPrinter, failingPage);
        FAIL();
    } catch (const Failure &e) {
        EXPECT_EQ(e.message(), QStringLiteral("page"));
    }
    EXPECT_EQ(failingPage.calls, (std::vector<std::string>{"begin", "end"}));
}

} // namespace

// A cell shows no more characters than it has pixels: a long text reaches the canvas cut,
// so laying it out costs no more than a text that fits.
TEST(GridPrinter, CutsLongTextsToWhatTheirCellCanShow)
{
    StringGrid grid = makeGrid({300, 40}, {20, 20});
    grid.setCell(0, 1, QByteArray(1 << 20, 'x'));
    grid.setCell(1, 1, "short");
    GridPrinter printer;
    printer.targetGrid = &grid;
    RecordingCanvas canvas(kSameScale);
    printer.print(canvas);
    ASSERT_EQ(canvas.sheets[0].texts.size(), 4u);
    EXPECT_EQ(canvas.sheets[0].texts[2].text, std::string(300, 'x'));
    EXPECT_EQ(canvas.sheets[0].texts[3].text, "short");
}

// Repeated columns (the score table's bib and name) start every sheet, as ordinary cells,
// and take their width from every sheet's columns; without them each column prints once.
TEST(GridPrinter, RepeatsTheFirstColumnsOnEverySheetWhenAsked)
{
    StringGrid grid = makeGrid(repeated(4, 300), repeated(3, 200));
    const auto sheetsOf = [&](int repeatedCols) {
        GridPrinter printer;
        printer.targetGrid = &grid;
        printer.repeatedCols = repeatedCols;
        RecordingCanvas canvas(kSameScale);
        printer.print(canvas);
        std::vector<std::vector<std::string>> sheets;
        for (const auto &sheet : canvas.sheets) {
            std::vector<std::string> headers;
            for (size_t i = 0; i < sheet.texts.size(); ++i) {
                if (sheet.texts[i].text.ends_with(":0")) {
                    headers.push_back(sheet.texts[i].text);
                    EXPECT_EQ(sheet.outlines[i].penWidth, 4);
                } else {
                    EXPECT_EQ(sheet.outlines[i].penWidth, 1) << sheet.texts[i].text;
                }
            }
            sheets.push_back(headers);
        }
        return sheets;
    };
    using Sheets = std::vector<std::vector<std::string>>;
    EXPECT_EQ(sheetsOf(0), (Sheets{{"0:0", "1:0"}, {"2:0", "3:0"}}));
    EXPECT_EQ(sheetsOf(1), (Sheets{{"0:0", "1:0"}, {"0:0", "2:0"}, {"0:0", "3:0"}}));
    EXPECT_EQ(sheetsOf(9), (Sheets{{"0:0", "1:0", "2:0", "3:0"}}));
}
