#pragma once

#include <QByteArrayView>
#include <QPoint>
#include <QRect>

namespace velquon {

// What a print device reports about itself, in its own pixels.
struct DeviceMetrics
{
    int printerDpiX = 0; // dots per inch of the printer
    int printerDpiY = 0;
    int screenDpiX = 0; // dots per inch of the surface the grid is shown on
    int screenDpiY = 0;
    int pageWidth = 0; // the printable area, in printer pixels
    int pageHeight = 0;
};

// The drawing surface of an open print document: the grid printer draws its pages through
// this, a Qt painter in the program and a recording double in tests.
class PrintCanvas
{
public:
    virtual ~PrintCanvas() = default;

    virtual DeviceMetrics metrics() const = 0;
    // Ends the current sheet and starts the next; a Failure when the device refuses.
    virtual void newPage() = 0;
    // A black pen one pixel wide, no fill, the grid's font at its point size.
    virtual void resetStyle() = 0;
    virtual int penWidth() const = 0;
    virtual void setPenWidth(int width) = 0;
    // Cell text (code page 932 bytes) with its top-left corner at `at`, cut at `clip`.
    virtual void drawText(QPoint at, const QRect &clip, QByteArrayView text) = 0;
    // Four lines lying on the rectangle's left(), top(), right() and bottom() pixels, with
    // the current pen; nothing is filled.
    virtual void drawOutline(const QRect &outline) = 0;
    // For layouts beyond the grid (the score cards): text is drawn this many device pixels
    // high until the next resetStyle().
    virtual void setTextHeight(int pixels) = 0;
    // A QR code holding `data`, centred in `box` and as large as fits with its quiet zone,
    // black on the unfilled page; nothing for empty data or data too long for a code.
    virtual void drawCode(const QRect &box, QByteArrayView data) = 0;
};

} // namespace velquon
