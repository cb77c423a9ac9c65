/*
 * Loads IN through onSheet and saves the grid to OUT with comma separators.
 */
#include "resave.h"

#include "grid/sortgrid.h"

namespace velquon::cli {

int Resave::execute(const QStringList &arguments, QTextStream &, QTextStream &err) const
{
    return onSheet(
            arguments, err, [](SortGrid &grid, const QString &out) { grid.saveToFile(out, ','); });
}

} // namespace velquon::cli
