#include "sheetio.h"

namespace velquon::cli {

TSortGrid loadSheet(const QString &fileName)
{
    TSortGrid grid(1, 2, 0, 1);
    grid.LoadFromFile(fileName, ',');
    return grid;
}

} // namespace velquon::cli
