/*
 * Decides how the painter marks one end grid cell: a red score or distance subtotal against that
 * distance's threshold, and, by display mode, a running total with its own red flag. All 24 ends
 * are read into a local array first. A range of them is then summed in 64-bit arithmetic and
 * compared with the summed thresholds of the same ends.
 */
#include "endcell.h"

#include "grid/stringgrid.h"
#include "sheet/layout.h"
#include "text/numbers.h"

namespace velquon {

EndCellLook endCellLook(const StringGrid &endGrid,
                        int col,
                        int row,
                        const std::array<int, 4> &redThreshold,
                        int totalDisplayMode)
{
    EndCellLook look;
    const bool distanceRow = row >= 1 && row <= DistanceCount;
    const bool endCol = col >= 1 && col <= EndsPerDistance;
    const QByteArray text = endGrid.cell(col, row);
    if (distanceRow && endCol && !text.isEmpty())
        look.textRed = strToInt(text) >= redThreshold[row - 1];
    if (distanceRow && col == EndGrid::SubtotalCol && !text.isEmpty())
        look.textRed = strToInt(text) >= qint64(EndsPerDistance) * redThreshold[row - 1];

    // All 24 ends are read for every cell, so a broken end stops the drawing of any cell.
    int ends[DistanceCount][EndsPerDistance];
    for (int d = 1; d <= DistanceCount; ++d) {
        for (int e = 1; e <= EndsPerDistance; ++e)
            ends[d - 1][e - 1] = scoreValue(endGrid.cell(e, d));
    }

    // Mode 1 example: at column 3, row 2 the total covers all six ends of distance 1 plus ends 1
    // to 3 of distance 2. Cell 1,1 gets no total because it would only repeat its own score.
    const bool cumulative = totalDisplayMode == 1 && !(row == 1 && col == 1);
    const bool perDistance = totalDisplayMode == 2 && col >= 2;
    if (!distanceRow || !endCol || !(cumulative || perDistance))
        return look;

    const int firstRow = cumulative ? 1 : row;
    qint64 total = 0; // cells from a file may hold numbers whose sum overflows an int
    qint64 threshold = 0;
    for (int d = firstRow; d <= row; ++d) {
        const int lastEnd = d == row ? col : EndsPerDistance;
        for (int e = 1; e <= lastEnd; ++e)
            total += ends[d - 1][e - 1];
        // The threshold grows end by end with the total: for that example it is 6 × threshold[0] +
        // 3 × threshold[1].
        threshold += qint64(lastEnd) * redThreshold[d - 1];
    }
    look.hasRunningTotal = true;
    look.runningTotal = QByteArray::number(total);
    look.runningTotalRed = total >= threshold;
    return look;
}

} // namespace velquon
