/*
 * Holds a grid of byte-string cells, stored sparsely by row, with per-column widths, per-row
 * heights, fixed leading rows and columns and one current cell. Row storage can be shorter than
 * the row count: reads of an unstored row give empty text, and storage grows only when a write or
 * a storage accessor needs it. Every change of size, order, fixed counts or widths goes through
 * notifyLayout, which bumps a generation counter and calls onLayoutChanged. The current cell is
 * moved either by trySelect, which onSelectCell may refuse, or by forceCurrent, which cannot be
 * refused.
 */
#include "stringgrid.h"

#include "text/failure.h"

#include <algorithm>
#include <exception>

namespace velquon {

namespace {

// Moves one element from `from` to `to`, shifting the ones between by one place. For example,
// [a,b,c,d] with from 1 and to 3 becomes [a,c,d,b], and with from 3 and to 1 becomes [a,d,b,c].
template<typename T>
void moveItem(std::vector<T> &items, int from, int to)
{
    if (from < to)
        std::rotate(items.begin() + from, items.begin() + from + 1, items.begin() + to + 1);
    else
        std::rotate(items.begin() + to, items.begin() + from, items.begin() + from + 1);
}

// The index an item at `index` has after the item at `from` moved to `to`.
int indexAfterMove(int index, int from, int to)
{
    // For example, with from 1 and to 3, index 1 becomes 3, indexes 2 and 3 become 1 and 2, and
    // index 0 stays 0.
    if (index == from)
        return to;
    if (from < to && index > from && index <= to)
        return index - 1;
    if (from > to && index >= to && index < from)
        return index + 1;
    return index;
}

// Sparse storage: a vector that ends before the moved range holds nothing to move.
template<typename T>
void moveSparse(std::vector<T> &items, int from, int to)
{
    const int needed = std::max(from, to) + 1;
    // For example, with 3 stored rows, a move between rows 4 and 6 is skipped, since both are
    // empty and stay empty.
    if (int(items.size()) <= std::min(from, to))
        return;
    // For example, with 3 stored rows, moving row 5 to row 1 first pads storage to 6, so the empty
    // row 5 is carried to row 1.
    if (int(items.size()) < needed)
        items.resize(needed);
    moveItem(items, from, to);
}

} // namespace

// Each count is at least 1, and each fixed count is at most count - 1, so at least one non-fixed
// column and row always exist. The current cell starts at the first non-fixed cell.
StringGrid::StringGrid(int colCount, int rowCount, int fixedCols, int fixedRows)
    : m_colCount(std::max(colCount, 1))
    , m_rowCount(std::max(rowCount, 1))
    , m_fixedCols(std::clamp(fixedCols, 0, m_colCount - 1))
    , m_fixedRows(std::clamp(fixedRows, 0, m_rowCount - 1))
    , m_col(m_fixedCols)
    , m_row(m_fixedRows)
{
    m_colWidths.assign(m_colCount, m_defaultColWidth);
    m_rowHeights.assign(m_rowCount, m_defaultRowHeight);
}

StringGrid::~StringGrid() = default;

QByteArray StringGrid::cell(int col, int row) const
{
    const QByteArrayView text = cellView(col, row);
    // Empty text always comes back as a null QByteArray, whether the cell is unstored or stored
    // empty.
    return text.isEmpty() ? QByteArray() : text.toByteArray();
}

QByteArrayView StringGrid::cellView(int col, int row) const
{
    const GridRow *cells = storedRow(row);
    return cells ? cells->at(col) : QByteArrayView();
}

void StringGrid::setCell(int col, int row, const QByteArray &text)
{
    if (col < 0 || row < 0)
        throw GridIndexError();
    // Writing empty text to a row past storage would only create empty rows, so it is skipped.
    // onCellWritten is still called.
    if (!text.isEmpty() || row < int(m_rows.size()))
        rowStorage(row).set(col, text);
    if (onCellWritten)
        onCellWritten(col, row);
}

void StringGrid::setColCount(int count)
{
    count = std::max(count, 1);
    // Keeps at least one non-fixed column. Cells past the new count are not removed from the
    // stored rows.
    if (m_fixedCols >= count)
        m_fixedCols = count - 1;
    m_colCount = count;
    m_colWidths.resize(count, m_defaultColWidth);
    notifyLayout();
    // forceCurrent is used here because the old current column no longer exists, so the move
    // cannot be refused.
    if (m_col >= count)
        forceCurrent(count - 1, m_row);
}

void StringGrid::setRowCount(int count)
{
    count = std::max(count, 1);
    if (m_fixedRows >= count)
        m_fixedRows = count - 1;
    m_rowCount = count;
    m_rowHeights.resize(count, m_defaultRowHeight);
    notifyLayout();
    if (m_row >= count)
        forceCurrent(m_col, count - 1);
}

void StringGrid::setFixedCols(int count)
{
    if (count < 0 || count >= m_colCount)
        throw GridIndexError();
    m_fixedCols = count;
    notifyLayout();
    // In row-select mode the current column must be exactly the fixed count, as trySelect sets it.
    if (m_col < count || (m_rowSelect && m_col != count))
        forceCurrent(count, m_row);
}

void StringGrid::setFixedRows(int count)
{
    if (count < 0 || count >= m_rowCount)
        throw GridIndexError();
    m_fixedRows = count;
    notifyLayout();
    if (m_row < count)
        forceCurrent(m_col, count);
}

void StringGrid::setCol(int col)
{
    trySelect(col, m_row);
}

void StringGrid::setRow(int row)
{
    trySelect(m_col, row);
}

void StringGrid::setCurrentCell(int col, int row)
{
    trySelect(col, row);
}

void StringGrid::setRowSelect(bool on)
{
    m_rowSelect = on;
    if (on && m_col != m_fixedCols)
        forceCurrent(m_fixedCols, m_row);
}

QList<QByteArray> StringGrid::rowTexts(int row) const
{
    QList<QByteArray> texts;
    texts.reserve(m_colCount);
    for (int c = 0; c < m_colCount; ++c)
        texts.append(cell(c, row));
    return texts;
}

QList<QByteArray> StringGrid::colTexts(int col) const
{
    QList<QByteArray> texts;
    texts.reserve(m_rowCount);
    for (int r = 0; r < m_rowCount; ++r)
        texts.append(cell(col, r));
    return texts;
}

void StringGrid::setRowTexts(int row, const QList<QByteArray> &texts)
{
    const int n = std::min(int(texts.size()), m_colCount);
    for (int c = 0; c < n; ++c)
        setCell(c, row, texts.at(c));
}

void StringGrid::setColTexts(int col, const QList<QByteArray> &texts)
{
    const int n = std::min(int(texts.size()), m_rowCount);
    for (int r = 0; r < n; ++r)
        setCell(col, r, texts.at(r));
}

void StringGrid::clearRowTexts(int row)
{
    for (int c = 0; c < m_colCount; ++c)
        setCell(c, row, {});
}

void StringGrid::clearColTexts(int col)
{
    for (int r = 0; r < m_rowCount; ++r)
        setCell(col, r, {});
}

int StringGrid::indexInCol(int col, const QByteArray &text) const
{
    for (int r = 0; r < m_rowCount; ++r) {
        if (cellView(col, r) == text)
            return r;
    }
    return -1;
}

void StringGrid::moveRow(int from, int to)
{
    // Row heights are dense and cover every row, but row cells are sparse. The current row follows
    // the row it was on, without going through onSelectCell.
    if (from < 0 || to < 0 || from >= m_rowCount || to >= m_rowCount)
        throw GridIndexError();
    if (from == to)
        return;
    moveSparse(m_rows, from, to);
    moveItem(m_rowHeights, from, to);
    const int oldRow = m_row;
    m_row = indexAfterMove(m_row, from, to);
    notifyLayout();
    if (m_row != oldRow && onCurrentChanged)
        onCurrentChanged();
}

void StringGrid::moveColumn(int from, int to)
{
    if (from < 0 || to < 0 || from >= m_colCount || to >= m_colCount)
        throw GridIndexError();
    if (from == to)
        return;
    for (GridRow &cells : m_rows)
        cells.moveCell(from, to);
    moveItem(m_colWidths, from, to);
    const int oldCol = m_col;
    m_col = indexAfterMove(m_col, from, to);
    notifyLayout();
    if (m_col != oldCol && onCurrentChanged)
        onCurrentChanged();
}

void StringGrid::deleteGridRow(int row)
{
    // The row is moved to the end and then cut off by the smaller count. Its stored cells are not
    // cleared here, which is why SortGrid::deleteRow clears the texts first.
    moveRow(row, m_rowCount - 1);
    setRowCount(m_rowCount - 1);
}

void StringGrid::deleteGridColumn(int col)
{
    moveColumn(col, m_colCount - 1);
    setColCount(m_colCount - 1);
}

void StringGrid::setDefaultColWidth(int width)
{
    m_defaultColWidth = width;
    // Resets every column's width, not only the default for new columns.
    m_colWidths.assign(m_colCount, width);
    notifyLayout();
}

void StringGrid::setDefaultRowHeight(int height)
{
    m_defaultRowHeight = height;
    m_rowHeights.assign(m_rowCount, height);
    notifyLayout();
}

int StringGrid::colWidth(int col) const
{
    // An index out of range gives the default width instead of throwing, unlike setColWidth.
    return col >= 0 && col < m_colCount ? m_colWidths[col] : m_defaultColWidth;
}

void StringGrid::setColWidth(int col, int width)
{
    if (col < 0 || col >= m_colCount)
        throw GridIndexError();
    m_colWidths[col] = width;
    notifyLayout();
}

int StringGrid::rowHeight(int row) const
{
    return row >= 0 && row < m_rowCount ? m_rowHeights[row] : m_defaultRowHeight;
}

void StringGrid::setRowHeight(int row, int height)
{
    if (row < 0 || row >= m_rowCount)
        throw GridIndexError();
    m_rowHeights[row] = height;
    notifyLayout();
}

bool StringGrid::trySelect(int col, int row)
{
    // In row-select mode the requested column is ignored.
    if (m_rowSelect)
        col = m_fixedCols;
    // Reselecting the current cell succeeds without an index check or an onSelectCell call.
    if (col == m_col && row == m_row)
        return true;
    checkIndex(col, row);
    // onSelectCell may veto the move by returning false, and the current cell then stays as it
    // was.
    if (onSelectCell && !onSelectCell(col, row))
        return false;
    m_col = col;
    m_row = row;
    if (onCurrentChanged)
        onCurrentChanged();
    return true;
}

void StringGrid::forceCurrent(int col, int row)
{
    if (col == m_col && row == m_row)
        return;
    // The move cannot be refused: a failing selection check is passed on only once the
    // current cell is a real cell again, or the next move would start outside the grid.
    std::exception_ptr failure;
    if (onSelectCell) {
        try {
            onSelectCell(col, row);
        } catch (...) {
            failure = std::current_exception();
        }
    }
    m_col = col;
    m_row = row;
    if (onCurrentChanged)
        onCurrentChanged();
    if (failure)
        std::rethrow_exception(failure);
}

void StringGrid::checkIndex(int col, int row) const
{
    if (col < 0 || row < 0 || col >= m_colCount || row >= m_rowCount)
        throw GridIndexError();
}

void StringGrid::notifyLayout()
{
    // Observers without a callback can detect a change by comparing this counter.
    ++m_layoutGeneration;
    if (onLayoutChanged)
        onLayoutChanged();
}

const GridRow *StringGrid::storedRow(int row) const
{
    return row >= 0 && row < int(m_rows.size()) ? &m_rows[row] : nullptr;
}

std::span<GridRow> StringGrid::rowsStorage(int first, int count)
{
    // The span must cover the whole range, so missing rows are created empty before
    // SortGrid::permuteRows moves them.
    if (first + count > int(m_rows.size()))
        m_rows.resize(first + count);
    return std::span<GridRow>(m_rows).subspan(first, count);
}

GridRow &StringGrid::rowStorage(int row)
{
    if (row >= int(m_rows.size()))
        m_rows.resize(row + 1);
    return m_rows[row];
}

std::int64_t StringGrid::rowTag(int row) const
{
    const GridRow *cells = storedRow(row);
    return cells ? cells->tag() : 0;
}

void StringGrid::setRowTag(int row, std::int64_t tag)
{
    // A tag change bumps the generation but does not call onLayoutChanged.
    ++m_layoutGeneration;
    rowStorage(row).setTag(tag);
}

bool StringGrid::takeRowChanged(int row)
{
    // An unstored row reports no change and is not created.
    return row >= 0 && row < int(m_rows.size()) && m_rows[row].takeChanged();
}

} // namespace velquon
