#include "sheetloader.h"

#include "grid/sortgrid.h"
#include "sheet/layout.h"

namespace velquon {

SheetTooLong::SheetTooLong()
    : Failure(QStringLiteral("シートの行数が多すぎます（最大1000行）"))
{}

void loadSheetTable(SortGrid &table, const QString &fileName)
{
    // Counted before the grid reads the file, so a refused file changes nothing.
    if (SplitLines(ReadSheetFile(fileName)).size() > MaxSheetLines)
        throw SheetTooLong();

    table.LoadFromFile(fileName, ',');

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
