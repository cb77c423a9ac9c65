#pragma once

#include "publish/printcanvas.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QSize>

class QPagedPaintDevice;

namespace velquon {

// The grid printer's canvas on a Qt paint device with pages (a QPrinter, a QPdfWriter):
// device pixels are printer pixels, the printable area is the device's paint area.
class PainterCanvas : public PrintCanvas
{
public:
    // Opens a painter on the device (a Failure when it cannot); `screenDpi` is the
    // resolution of the surface the grid is shown on, `font` the grid's font.
    PainterCanvas(QPagedPaintDevice &device, QSize screenDpi, const QFont &font);
    ~PainterCanvas() override;

    // Closes the painter, finishing the document; a Failure when the device reports an error.
    void finish();

    DeviceMetrics metrics() const override;
    void newPage() override;
    void resetStyle() override;
    int penWidth() const override;
    void setPenWidth(int width) override;
    void drawText(QPoint at, const QRect &clip, QByteArrayView text) override;
    void drawOutline(const QRect &outline) override;
    void setTextHeight(int pixels) override;
    void drawCode(const QRect &box, QByteArrayView data) override;

private:
    QPagedPaintDevice &m_device;
    QSize m_screenDpi;
    QFont m_font;
    QPainter m_painter;
    QFontMetrics m_gridMetrics;
    // The metrics of the font the painter draws text in.
    QFontMetrics m_metrics;
    bool m_textResized = false;
};

} // namespace velquon
