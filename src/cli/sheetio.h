#pragma once

#include "grid/sheetlimits.h"
#include "grid/sortgrid.h"

#include <QTextStream>

namespace velquon::cli {

// Loads a comma-separated sheet of up to `maxLines` lines: row 0 is the fixed header row
// unless the file has a single line; no fixed column.
// A file that ends at a NUL is said on `err` (endedAtNulWarning).
SortGrid loadSheet(const QString &fileName, QTextStream &err, int maxLines = MaxGridLines);
// Loads the score table as the window's Open does, saying on `err` a file that ends at a NUL.
void loadTable(SortGrid &table, const QString &fileName, QTextStream &err);

} // namespace velquon::cli
