#pragma once

#include "grid/sortgrid.h"

#include <QByteArray>

namespace velquon::bench {

// Columns of the score table the benchmarks sort by.
enum SheetColumn { ColTotal = 3, ColHits = 8, ColTens = 9, ColXs = 10 };

// A full score sheet file: the header row and 999 archers (1000 lines x 38 fields, code
// page 932 names and clubs, all 24 ends shot), the same bytes on every call.
QByteArray sheet999Bytes();
// The score table loaded from those bytes: 38 columns, header row fixed, no fixed column.
SortGrid sheet999Grid();

} // namespace velquon::bench
