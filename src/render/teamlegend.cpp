#include "teamlegend.h"

#include "teamchart.h"
#include "text/cp932.h"

#include <QChart>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace velquon {

namespace {

constexpr qreal kMarkerSize = 9;
constexpr qreal kMarkerGap = 4;
constexpr qreal kColumnGap = 12;
constexpr qreal kRowGap = 3;
constexpr qreal kEdge = 4;
// More characters than the widest legend can show, even in the narrowest glyphs.
constexpr int kShownChars = 255;

// The start of a team name, decoded: a name longer than any legend is cut before the text is
// measured, so its length costs nothing; the cut is marked as an elided text is.
QString shownName(const QByteArray &title)
{
    // Each character takes at most two bytes; the last one decoded may have lost its half.
    constexpr qsizetype bytes = 2 * (kShownChars + 1);
    if (title.size() <= bytes)
        return fromCp932(title);
    return fromCp932(title.left(bytes)).left(kShownChars) + QChar(0x2026);
}

} // namespace

LegendLayout layOutLegend(const GraphLines &lines, const QFont &font, qreal width)
{
    const QFontMetricsF metrics(font);
    QList<int> shown;
    QStringList names;
    qreal widest = 0;
    for (int l = 0; l < GraphLineCount; ++l) {
        if (lines[l].points.isEmpty())
            continue;
        shown << l;
        names << shownName(lines[l].title);
        widest = std::max(widest, metrics.horizontalAdvance(names.last()));
    }
    LegendLayout layout;
    const int count = int(shown.size());
    if (count == 0)
        return layout;

    // As many columns as the widest name allows, and enough that the rows stay few.
    const qreal usable = width - 2 * kEdge;
    const qreal natural = kMarkerSize + kMarkerGap + std::ceil(widest) + kColumnGap;
    const int fitting = std::max(1, int(usable / natural));
    const int fewestRows = (count + LegendMaxRows - 1) / LegendMaxRows;
    layout.columns = std::min(count, std::max(fitting, fewestRows));
    const int rows = (count + layout.columns - 1) / layout.columns;
    const qreal columnWidth = std::min(natural, usable / layout.columns);
    const qreal textWidth = std::max<qreal>(0, columnWidth - kMarkerSize - kMarkerGap - kColumnGap);
    const qreal rowHeight = std::ceil(metrics.height()) + kRowGap;
    const qreal left = kEdge + (usable - columnWidth * layout.columns) / 2;
    layout.height = rows * rowHeight + kEdge;

    for (int i = 0; i < count; ++i) {
        const qreal x = left + (i % layout.columns) * columnWidth;
        const qreal y = (i / layout.columns) * rowHeight;
        LegendEntry entry;
        entry.line = shown[i];
        entry.text = metrics.elidedText(names[i], Qt::ElideRight, textWidth);
        entry.marker = QRectF(x, y + (rowHeight - kMarkerSize) / 2, kMarkerSize, kMarkerSize);
        entry.textBox = QRectF(x + kMarkerSize + kMarkerGap, y, textWidth, rowHeight);
        layout.entries << entry;
    }
    return layout;
}

TeamLegend::TeamLegend(const GraphLines &lines, const QFont &font, QChart *chart)
    : QGraphicsObject(chart)
    , m_lines(lines)
    , m_font(font)
    , m_chart(chart)
    , m_chartMargins(chart->margins())
{
    setObjectName(QStringLiteral("teamLegend"));
    connect(chart, &QGraphicsWidget::geometryChanged, this, &TeamLegend::place);
    place();
}

void TeamLegend::place()
{
    prepareGeometryChange();
    const QSizeF size = m_chart->size();
    m_layout = layOutLegend(m_lines, m_font, size.width());
    QMarginsF margins = m_chartMargins;
    margins.setBottom(margins.bottom() + m_layout.height);
    m_chart->setMargins(margins.toMargins());
    setPos(0, size.height() - m_chartMargins.bottom() - m_layout.height);
    update();
}

QRectF TeamLegend::boundingRect() const
{
    return QRectF(0, 0, m_chart->size().width(), m_layout.height);
}

void TeamLegend::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    painter->setFont(m_font);
    for (const LegendEntry &entry : m_layout.entries) {
        const QColor colour = graphLineColour(entry.line);
        // A white marker needs an outline to show on the window's face colour.
        painter->setPen(colour == Qt::white ? QColor(96, 96, 96) : colour.darker(150));
        painter->setBrush(colour);
        painter->drawRect(entry.marker);
        painter->setPen(Qt::black);
        painter->drawText(
                entry.textBox, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, entry.text);
    }
}

QStringList legendTexts(const QChart &chart)
{
    QStringList texts;
    for (QGraphicsItem *item : chart.childItems()) {
        if (const auto *legend = dynamic_cast<const TeamLegend *>(item)) {
            for (const LegendEntry &entry : legend->layout().entries)
                texts << entry.text;
        }
    }
    return texts;
}

} // namespace velquon
