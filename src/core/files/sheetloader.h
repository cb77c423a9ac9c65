#pragma once

#include "grid/sheetlimits.h"

#include <QString>

namespace velquon {

class SortGrid;

// The most lines a sheet file may have: the header row and 999 archers.
inline constexpr int MaxSheetLines = 1000;

// Loads a sheet file into a score table: the one loader of Open, the file list and the
// batch tool. Leaves the table exactly as it was and raises SheetTooLong when the file has
// more than MaxSheetLines lines, another SheetRefused beyond the other limits of a sheet
// file, or FileOpenError("ファイル %s は開けません") when it cannot be read. Otherwise the table
// holds the file's rows and columns (loadFromFile), and then at least the score table's 38 columns,
// so columns a narrower file lacks are shown and saved; row 0 is the fixed header row, with at
// least one (empty) archer row below it. The current cell keeps its place as far as the new counts
// allow; a move raises the grid's selection check as usual.
void loadSheetTable(SortGrid &table, const QString &fileName);

} // namespace velquon
