#include "sheetloader.h"

#include "grid/sortgrid.h"
#include "sheet/layout.h"

namespace velquon {

void loadSheetTable(SortGrid &table, const QString &fileName)
{
    table.loadFromFile(fileName, ',', MaxSheetLines);

    if (table.colCount() < TableCol::Count)
        table.setColCount(TableCol::Count);
    if (table.rowCount() < 2) {
        table.setRowCount(2);
        // Cells outlive count changes: the added archer row must not show older text.
        for (int c = 0; c < table.colCount(); ++c)
            table.setCell(c, 1, {});
    }
    if (table.fixedRows() < 1)
        table.setFixedRows(1);
}

} // namespace velquon
