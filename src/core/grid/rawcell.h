#pragma once

#include "stringgrid.h"

#include <QByteArray>

namespace velquon {

// A cell's text as a QByteArray without a copy, for reading and comparing where a copy
// per cell would cost more than the work itself. Valid until the grid changes: never keep
// it, store it in a container or write it back into the same grid.
inline QByteArray rawCell(const StringGrid &grid, int col, int row)
{
    const QByteArrayView view = grid.cellView(col, row);
    return QByteArray::fromRawData(view.data(), view.size());
}

} // namespace velquon
