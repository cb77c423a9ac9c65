#pragma once

#include "sheet/layout.h"
#include "sheet/sheet.h"

#include <QByteArray>

#include <gtest/gtest.h>

namespace velquon::test {

// Draws the end grid for as long as the last input (or a move to the next archer) left it
// dirty, as the window does after every input; false when it stays dirty.
inline bool drawEndGrid(Sheet &sheet)
{
    for (int i = 0; i < 10 && sheet.endGridDirty(); ++i)
        sheet.endGridDrawn();
    return !sheet.endGridDirty();
}

// A sheet driven the way the window drives it; tests with several sheets (stations) hold one each.
struct DrivenSheet
{
    Sheet sheet{ProgramSettings{}};

    DrivenSheet() { settle(); }
    void settle() { EXPECT_TRUE(drawEndGrid(sheet)) << "the end grid stays dirty"; }
    void select(int row)
    {
        sheet.scoreTable.setRow(row);
        settle();
    }
    void press(int value)
    {
        sheet.enterScore(value);
        settle();
    }
    QByteArray end(int col, int row) const { return sheet.endGrid.cell(col, row); }
    // The cell of the archer with this bib, wherever this sheet's order put the archer.
    QByteArray cellOf(const QByteArray &bib, int col) const
    {
        const SortGrid &table = sheet.scoreTable;
        for (int r = table.fixedRows(); r < table.rowCount(); ++r) {
            if (table.cell(TableCol::Bib, r) == bib)
                return table.cell(col, r);
        }
        return "<none>";
    }
};

} // namespace velquon::test
