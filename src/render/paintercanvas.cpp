#include "paintercanvas.h"

#include "qrcode.h"
#include "text/cp932.h"
#include "text/failure.h"

#include <QPagedPaintDevice>
#include <QPainterPath>

namespace velquon {

PainterCanvas::PainterCanvas(QPagedPaintDevice &device, QSize screenDpi, const QFont &font)
    : m_device(device)
    , m_screenDpi(screenDpi)
    , m_font(font, &device)
    , m_gridMetrics(m_font, &device)
    , m_metrics(m_gridMetrics)
{
    if (!m_painter.begin(&device))
        throw Failure(QStringLiteral("印刷を始められません"));
    resetStyle();
}

PainterCanvas::~PainterCanvas()
{
    if (m_painter.isActive())
        m_painter.end();
}

void PainterCanvas::finish()
{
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
        m_metrics = m_gridMetrics;
        m_textResized = false;
    }
}

int PainterCanvas::penWidth() const
{
    return m_painter.pen().width();
}

void PainterCanvas::setPenWidth(int width)
{
    QPen pen = m_painter.pen();
    pen.setWidth(width);
    m_painter.setPen(pen);
}

void PainterCanvas::drawText(QPoint at, const QRect &clip, QByteArrayView text)
{
    if (text.isEmpty())
        return;
    const QString shown = fromCp932(QByteArray::fromRawData(text.data(), text.size()));
    // The text's top-left corner is at `at`; Qt places text on its baseline.
    const QPoint baseline(at.x(), at.y() + m_metrics.ascent());
    const QRect extent(at, QSize(m_metrics.horizontalAdvance(shown), m_metrics.height()));
    // Most cells hold a short number well inside the cell: clip only the ones that need it.
    if (clip.contains(extent)) {
        m_painter.drawText(baseline, shown);
        return;
    }
    m_painter.save();
    m_painter.setClipRect(clip);
    m_painter.drawText(baseline, shown);
    m_painter.restore();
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
    m_metrics = QFontMetrics(font, &m_device);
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
