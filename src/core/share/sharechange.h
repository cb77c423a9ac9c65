#pragma once

#include "sheet/layout.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <vector>

namespace velquon {

// An archer's id in a shared tournament: chosen at random by the station that shares or
// inserts the archer (newArcherId), kept in the database and beside the archer's row on every
// station (never in the sheet file). 0: not shared yet.
using ArcherId = std::int64_t;
ArcherId newArcherId();

// The distance labels travel as the cells of a row of their own, so a label edit follows the
// same conflict rule as a cell: column d - 1 holds distance d's label.
inline constexpr ArcherId LabelsRowId = -1;

// One change of a shared tournament, as a station makes it or receives it.
struct ShareChange
{
    enum class Kind : std::uint8_t {
        Cell,   // archer's column col: oldValue (what the station saw) becomes newValue
        Insert, // a new archer with these cells, below archer `after` (0: at the top)
        Delete, // the archer is gone
    };
    Kind kind = Kind::Cell;
    ArcherId archer = 0;
    int col = -1;
    QByteArray oldValue;
    QByteArray newValue;
    ArcherId after = 0;
    QList<QByteArray> cells; // Insert: the row's cells, TableCol::Count of them
    // Set by the database: its order of changes, and the station that made the change.
    std::int64_t seq = 0;
    QString station;

    bool operator==(const ShareChange &) const = default;
};

// What the database did with one change a station sent.
struct ShareOutcome
{
    enum class Kind : std::uint8_t {
        Applied,  // written; seq is its place in the change order
        Conflict, // the cell held `current`, not the change's oldValue: nothing was written, and
                  // both values are in the history
        Gone,     // the archer was deleted by another station: nothing was written; the value
                  // is in the history
    };
    Kind kind = Kind::Applied;
    std::int64_t seq = 0;
    QByteArray current;
};

// A shared tournament as stored: its archers in the database's order (each row TableCol::Count
// cells), their ids, the distance labels and the last change it holds.
struct SharedSheet
{
    std::vector<ArcherId> ids;
    std::vector<QList<QByteArray>> rows;
    DistanceLabels labels;
    std::int64_t seq = 0;
};

} // namespace velquon
