#include "teamchart.h"

#include "teamlegend.h"
#include "text/cp932.h"

#include <QBarCategoryAxis>
#include <QBuffer>
#include <QChart>
#include <QCoreApplication>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QImage>
#include <QLineSeries>
#include <QPainter>
#include <QValueAxis>

#include <algorithm>
#include <array>
#include <cmath>

namespace velquon {

namespace {

// The text of axes, legend and value marks.
QFont chartFont()
{
    QFont font(QStringLiteral("IPAPMincho"));
    font.setPixelSize(12);
    return font;
}

constexpr int kWhiteLine = 4;
const char *const kOutlineName = "outline";

void styleLine(QLineSeries &series, const QColor &colour, qreal width, qreal markerSize)
{
    QPen pen(colour, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    series.setPen(pen);
    series.setPointsVisible(true);
    series.setMarkerSize(markerSize);
}

void styleValueMarks(QLineSeries &series, bool visible)
{
    series.setPointLabelsFormat(QStringLiteral("@yPoint"));
    series.setPointLabelsFont(chartFont());
    series.setPointLabelsColor(Qt::black);
    series.setPointLabelsClipping(false);
    series.setPointLabelsVisible(visible);
}

// The value axis from the lowest to the highest point, with room above for the marks.
void scaleValues(QValueAxis &axis, const GraphLines &lines)
{
    double low = 0;
    double high = 0;
    bool any = false;
    for (const GraphLine &line : lines) {
        for (const GraphPoint &point : line.points) {
            low = any ? std::min(low, point.value) : point.value;
            high = any ? std::max(high, point.value) : point.value;
            any = true;
        }
    }
    if (!any || high - low < 1) {
        low -= 1;
        high += 1;
    }
    // Room above the highest point for its mark; totals never go below zero.
    const double margin = (high - low) * 0.06;
    axis.setRange(low >= 0 ? std::max(0.0, low - margin) : low - margin, high + margin);
    axis.applyNiceNumbers();
}

} // namespace

QColor graphLineColour(int line)
{
    static const std::array<QColor, GraphLineCount> colours{QColor(255, 0, 0),
                                                            QColor(0, 128, 0),
                                                            QColor(255, 255, 0),
                                                            QColor(0, 0, 255),
                                                            QColor(255, 255, 255),
                                                            QColor(128, 128, 128),
                                                            QColor(255, 0, 255),
                                                            QColor(0, 128, 128),
                                                            QColor(0, 0, 128),
                                                            QColor(128, 0, 0),
                                                            QColor(0, 255, 0),
                                                            QColor(128, 128, 0),
                                                            QColor(128, 0, 128),
                                                            QColor(192, 192, 192),
                                                            QColor(0, 255, 255)};
    return colours.at(line);
}

std::unique_ptr<QChart> buildTeamChart(const GraphLines &lines, bool valueMarks)
{
    auto chart = std::make_unique<QChart>();
    chart->setTitle(QString());
    chart->setBackgroundRoundness(0);
    // The window's own face colour shows around the plot area.
    chart->setBackgroundVisible(false);
    chart->setMargins(QMargins(4, 8, 4, 4));
    chart->setPlotAreaBackgroundBrush(Qt::white);
    chart->setPlotAreaBackgroundVisible(true);
    // The chart's own legend reads names as markup and puts them beside the plot, where
    // long names squeeze the bottom axis: our own legend below the plot shows them plainly.
    chart->legend()->hide();

    // Category i of a bar category axis sits at horizontal value i, where point i + 1 is.
    auto *ends = new QBarCategoryAxis;
    ends->setLabelsFont(chartFont());
    ends->setLabelsColor(Qt::black);
    ends->setGridLineVisible(false);
    // Two-digit ends are a little wider than their category on a window-sized chart.
    ends->setTruncateLabels(false);
    QStringList labels;
    for (const GraphPoint &point : lines[0].points)
        labels << fromCp932(point.label).toHtmlEscaped(); // the axis reads its labels as markup
    ends->append(labels);
    auto *values = new QValueAxis;
    values->setLabelsFont(chartFont());
    values->setLabelsColor(Qt::black);
    values->setLabelFormat(QStringLiteral("%g"));
    scaleValues(*values, lines);
    chart->addAxis(ends, Qt::AlignBottom);
    chart->addAxis(values, Qt::AlignLeft);

    const auto addSeries = [&](QLineSeries *series, const GraphLine &line) {
        for (int i = 0; i < line.points.size(); ++i)
            series->append(i, line.points[i].value);
        chart->addSeries(series);
        series->attachAxis(ends);
        series->attachAxis(values);
    };
    for (int l = 0; l < GraphLineCount; ++l) {
        const GraphLine &line = lines[l];
        if (line.points.isEmpty())
            continue;
        if (l == kWhiteLine) {
            // A dark line and marks under the white ones.
            auto *outline = new QLineSeries;
            outline->setObjectName(QString::fromLatin1(kOutlineName));
            styleLine(*outline, QColor(96, 96, 96), 4, 4.5);
            addSeries(outline, line);
        }
        auto *series = new QLineSeries;
        styleLine(*series, graphLineColour(l), 2, 3);
        styleValueMarks(*series, valueMarks);
        addSeries(series, line);
    }
    new TeamLegend(lines, chartFont(), chart.get());
    return chart;
}

void setValueMarksVisible(QChart &chart, bool visible)
{
    for (QAbstractSeries *series : chart.series()) {
        if (series->objectName() != QLatin1String(kOutlineName))
            static_cast<QLineSeries *>(series)->setPointLabelsVisible(visible);
    }
}

QByteArray teamChartPng(const GraphLines &lines, bool valueMarks, QSize size)
{
    constexpr int scale = 2;
    QGraphicsScene scene;
    QChart *chart = buildTeamChart(lines, valueMarks).release();
    scene.addItem(chart); // the scene owns the chart from here
    chart->setGeometry(QRectF(QPointF(0, 0), size));
    // The chart lays itself out through posted events, and again once its labels are sized.
    for (int pass = 0; pass < 3; ++pass) {
        QCoreApplication::sendPostedEvents();
        chart->layout()->activate();
    }

    QImage image(size * scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(QColor(240, 240, 240)); // the window's face colour
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    scene.render(&painter, QRectF(QPointF(0, 0), size), QRectF(QPointF(0, 0), size));
    painter.end();

    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

} // namespace velquon
