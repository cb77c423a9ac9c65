/*
 * Prints the archers' score cards. scoreCardsOf picks the score table rows that hold an archer,
 * and distanceLabelsOf takes the distance names from the table's header row. ScoreCardLayout
 * places 1, 2 or 4 cards on a page and hands each card's rectangle to printCard. printCard splits
 * a card into a header beside the bib code, one grid per distance drawn by printDistance, and a
 * footer of count and signature boxes. Every size starts in millimetres and is turned into device
 * pixels with the canvas's horizontal dpi, and print needs a document already open on the canvas,
 * which printScoreCards gets from printDocument.
 */
#include "scorecard.h"

#include "grid/stringgrid.h"
#include "platform/printer.h"
#include "text/cp932.h"
#include "text/failure.h"

#include <algorithm>

namespace velquon {

namespace {

constexpr double kMarginMm = 10; // around the cards of a page
constexpr double kGapMm = 8;     // between the cards of a page, room to cut them apart
constexpr double kPadMm = 2;     // between the parts of a card

// Turns a UTF-16 literal into code page 932 bytes, so the card's own labels are bytes like the
// cell texts printed beside them.
QByteArray text(const char16_t *utf16)
{
    return cp932(QString::fromUtf16(utf16));
}

// The program's own texts on a card.
struct CardTexts
{
    QByteArray bib = text(u"ゼッケン");
    QByteArray name = text(u"氏名");
    QByteArray affiliation = text(u"所属");
    QByteArray endTotal = text(u"計");
    QByteArray runningTotal = text(u"累計");
    QByteArray distanceTotal = text(u"小計");
    QByteArray hits = text(u"Hits");
    QByteArray tens = text(u"１０");
    QByteArray xs = text(u"Ｘ");
    QByteArray archerSignature = text(u"選手署名");
    QByteArray scorerSignature = text(u"記録係署名");
};

// The function-local static is built on the first call and then shared by every card printed.
const CardTexts &cardTexts()
{
    static const CardTexts texts;
    return texts;
}

// Truncates toward zero: 10 mm at 300 dpi is 10 * 300 / 25.4 = 118.1, giving 118 pixels.
int pixels(double millimetres, int dpi)
{
    return int(millimetres * dpi / 25.4);
}

// Draws boxes and texts of one card in device pixels.
class CardPen
{
public:
    // The line widths scale with the dpi and have a floor: at 300 dpi thin is 2 and thick is 4,
    // while at 96 dpi thin is max(1, 0) = 1 and thick is max(2, 1) = 2.
    CardPen(PrintCanvas &canvas, int dpi)
        : canvas(canvas)
        , dpi(dpi)
        , thin(std::max(1, dpi / 150))
        , thick(std::max(2, dpi / 75))
    {}

    int mm(double millimetres) const { return pixels(millimetres, dpi); }

    void box(const QRect &rect, int width)
    {
        canvas.setPenWidth(width);
        canvas.drawOutline(rect);
    }

    // `value` at the left of `rect`, centred in its height, `height` pixels high, cut at the box.
    void write(const QRect &rect, QByteArrayView value, int height)
    {
        // An empty value draws nothing and leaves the remembered text height as it was.
        if (value.isEmpty())
            return;
        // The canvas is told the height only when it changes. m_textHeight starts at 0, so the
        // first write of a new pen always sets it.
        if (height != m_textHeight) {
            canvas.setTextHeight(height);
            m_textHeight = height;
        }
        // A line of text takes about five quarters of its pixel height.
        const int top = rect.top() + std::max(0, (rect.height() - height * 5 / 4) / 2);
        // The text starts a quarter of its height in from the left edge, and at least 1 pixel in.
        // For a box 40 pixels high and text 20 pixels high, the top is (40 - 25) / 2 = 7 pixels
        // down. Text taller than the box starts at the box's top, and the box is passed as the
        // clip.
        canvas.drawText(QPoint(rect.left() + std::max(1, height / 4), top), rect, value);
    }

    PrintCanvas &canvas;
    const int dpi;
    const int thin;
    const int thick;

private:
    int m_textHeight = 0;
};

// The rectangle from x0 to x1 and y0 to y1, both ends on the outline.
QRect span(int x0, int y0, int x1, int y1)
{
    // Built from two corner points, so the right and bottom edges are x1 and y1 themselves, and
    // two boxes sharing a coordinate draw their common edge on the same line.
    return QRect(QPoint(x0, y0), QPoint(x1, y1));
}

// A row of boxes: a label box and a value box for each label, sharing the row's width.
void labelledBoxes(CardPen &pen,
                   const QRect &row,
                   std::initializer_list<const QByteArray *> labels,
                   int labelShare,
                   int textHeight)
{
    const int count = int(labels.size());
    int index = 0;
    for (const QByteArray *label : labels) {
        // Each label gets an equal part of the row. labelShare percent of that part is the thin
        // label box and the rest is the thick value box. With a row 300 pixels wide, 3 labels and
        // a share of 40, the first part runs from 0 to 100 and splits at 40.
        const int left = row.left() + row.width() * index / count;
        const int right = row.left() + row.width() * (index + 1) / count;
        const int split = left + (right - left) * labelShare / 100;
        pen.box(span(left, row.top(), split, row.bottom()), pen.thin);
        pen.box(span(split, row.top(), right, row.bottom()), pen.thick);
        pen.write(span(left, row.top(), split, row.bottom()), *label, textHeight);
        ++index;
    }
}

void printDistance(const QByteArray &label, const QRect &rect, CardPen &pen)
{
    const CardTexts &texts = cardTexts();
    // Rows: the label, the column heads, six ends, the distance total. Columns in half units:
    // the end number and six arrows one unit each, the end total and the running total one
    // and a half.
    constexpr int rows = 3 + EndsPerDistance;
    // These are the column edges as cumulative positions out of 20. A grid 200 pixels wide puts
    // edge 8, the start of the running total, at 200 * 17 / 20 = 170.
    constexpr int halfUnits[] = {0, 2, 4, 6, 8, 10, 12, 14, 17, 20};
    constexpr int cols = int(std::size(halfUnits)) - 1;
    const auto x = [&](int col) { return rect.left() + rect.width() * halfUnits[col] / 20; };
    const auto y = [&](int row) { return rect.top() + rect.height() * row / rows; };
    // The text height is the smallest of 65% of a row, 6.5% of the grid width and 5 mm. With rows
    // 30 pixels high, a grid 400 pixels wide and 300 dpi, that is min(19, 26, 59) = 19.
    const int textHeight
            = std::min({(y(1) - y(0)) * 65 / 100, rect.width() * 65 / 1000, pen.mm(5)});

    // The whole grid and the label strip across its top get thick outlines.
    pen.box(span(x(0), y(0), x(cols), y(rows)), pen.thick);
    pen.box(span(x(0), y(0), x(cols), y(1)), pen.thick);
    pen.write(span(x(0), y(0), x(cols), y(1)), label, textHeight);

    // The grid of heads and ends: each row and each column outlined across the whole grid.
    for (int row = 1; row <= 1 + EndsPerDistance; ++row)
        pen.box(span(x(0), y(row), x(cols), y(row + 1)), pen.thin);
    // The column lines run only through the head row and the end rows, so the label strip and the
    // total row stay undivided.
    for (int col = 0; col < cols; ++col)
        pen.box(span(x(col), y(1), x(col + 1), y(2 + EndsPerDistance)), pen.thin);
    // The six arrow heads are fixed at 6 and fill columns 1 to 6.
    for (int arrow = 1; arrow <= 6; ++arrow)
        pen.write(span(x(arrow), y(1), x(arrow + 1), y(2)), QByteArray::number(arrow), textHeight);
    pen.write(span(x(7), y(1), x(8), y(2)), texts.endTotal, textHeight);
    pen.write(span(x(8), y(1), x(9), y(2)), texts.runningTotal, textHeight);
    for (int end = 1; end <= EndsPerDistance; ++end)
        pen.write(span(x(0), y(1 + end), x(1), y(2 + end)), QByteArray::number(end), textHeight);

    // In the last row, the label box spans every column but the last, and the thick box under the
    // running total takes the distance total.
    const QRect totalLabel = span(x(0), y(rows - 1), x(cols - 1), y(rows));
    pen.box(totalLabel, pen.thin);
    pen.write(totalLabel, texts.distanceTotal, textHeight);
    pen.box(span(x(cols - 1), y(rows - 1), x(cols), y(rows)), pen.thick);
}

void printCard(const ScoreCard &card, const DistanceLabels &labels, const QRect &rect, CardPen &pen)
{
    const CardTexts &texts = cardTexts();
    pen.box(rect, pen.thick);
    const int pad = pen.mm(kPadMm);
    const QRect inner = rect.adjusted(pad, pad, -pad, -pad);

    // Who the card belongs to, beside the code that finds the archer again.
    const int headerHeight = inner.height() * 17 / 100;
    // The code is a square as high as the header. Its left edge is inner.right() - headerHeight +
    // 1 because a QRect's right() is left + width - 1, so the square ends exactly on
    // inner.right().
    const QRect code(inner.right() - headerHeight + 1, inner.top(), headerHeight, headerHeight);
    pen.canvas.drawCode(code, card.bib);
    const int infoRight = code.left() - pad;
    // The label column is a quarter of the room left of the code, but never wider than 24 mm.
    const int labelRight = inner.left() + std::min(pen.mm(24), (infoRight - inner.left()) / 4);
    const std::pair<const QByteArray *, const QByteArray *> lines[] = {
            {&texts.bib, &card.bib},
            {&texts.name, &card.name},
            {&texts.affiliation, &card.affiliation},
    };
    // The three header lines each take a third of the header height. Labels are set at most half a
    // line and 4 mm high, values at most 65% of a line and 8 mm.
    const int lineHeight = headerHeight / 3;
    const int labelText = std::min(lineHeight / 2, pen.mm(4));
    const int valueText = std::min(lineHeight * 65 / 100, pen.mm(8));
    for (int i = 0; i < 3; ++i) {
        const int top = inner.top() + i * lineHeight;
        const int bottom = inner.top() + (i + 1) * lineHeight;
        const QRect label = span(inner.left(), top, labelRight, bottom);
        const QRect value = span(labelRight, top, infoRight, bottom);
        pen.box(label, pen.thin);
        pen.box(value, pen.thin);
        pen.write(label, *lines[i].first, labelText);
        pen.write(value, *lines[i].second, valueText);
    }

    // The distances: two by two on an upright card, four abreast on a wide one.
    const int footerHeight = inner.height() * 14 / 100;
    const QRect body = span(inner.left(),
                            inner.top() + headerHeight + pad,
                            inner.right(),
                            inner.bottom() - footerHeight - pad);
    // On a card wider than it is tall, the distances are laid out four across; otherwise two
    // across. down is then DistanceCount / across.
    const int across = rect.width() > rect.height() ? 4 : 2;
    const int down = DistanceCount / across;
    for (int d = 0; d < DistanceCount; ++d) {
        const int col = d % across;
        const int row = d / across;
        // Adding pad to the width and taking pad off each right edge leaves a gap of one pad
        // between cells, with the last cell ending on body.right(). With width 400, pad 20 and 2
        // across, the cells run 0 to 190 and 210 to 400.
        const int left = body.left() + (body.width() + pad) * col / across;
        const int right = body.left() + (body.width() + pad) * (col + 1) / across - pad;
        const int top = body.top() + (body.height() + pad) * row / down;
        const int bottom = body.top() + (body.height() + pad) * (row + 1) / down - pad;
        printDistance(labels[d], span(left, top, right, bottom), pen);
    }

    // The counts and the signatures.
    const QRect footer
            = span(inner.left(), inner.bottom() - footerHeight, inner.right(), inner.bottom());
    // The footer has two lines: the counts above the signatures. Its text is at most 40% of a line
    // and 3 mm high.
    const int footerLine = footer.height() / 2;
    const int footerText = std::min(footerLine * 4 / 10, pen.mm(3));
    labelledBoxes(pen,
                  span(footer.left(), footer.top(), footer.right(), footer.top() + footerLine),
                  {&texts.hits, &texts.tens, &texts.xs},
                  40,
                  footerText);
    labelledBoxes(pen,
                  span(footer.left(), footer.top() + footerLine, footer.right(), footer.bottom()),
                  {&texts.archerSignature, &texts.scorerSignature},
                  40,
                  footerText);
}

} // namespace

// Rows are clamped to 1 and rowCount - 1, so the header row is never a card. If first is greater
// than last after clamping, the result is empty.
std::vector<ScoreCard> scoreCardsOf(const StringGrid &table, int first, int last)
{
    std::vector<ScoreCard> cards;
    const int from = std::max(first, 1);
    const int to = std::min(last, table.rowCount() - 1);
    for (int row = from; row <= to; ++row) {
        ScoreCard card{row,
                       table.cell(TableCol::Bib, row),
                       table.cell(TableCol::Name, row),
                       table.cell(TableCol::Affiliation, row)};
        // Any one of bib, name or affiliation is enough to make a card.
        if (!card.bib.isEmpty() || !card.name.isEmpty() || !card.affiliation.isEmpty())
            cards.push_back(std::move(card));
    }
    return cards;
}

DistanceLabels distanceLabelsOf(const StringGrid &table)
{
    const QByteArray suffix = text(u"計");
    DistanceLabels labels;
    for (int d = 1; d <= DistanceCount; ++d) {
        const QByteArray header = table.cell(TableCol::subtotal(d), 0);
        // Only a header longer than the suffix that ends with it gives a label, the header without
        // the suffix, so "A計" gives "A". A header that is just "計", or has no suffix, falls back
        // to a letter: distance 3 gives "C".
        labels[d - 1] = header.size() > suffix.size() && header.endsWith(suffix)
                                ? header.chopped(suffix.size())
                                : QByteArray(1, char('A' + d - 1));
    }
    return labels;
}

ScoreCardLayout::ScoreCardLayout(const DistanceLabels &labels, int perPage)
    : m_labels(labels)
    , m_perPage(perPage)
{
    // Checked at construction, so cardRect and print can rely on perPage being 1, 2 or 4.
    if (std::ranges::find(PerPageChoices, perPage) == std::end(PerPageChoices))
        throw Failure(QStringLiteral("記録用紙は1ページに1枚、2枚または4枚です"));
}

QRect ScoreCardLayout::cardRect(const DeviceMetrics &device, int slot) const
{
    // One card fills the page, two are stacked one above the other, and four sit two by two.
    const int across = m_perPage == 4 ? 2 : 1;
    const int down = m_perPage == 1 ? 1 : 2;
    const int margin = pixels(kMarginMm, device.printerDpiX);
    // The margin and gap come from the horizontal dpi and serve vertically too. At 300 dpi, with
    // the page 2480 pixels wide and four cards to a page, each card is (2480 - 236 - 94) / 2 =
    // 1075 pixels wide.
    const int gap = pixels(kGapMm, device.printerDpiX);
    const int width = (device.pageWidth - 2 * margin - (across - 1) * gap) / across;
    const int height = (device.pageHeight - 2 * margin - (down - 1) * gap) / down;
    const int col = slot % across;
    const int row = slot / across;
    return QRect(margin + col * (width + gap), margin + row * (height + gap), width, height);
}

void ScoreCardLayout::print(const std::vector<ScoreCard> &cards, PrintCanvas &canvas) const
{
    // The empty check comes before the canvas's metrics are read.
    if (cards.empty())
        throw Failure(QStringLiteral("記録用紙を印刷する選手がいません"));
    const DeviceMetrics device = canvas.metrics();
    for (std::size_t i = 0; i < cards.size(); ++i) {
        const int slot = int(i % m_perPage);
        // A new page starts before each page's first card except the very first card, and the
        // style is reset at the start of every page.
        if (slot == 0) {
            if (i > 0)
                canvas.newPage();
            canvas.resetStyle();
        }
        // A fresh pen for each card means its remembered text height starts at 0, so the first
        // write sets the height again after any resetStyle.
        CardPen pen(canvas, device.printerDpiX);
        printCard(cards[i], m_labels, cardRect(device, slot), pen);
    }
}

void printScoreCards(const ScoreCardLayout &layout,
                     const std::vector<ScoreCard> &cards,
                     Printer &printer)
{
    // printDocument supplies the open canvas that print requires.
    printDocument(printer, [&](PrintCanvas &canvas) { layout.print(cards, canvas); });
}

} // namespace velquon
