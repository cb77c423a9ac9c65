#include "sheetio.h"

namespace velquon::cli {

SortGrid loadSheet(const QString &fileName)
{
    SortGrid grid(1, 2, 0, 1);
    grid.loadFromFile(fileName, ',');
    return grid;
}

} // namespace velquon::cli
