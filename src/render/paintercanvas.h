#pragma once

#include "publish/printcanvas.h"

#include <QByteArray>
#include <QFont>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QHash>
#include <QPainter>
#include <QSize>

#include <map>
#include <vector>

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
    // A cell text met before: its advance in whole pixels, and once laid out its glyphs with
    // their positions from the left end of the baseline, one run per font the text needs.
    struct ShapedText
    {
        enum Kind {
            Measured,  // not laid out (yet): drawn by the painter's drawText
            ByPainter, // always drawn by the painter's drawText (see layoutDrawsAlike)
            LaidOut,
        };
        struct Run
        {
            QGlyphRun glyphs;
            // Its parts, at hand for every cell.
            QRawFont font;
            QList<quint32> glyphIndexes;
            QList<QPointF> positions;
            // Whether the first glyph, and every glyph, lies on whole pixels from the left
            // end of the baseline (see addPending).
            bool startsOnWholePixels = false;
            bool allOnWholePixels = false;
        };
        Kind kind = Measured;
        QList<Run> runs;
        int advance = 0;
    };
    // Glyphs waiting to be drawn in one font, drawn at the end of the sheet in one run: the
    // texts of many cells, each placed exactly where it would be if drawn alone.
    struct PendingGlyphs
    {
        QRawFont font;
        QList<quint32> glyphs;
        QList<QPointF> positions;
        // Whether the next text in this font can follow in this run (see addPending).
        bool open = true;
    };

    const ShapedText *shaped(QByteArrayView text);
    ShapedText shape(const QString &text) const;
    void addPending(const ShapedText &text, QPoint baseline);
    void drawPending();
    void setMetrics(const QFontMetrics &metrics);

    QPagedPaintDevice &m_device;
    QSize m_screenDpi;
    QFont m_font;
    QPainter m_painter;
    QFontMetrics m_gridMetrics;
    // The metrics of the font the painter draws text in, and two of them asked for every cell.
    QFontMetrics m_metrics;
    int m_ascent = 0;
    int m_textHeight = 0;
    bool m_textResized = false;
    // Whether texts are laid out to keep and drawn as glyph runs, or by the painter's drawText.
    bool m_drawsGlyphRuns = false;
    // The font text is drawn in now, and the texts laid out in each font, by their bytes
    // (the grid's font under 0, a resized one under its pixel height).
    QFont m_textFont;
    std::map<int, QHash<QByteArray, ShapedText>> m_shapesByHeight;
    QHash<QByteArray, ShapedText> *m_shapes = nullptr;
    qsizetype m_shapeCount = 0;
    std::vector<PendingGlyphs> m_pending;
    qsizetype m_pendingCount = 0;
};

} // namespace velquon
