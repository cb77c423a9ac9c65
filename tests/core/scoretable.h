#pragma once

#include "grid/sortgrid.h"
#include "sheet/layout.h"

#include <QByteArrayList>

#include <vector>

namespace velquon::test {

// A bare score table (no panel, no selection handler): each row is written from a
// comma-separated list of its first cells: bib, name, affiliation, Total, subtotals A to
// D, Hits, 10s, Xs.
inline SortGrid scoreTable(const std::vector<const char *> &rows)
{
    SortGrid table(TableCol::Count, int(rows.size()) + 1, 0, 1);
    for (int r = 0; r < int(rows.size()); ++r)
        table.setRowTexts(r + 1, QByteArray(rows[r]).split(','));
    return table;
}

// The column's archer cells, top to bottom, joined by '|'.
inline QByteArray column(const SortGrid &table, int col)
{
    QByteArrayList cells;
    for (int row = 1; row < table.rowCount(); ++row)
        cells << table.cell(col, row);
    return cells.join('|');
}

} // namespace velquon::test
