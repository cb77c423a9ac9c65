#pragma once

#include "grid/sheetlimits.h"
#include "grid/sortgrid.h"

namespace velquon::cli {

// Loads a comma-separated sheet of up to `maxLines` lines: row 0 is the fixed header row
// unless the file has a single line; no fixed column.
SortGrid loadSheet(const QString &fileName, int maxLines = MaxGridLines);

} // namespace velquon::cli
