#pragma once

#include <QByteArray>

#include <array>

namespace velquon {

class StringGrid;

// What the painter draws over one end grid cell, after the grid has drawn the cell's text.
struct EndCellLook
{
    bool textRed = false;         // draw the cell's text again, in red
    bool hasRunningTotal = false; // the short rule at 15 and a second line at 2,16
    QByteArray runningTotal;
    bool runningTotalRed = false;
};

// A score at or above its distance's red threshold, and a subtotal at or above six times
// it, are red. Running totals: totalDisplayMode 1 sums all ends up to this one (from A-2
// on), 2 sums the ends of this distance (from its end 2 on), 0 shows none; each is red at
// or above the sum of the thresholds of the ends it covers. Raises ConversionError for a
// cell that is not a whole number (a sheet opened from a file can hold one).
EndCellLook endCellLook(const StringGrid &endGrid,
                        int col,
                        int row,
                        const std::array<int, 4> &redThreshold,
                        int totalDisplayMode);

} // namespace velquon
