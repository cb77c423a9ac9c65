#pragma once

#include "graphs/teamgraphs.h"

#include <QByteArray>
#include <QColor>
#include <QSize>

#include <memory>

class QChart;

namespace velquon {

// The team graph as a picture, shared by the graph window and the batch tool. Needs a
// QApplication (ensureOffscreenApplication gives the batch tool one).

// The colour of line `line` (0 to 14): red, green, yellow, blue, white, gray, fuchsia,
// teal, navy, maroon, lime, olive, purple, silver, aqua.
QColor graphLineColour(int line);

// The size of the graph window's chart, and the size a picture is drawn at.
inline constexpr QSize TeamChartSize{609, 385};
inline constexpr QSize TeamPictureSize{614, 432};

// A line chart of the graph's lines: one line per team in its colour with its name in the
// legend below the plot (teamlegend.h; lines without points are left out), a mark with the
// value on every point when `valueMarks`, the bottom axis labelled with line 1's point
// labels, shown as plain text. Japanese text in the IPA P Mincho font. The white fifth line gets a
// thin dark outline so it shows on the white plot area.
std::unique_ptr<QChart> buildTeamChart(const GraphLines &lines, bool valueMarks);
// Shows or hides the value marks of every line of a chart built above.
void setValueMarksVisible(QChart &chart, bool visible);

// The chart drawn off-screen as a PNG picture of `size` logical pixels at twice the
// resolution, as the graph window shows it.
QByteArray teamChartPng(const GraphLines &lines, bool valueMarks, QSize size = TeamPictureSize);

} // namespace velquon
