#pragma once

#include "gridrow.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace velquon {

// The string grid the sheet keeps its data in. Cells are code page 932 bytes stored
// sparsely: any non-negative cell can be written and read back, also beyond the counts,
// and cells outlive count changes. No editing in place.
class StringGrid
{
public:
    StringGrid(int colCount = 5, int rowCount = 5, int fixedCols = 1, int fixedRows = 1);
    virtual ~StringGrid();

    QByteArray cell(int col, int row) const;
    // The same text without a copy; valid until the grid changes.
    QByteArrayView cellView(int col, int row) const;
    // Always notifies onCellWritten, even when the text does not change (a write repaints).
    void setCell(int col, int row, const QByteArray &text);

    int colCount() const { return m_colCount; }
    int rowCount() const { return m_rowCount; }
    int fixedCols() const { return m_fixedCols; }
    int fixedRows() const { return m_fixedRows; }
    // A count of 0 or less becomes 1; fixed rows/columns not below the new count drop to
    // count - 1; a current cell beyond the new count moves to the last row/column, with
    // a selection check; re-added columns get the default width.
    void setColCount(int count);
    void setRowCount(int count);
    // A fixed count must lie below the count (GridIndexError otherwise).
    void setFixedCols(int count);
    void setFixedRows(int count);

    // Current cell. Every move first raises onSelectCell with the target while col()/row()
    // still report the old cell; the move happens only if allowed. A move to the current
    // cell itself raises nothing. A target outside the counts raises GridIndexError.
    // A count or fixed-count change that leaves the current cell outside the counts or
    // inside the fixed area moves it (raising onSelectCell, but not refusable: the current
    // cell must stay a real cell; a failing check is raised after the move).
    int col() const { return m_col; }
    int row() const { return m_row; }
    void setCol(int col);
    void setRow(int row);
    void setCurrentCell(int col, int row);
    // Row-select mode: the current column stays at the first non-fixed column.
    bool rowSelect() const { return m_rowSelect; }
    void setRowSelect(bool on);

    // Row and column lists: colCount texts of a row, rowCount texts of a column.
    QList<QByteArray> rowTexts(int row) const;
    QList<QByteArray> colTexts(int col) const;
    // Writes the first min(n, count) cells from index 0 and leaves the rest.
    void setRowTexts(int row, const QList<QByteArray> &texts);
    void setColTexts(int col, const QList<QByteArray> &texts);
    void clearRowTexts(int row);
    void clearColTexts(int col);
    // Index of the first cell of the column list equal to text, or -1.
    int indexInCol(int col, const QByteArray &text) const;

    // Takes row `from` out and reinserts it at `to`, shifting the rows between; the
    // current row follows its row. Columns alike.
    void moveRow(int from, int to);
    void moveColumn(int from, int to);
    // Moves the row (column) last and lowers the count by one.
    void deleteGridRow(int row);
    void deleteGridColumn(int col);

    int defaultColWidth() const { return m_defaultColWidth; }
    int defaultRowHeight() const { return m_defaultRowHeight; }
    void setDefaultColWidth(int width);
    void setDefaultRowHeight(int height);
    // Setting a default resets every column width (row height) to it.
    int colWidth(int col) const;
    void setColWidth(int col, int width);
    int rowHeight(int row) const;
    void setRowHeight(int row, int height);

    // A row's tag (GridRow::tag): it follows the row through moves and sorts; a cleared,
    // inserted or deleted row has none. Rows never written have none either.
    std::int64_t rowTag(int row) const;
    void setRowTag(int row, std::int64_t tag);
    // Whether a cell of the row was written since the last call.
    bool takeRowChanged(int row);
    // Grows with every change of the rows' order, counts or tags (not with cell writes).
    std::uint64_t layoutGeneration() const { return m_layoutGeneration; }

    // Selection check, raised before the current cell moves; return false to refuse.
    std::function<bool(int col, int row)> onSelectCell;
    // Notifications for views: a cell written, counts/order/widths changed, current moved.
    std::function<void(int col, int row)> onCellWritten;
    std::function<void()> onLayoutChanged;
    std::function<void()> onCurrentChanged;

protected:
    // Moves the current cell after the selection check (used by subclasses, e.g. moveToCell).
    bool trySelect(int col, int row);
    void notifyLayout();
    // Raw row storage for bulk operations (sorting, loading); grows as needed.
    GridRow &rowStorage(int row);
    // The storage of rows first to first + count - 1, all grown at once.
    std::span<GridRow> rowsStorage(int first, int count);
    // The stored cells of a row (possibly fewer than colCount), or null when none are.
    const GridRow *storedRow(int row) const;

private:
    void forceCurrent(int col, int row);
    void checkIndex(int col, int row) const;

    // By row, grows on write; a row keeps its cells in two buffers, so the widest sheet
    // neither allocates nor spends 32 bytes per cell.
    std::vector<GridRow> m_rows;
    std::vector<int> m_colWidths;
    std::vector<int> m_rowHeights;
    int m_colCount;
    int m_rowCount;
    int m_fixedCols;
    int m_fixedRows;
    int m_col;
    int m_row;
    bool m_rowSelect = false;
    int m_defaultColWidth = 64;
    int m_defaultRowHeight = 24;
    std::uint64_t m_layoutGeneration = 0;
};

} // namespace velquon
