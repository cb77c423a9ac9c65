#include "paintercanvas.h"

#include "qrcode.h"
#include "text/cp932.h"
#include "text/failure.h"

#include <QPagedPaintDevice>
#include <QPaintEngine>
#include <QPainterPath>
#include <QRawFont>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace velquon {

namespace {

// Texts up to this many bytes are laid out once per font and kept: cells mostly repeat a few
// short numbers. Longer ones (few, and mostly cut at their cell) are drawn by the painter.
constexpr qsizetype kMaxKeptTextBytes = 64;
// At most this many laid-out texts are kept; then they are dropped and kept anew.
constexpr qsizetype kMaxKeptTexts = 4096;
// Waiting glyphs are drawn when this many have gathered, and at the end of every sheet.
constexpr qsizetype kMaxPendingGlyphs = 16384;

// Texts laid out one way by the painter's own drawText and another by a text layout: line
// breaks and paragraph marks, tabs and other control characters. These take the painter's path.
bool layoutDrawsAlike(const QString &text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) {
        const char16_t u = c.unicode();
        return u >= 0x20 && (u < 0x7F || u > 0x9F) && u != 0x2028 && u != 0x2029;
    });
}

// Whether a point lies on whole pixels: see addPending.
bool onWholePixels(QPointF point)
{
    return point.x() == std::trunc(point.x()) && point.y() == std::trunc(point.y());
}

} // namespace

PainterCanvas::PainterCanvas(QPagedPaintDevice &device, QSize screenDpi, const QFont &font)
    : m_device(device)
    , m_screenDpi(screenDpi)
    , m_font(font, &device)
    , m_gridMetrics(m_font, &device)
    , m_metrics(m_gridMetrics)
    , m_ascent(m_metrics.ascent())
    , m_textHeight(m_metrics.height())
    , m_textFont(m_font)
    , m_shapes(&m_shapesByHeight[0])
{
    if (!m_painter.begin(&device))
        throw Failure(QStringLiteral("印刷を始められません"));
    // The PDF engine writes a glyph run as text. Others may not: the print preview records
    // one as outlines, many times the size of the text.
    m_drawsGlyphRuns = m_painter.paintEngine()->type() == QPaintEngine::Pdf;
    resetStyle();
}

PainterCanvas::~PainterCanvas()
{
    if (m_painter.isActive()) {
        drawPending();
        m_painter.end();
    }
}

void PainterCanvas::finish()
{
    drawPending();
    if (!m_painter.end())
        throw Failure(QStringLiteral("印刷を終えられません"));
}

DeviceMetrics PainterCanvas::metrics() const
{
    return {m_device.logicalDpiX(),
            m_device.logicalDpiY(),
            m_screenDpi.width(),
            m_screenDpi.height(),
            m_device.width(),
            m_device.height()};
}

void PainterCanvas::newPage()
{
    drawPending();
    if (!m_device.newPage())
        throw Failure(QStringLiteral("次の用紙に進めません"));
}

void PainterCanvas::resetStyle()
{
    m_painter.setRenderHint(QPainter::Antialiasing, false);
    m_painter.setPen(QPen(Qt::black, 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    m_painter.setBrush(Qt::NoBrush);
    m_painter.setFont(m_font);
    if (m_textResized) {
        setMetrics(m_gridMetrics);
        m_textFont = m_font;
        m_shapes = &m_shapesByHeight[0];
        m_textResized = false;
    }
}

int PainterCanvas::penWidth() const
{
    return m_painter.pen().width();
}

void PainterCanvas::setPenWidth(int width)
{
    // The grid printer sets the width for every cell: most are the width already set.
    if (width == m_painter.pen().width())
        return;
    QPen pen = m_painter.pen();
    pen.setWidth(width);
    m_painter.setPen(pen);
}

void PainterCanvas::drawText(QPoint at, const QRect &clip, QByteArrayView text)
{
    if (text.isEmpty())
        return;
    // The text's top-left corner is at `at`; Qt places text on its baseline.
    const QPoint baseline(at.x(), at.y() + m_ascent);
    const ShapedText *kept = shaped(text);
    if (!kept || kept->kind != ShapedText::LaidOut) {
        const QString shown = fromCp932(QByteArray::fromRawData(text.data(), text.size()));
        const int advance = kept ? kept->advance : m_metrics.horizontalAdvance(shown);
        const QRect extent(at, QSize(advance, m_textHeight));
        // Most cells hold a short number well inside the cell: clip only the ones that need it.
        if (clip.contains(extent)) {
            m_painter.drawText(baseline, shown);
            return;
        }
        m_painter.save();
        m_painter.setClipRect(clip);
        m_painter.drawText(baseline, shown);
        m_painter.restore();
        return;
    }
    // A text inside its cell waits to be drawn with the rest of the sheet's text; the others
    // are cut at the cell now.
    if (clip.contains(QRect(at, QSize(kept->advance, m_textHeight)))) {
        addPending(*kept, baseline);
        return;
    }
    m_painter.save();
    m_painter.setClipRect(clip);
    for (const ShapedText::Run &run : kept->runs)
        m_painter.drawGlyphRun(baseline, run.glyphs);
    m_painter.restore();
}

const PainterCanvas::ShapedText *PainterCanvas::shaped(QByteArrayView text)
{
    if (text.size() > kMaxKeptTextBytes)
        return nullptr;
    const QByteArray bytes = QByteArray::fromRawData(text.data(), text.size());
    auto kept = m_shapes->find(bytes);
    if (kept == m_shapes->end()) {
        if (m_shapeCount == kMaxKeptTexts) {
            for (auto &[height, shapes] : m_shapesByHeight)
                shapes.clear();
            m_shapeCount = 0;
        }
        ++m_shapeCount;
        ShapedText measured;
        measured.advance = m_metrics.horizontalAdvance(fromCp932(bytes));
        // The key is copied: `text` is only lent for this call.
        return &*m_shapes->insert(QByteArray(text.data(), text.size()), measured);
    }
    // Laying a text out to keep costs more than drawing it once: a text is laid out when it
    // comes again (a sheet of all different texts is drawn as before).
    if (kept->kind == ShapedText::Measured && m_drawsGlyphRuns) {
        const QString shown = fromCp932(bytes);
        if (layoutDrawsAlike(shown))
            *kept = shape(shown);
        else
            kept->kind = ShapedText::ByPainter;
    }
    return &*kept;
}

PainterCanvas::ShapedText PainterCanvas::shape(const QString &text) const
{
    QTextLayout layout(text, m_textFont, &m_device);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(m_painter.layoutDirection());
    layout.setTextOption(option);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    ShapedText shaped;
    shaped.kind = ShapedText::LaidOut;
    // Positions from the left end of the baseline, where the painter's drawText starts.
    const QPointF origin(0, line.y() + line.ascent());
    for (const QGlyphRun &laidOut : line.glyphRuns()) {
        QGlyphRun run(laidOut);
        QList<QPointF> positions = run.positions();
        for (QPointF &position : positions)
            position -= origin;
        run.setPositions(positions);
        shaped.runs.append({run,
                            run.rawFont(),
                            run.glyphIndexes(),
                            positions,
                            !positions.isEmpty() && onWholePixels(positions.constFirst()),
                            std::all_of(positions.begin(), positions.end(), onWholePixels)});
    }
    // The advance as the painter's font metrics give it (the same sum of the same advances),
    // so a text is cut exactly where it was.
    shaped.advance = qRound(line.horizontalAdvance());
    return shaped;
}

// The PDF engine writes a run of glyphs as steps, each glyph's from the one before, the
// first from the origin, and a PDF reader adds the steps up. A text drawn alone had its
// first glyph at its own point; drawn after other texts in one run, it lands on the very
// same point (and on the same pixels) only when every step before it was exact whatever
// the reader's arithmetic: whole pixels. So a text starting on a whole pixel joins the open
// run of its font, and a text with a glyph between pixels (most texts of more than one
// character) ends the run it is in.
void PainterCanvas::addPending(const ShapedText &text, QPoint baseline)
{
    for (const ShapedText::Run &run : text.runs) {
        if (run.positions.isEmpty())
            continue;
        // The run still open in this font is the last one in it.
        const auto last = std::find_if(m_pending.rbegin(), m_pending.rend(), [&](const auto &p) {
            return p.font == run.font;
        });
        PendingGlyphs *pending = last != m_pending.rend() && last->open ? &*last : nullptr;
        if (!pending || !run.startsOnWholePixels) {
            if (pending)
                pending->open = false;
            m_pending.push_back({run.font, {}, {}, true});
            pending = &m_pending.back();
        }
        pending->open = run.allOnWholePixels;
        pending->glyphs += run.glyphIndexes;
        for (const QPointF &position : run.positions)
            pending->positions.append(position + baseline);
        m_pendingCount += run.positions.size();
    }
    if (m_pendingCount >= kMaxPendingGlyphs)
        drawPending();
}

void PainterCanvas::drawPending()
{
    // Text takes the pen's colour, black at any width.
    for (PendingGlyphs &pending : m_pending) {
        QGlyphRun run;
        run.setRawFont(pending.font);
        run.setGlyphIndexes(pending.glyphs);
        run.setPositions(pending.positions);
        m_painter.drawGlyphRun(QPointF(0, 0), run);
    }
    m_pending.clear();
    m_pendingCount = 0;
}

void PainterCanvas::setMetrics(const QFontMetrics &metrics)
{
    m_metrics = metrics;
    m_ascent = metrics.ascent();
    m_textHeight = metrics.height();
}

void PainterCanvas::drawOutline(const QRect &outline)
{
    // A stroked QRect reaches one pixel past its width: this puts the lines on the outline's
    // left(), top(), right() and bottom() pixels.
    m_painter.drawRect(outline.adjusted(0, 0, -1, -1));
}

void PainterCanvas::setTextHeight(int pixels)
{
    QFont font(m_font);
    font.setPixelSize(qMax(1, pixels));
    m_painter.setFont(font);
    setMetrics(QFontMetrics(font, &m_device));
    m_textFont = font;
    m_shapes = &m_shapesByHeight[font.pixelSize()];
    m_textResized = true;
}

void PainterCanvas::drawCode(const QRect &box, QByteArrayView data)
{
    const QrCode code = encodeQrCode(data);
    if (code.width == 0)
        return;
    // Whole device pixels per module keep every module the same size, so a scanner reads the
    // code at any resolution it is rendered at.
    const int side = qMin(box.width(), box.height());
    const int module = side / (code.width + 2 * kQrQuietZone);
    if (module < 1)
        return;
    const int size = module * code.width;
    const QPoint origin(box.left() + (box.width() - size) / 2,
                        box.top() + (box.height() - size) / 2);
    // Each row's runs of dark modules become one rectangle, all filled at once.
    QPainterPath path;
    for (int y = 0; y < code.width; ++y) {
        for (int x = 0; x < code.width;) {
            if (!code.isDark(x, y)) {
                ++x;
                continue;
            }
            int end = x;
            while (end < code.width && code.isDark(end, y))
                ++end;
            path.addRect(
                    origin.x() + x * module, origin.y() + y * module, (end - x) * module, module);
            x = end;
        }
    }
    m_painter.save();
    m_painter.setPen(Qt::NoPen);
    m_painter.setBrush(Qt::black);
    m_painter.drawPath(path);
    m_painter.restore();
}

} // namespace velquon
