#pragma once

#include <QByteArray>

#include <array>

namespace velquon {

class StringGrid;

// Distances are numbered 1 (A) to 4 (D), ends 1 to 6 within a distance.
inline constexpr int DistanceCount = 4;
inline constexpr int EndsPerDistance = 6;

// Columns of the score table scoreTable: one archer per row, row 0 the headers.
namespace TableCol {
inline constexpr int Bib = 0;
inline constexpr int Name = 1;
inline constexpr int Affiliation = 2;
inline constexpr int Total = 3;
inline constexpr int Hits = 8;
inline constexpr int Tens = 9;
inline constexpr int Xs = 10;
inline constexpr int Remark1 = 35;
inline constexpr int Remark2 = 36;
inline constexpr int Remark3 = 37;
inline constexpr int Count = 38;
constexpr int subtotal(int distance)
{
    return 3 + distance;
}
constexpr int end(int distance, int end)
{
    return 11 + EndsPerDistance * (distance - 1) + (end - 1);
}
} // namespace TableCol

// The end grid endGrid: column e, row d holds end e of distance d; column 7 the
// distance subtotals; row 0 and column 0 are its headers.
namespace EndGrid {
inline constexpr int SubtotalCol = 7;
inline constexpr int ColCount = 8;
inline constexpr int RowCount = 5;
} // namespace EndGrid

using DistanceLabels = std::array<QByteArray, DistanceCount>;

// A comma in a label would split the sheet's header row: each one becomes "，"
// (replaceCp932Commas). Returns whether a label held one.
bool replaceLabelCommas(DistanceLabels &labels);
// What the status line says after a label read from the settings file had its comma replaced.
QString labelCommasReplacedNote();

// Writes the header texts: score table row 0, end grid row 0 and column 0, summary grid
// row 0 ("上位" + teamTopCount + "名計", "合計", "平均").
void buildTableHeaders(StringGrid &table,
                       StringGrid &endGrid,
                       StringGrid &summary,
                       const DistanceLabels &labels,
                       int teamTopCount);

// The label-based headers of the score table's row 0: columns 4 to 7 label + "計", the
// end columns label + "-" + end number.
void writeDistanceHeaders(StringGrid &table, const DistanceLabels &labels);

// The summary grid's column 1 header: "上位" + teamTopCount + "名計".
QByteArray teamTopHeader(int teamTopCount);

// The score table's screen geometry: bib, name and affiliation 66 pixels wide, the other
// columns 42, every row 15 high.
void setScoreTableSizes(StringGrid &table);

// Caption of the per-distance ranking menu item: "個人" + label + "点数順".
QByteArray rankingMenuCaption(const QByteArray &label);

// An end score, subtotal or total as it is summed: an empty cell counts as 0, anything
// else converts strictly (ConversionError).
int scoreValue(const QByteArray &cell);

} // namespace velquon
