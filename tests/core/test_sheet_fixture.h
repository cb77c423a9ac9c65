#pragma once

#include "drivensheet.h"
#include "sheet/sheet.h"
#include "text/cp932.h"
#include "text/failure.h"

#include <gtest/gtest.h>

namespace velquon::test {

inline QByteArray sj(const char *utf8)
{
    return cp932(QString::fromUtf8(utf8));
}

// A sheet driven the way the window drives it: after every input the end grid is drawn
// for as long as the input (or a move to the next archer) left it dirty.
class SheetFixture : public ::testing::Test, protected DrivenSheet
{
protected:
    QByteArray cell(int col, int row) const { return sheet.scoreTable.cell(col, row); }
    void setCursor(int col, int row) { sheet.endGrid.setCurrentCell(col, row); }
    int archerRow() const { return sheet.scoreTable.row(); }
};

} // namespace velquon::test
