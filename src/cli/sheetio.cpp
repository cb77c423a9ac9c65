#include "sheetio.h"

namespace velquon::cli {

SortGrid loadSheet(const QString &fileName, int maxLines)
{
    SortGrid grid(1, 2, 0, 1);
    grid.loadFromFile(fileName, ',', maxLines);
    return grid;
}

} // namespace velquon::cli
