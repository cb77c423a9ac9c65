#pragma once

#include "grid/sortgrid.h"

namespace velquon::cli {

// Loads a comma-separated sheet of up to MaxGridLines lines: row 0 is the fixed header row
// unless the file has a single line; no fixed column.
SortGrid loadSheet(const QString &fileName);

} // namespace velquon::cli
