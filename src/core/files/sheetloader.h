#pragma once

#include <QString>

namespace velquon {

class TSortGrid;

// The most lines a sheet file may have: the header row and 999 archers.
inline constexpr int MaxSheetLines = 1000;

// Loads a sheet file into a score table: the one loader of Open, the file list and the
// batch tool. Raises Failure and leaves the table exactly as it was when the file
// cannot be read ("ファイル %s は開けません") or has more than MaxSheetLines lines
// ("シートの行数が多すぎます（最大1000行）"). Otherwise the table holds the file's rows and
// columns (LoadFromFile), and then at least the score table's 38 columns, so columns a
// narrower file lacks are shown and saved; row 0 is the fixed header row, with at least
// one (empty) archer row below it. The current cell keeps its place as far as the new
// counts allow; a move raises the grid's selection check as usual.
void loadSheetTable(TSortGrid &table, const QString &fileName);

} // namespace velquon
