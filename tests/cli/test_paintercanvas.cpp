#include "cli_fixture.h"

#include "offscreenapp.h"
#include "paintercanvas.h"
#include "pdfoutput.h"
#include "text/cp932.h"
#include "windowfont.h"

#include <QBuffer>
#include <QDir>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>

#include <random>
#include <vector>

using namespace velquon;
using velquon::test::Cli;

namespace {

// One text drawn on the canvas: its top-left corner, the cell it is cut at, the text height
// in device pixels (0: the grid's font) and whether a new sheet starts before it.
struct Cell
{
    QPoint at;
    QRect clip;
    QByteArray text;
    int height = 0;
    bool newPage = false;
};

// Two sheets of cells of every kind the canvas treats apart, each text several times over
// (a text is laid out to keep when it comes again): single characters on whole pixels,
// which it draws as one run; texts with glyphs between pixels, of many widths; texts alike
// but for one character; the same text in the grid's font and at other heights; texts cut
// at their cell; control characters.
std::vector<Cell> cells()
{
    QList<QByteArray> texts = {"1",
                               "11",
                               "x",
                               cp932(QStringLiteral("あ")),
                               "50",
                               "05",
                               "7  ",
                               cp932(QStringLiteral("ＡＢＣＤＥＦＧＨＩＪＫＬ")),
                               "a\tb",
                               "x"};
    const QString characters = QStringLiteral(
            "0123456789AVWTo.,-+/ fiｱｲｶﾞﾊﾟ　あい漢字佐藤①Ⅱ㈱～－＼'!?()<>=&%$#@^_|;:");
    std::mt19937 random(25);
    while (texts.size() < 200) {
        QString text;
        for (int length = 1 + random() % 12; length > 0; --length)
            text += characters[random() % characters.size()];
        texts.append(cp932(text));
    }
    const int heights[] = {0, 30, 0, 0, 61, 0, 0};
    std::vector<Cell> cells;
    for (int page = 0; page < 2; ++page) {
        for (int row = 0; row < 45; ++row) {
            for (int col = 0; col < 15; ++col) {
                const int n = (page * 45 + row) * 15 + col;
                // Cells of 131 and 132 pixels, as the score table's, the last ones narrow.
                const int left = 118 + col * 131 + col / 3;
                const QRect clip(left, 118 + row * 70, col < 13 ? 131 : 60, 70);
                cells.push_back({clip.topLeft() + QPoint(6, 6),
                                 clip,
                                 texts[(n * 7) % texts.size()],
                                 heights[row % std::size(heights)],
                                 false});
            }
        }
        cells.back().newPage = page == 0;
    }
    return cells;
}

// The cells drawn by the canvas, each text passed in a buffer that is spoilt once drawn.
QByteArray canvasPdf(const std::vector<Cell> &cells)
{
    return drawPdf(
            [&](PrintCanvas &canvas) {
                for (const Cell &cell : cells) {
                    if (cell.height > 0)
                        canvas.setTextHeight(cell.height);
                    else
                        canvas.resetStyle();
                    QByteArray lent = cell.text;
                    canvas.drawText(cell.at, cell.clip, lent);
                    lent.fill('#');
                    if (cell.newPage)
                        canvas.newPage();
                }
            },
            kPdfScreenDpi,
            windowFont(),
            pdfPageLayout(),
            kPdfDpi);
}

// The same cells drawn by the painter's own drawText, one text at a time, cut at its cell
// where it is wider: the pages as they must look.
QByteArray painterPdf(const std::vector<Cell> &cells)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(kPdfDpi);
        writer.setPageLayout(pdfPageLayout());
        QPainter painter(&writer);
        for (const Cell &cell : cells) {
            QFont font(windowFont(), &writer);
            if (cell.height > 0)
                font.setPixelSize(cell.height);
            painter.setFont(font);
            const QFontMetrics metrics(font, &writer);
            const QString text = fromCp932(cell.text);
            const QPoint baseline(cell.at.x(), cell.at.y() + metrics.ascent());
            painter.save();
            if (!cell.clip.contains(
                        QRect(cell.at, QSize(metrics.horizontalAdvance(text), metrics.height()))))
                painter.setClipRect(cell.clip);
            painter.drawText(baseline, text);
            painter.restore();
            if (cell.newPage)
                writer.newPage();
        }
    }
    return buffer.data();
}

// The pages of a PDF as grey pixels at `dpi`, one PGM file per page.
QList<QByteArray> pagePixels(const QByteArray &pdf, const QString &folder, int dpi)
{
    QDir().mkpath(folder);
    QFile file(folder + QStringLiteral("/in.pdf"));
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(pdf);
    file.close();
    QProcess process;
    process.start(QStringLiteral("pdftoppm"),
                  {QStringLiteral("-r"),
                   QString::number(dpi),
                   QStringLiteral("-gray"),
                   file.fileName(),
                   folder + QStringLiteral("/page")});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return {};
    QList<QByteArray> pages;
    const QDir dir(folder);
    for (const QString &name :
         dir.entryList({QStringLiteral("page*.pgm")}, QDir::Files, QDir::Name)) {
        QFile page(dir.filePath(name));
        page.open(QIODevice::ReadOnly);
        pages.append(page.readAll());
    }
    return pages;
}

qsizetype darkPixels(const QByteArray &pgm)
{
    // The header is three lines: format, size, the largest value.
    qsizetype start = 0;
    for (int line = 0; line < 3; ++line)
        start = pgm.indexOf('\n', start) + 1;
    return std::count_if(pgm.begin() + start, pgm.end(), [](char c) {
        return static_cast<unsigned char>(c) < 128;
    });
}

} // namespace

// The canvas keeps each text laid out and draws many cells' texts at once: the pages must
// not change by a pixel (the same glyphs of the same text in the same font, at the same
// points, cut at the same cells), at the resolutions of a screen, a proof and a printer.
TEST_F(Cli, PrintCanvasDrawsTheSamePixelsAsThePainterCellByCell)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
        GTEST_SKIP() << "pdftoppm is not installed (scripts/setup.sh installs it)";
    ensureOffscreenApplication();
    const std::vector<Cell> drawn = cells();
    const QByteArray canvas = canvasPdf(drawn);
    const QByteArray painter = painterPdf(drawn);
    for (const int dpi : {72, 150, 203}) {
        SCOPED_TRACE(dpi);
        const QList<QByteArray> expected
                = pagePixels(painter, path(QStringLiteral("painter")), dpi);
        const QList<QByteArray> pages = pagePixels(canvas, path(QStringLiteral("canvas")), dpi);
        ASSERT_EQ(expected.size(), 2);
        ASSERT_EQ(pages.size(), 2);
        for (int page = 0; page < 2; ++page) {
            EXPECT_GT(darkPixels(expected[page]), 1000) << "page " << page + 1;
            EXPECT_TRUE(pages[page] == expected[page]) << "page " << page + 1 << " differs";
        }
        QDir(path(QStringLiteral("painter"))).removeRecursively();
        QDir(path(QStringLiteral("canvas"))).removeRecursively();
    }
}
