#pragma once

#include "graphs/teamgraphs.h"

#include <QFont>
#include <QGraphicsObject>
#include <QList>
#include <QRectF>
#include <QString>

class QChart;

namespace velquon {

// The team graph's legend, below the plot: one entry per drawn line (a line without points
// has none), in as many columns as the names need and at most LegendMaxRows rows. A name is
// plain text, never markup, and is cut to what its column shows before it is measured, so a
// name of any length costs no more than one that fits.
inline constexpr int LegendMaxRows = 5;

struct LegendEntry
{
    int line = 0;
    QString text; // as shown, elided to its column
    QRectF marker;
    QRectF textBox;
};

struct LegendLayout
{
    QList<LegendEntry> entries;
    int columns = 0;
    qreal height = 0;
};

// The legend of `lines` in `font` for a chart `width` pixels wide, its top at 0.
LegendLayout layOutLegend(const GraphLines &lines, const QFont &font, qreal width);

// The legend as an item of the chart: it keeps the bottom of the chart's margins for itself
// and follows the chart's size.
class TeamLegend : public QGraphicsObject
{
    Q_OBJECT

public:
    TeamLegend(const GraphLines &lines, const QFont &font, QChart *chart);

    const LegendLayout &layout() const { return m_layout; }

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *) override;

private:
    void place();

    GraphLines m_lines;
    QFont m_font;
    QChart *m_chart;
    QMarginsF m_chartMargins;
    LegendLayout m_layout;
};

// The texts the legend of a chart built by buildTeamChart shows, in order.
QStringList legendTexts(const QChart &chart);

} // namespace velquon
