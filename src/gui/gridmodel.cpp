#include "gridmodel.h"

#include "text/cp932.h"

#include <QTimer>

namespace velquon {

GridModel::GridModel(StringGrid &grid, QObject *parent)
    : QAbstractTableModel(parent)
    , m_grid(grid)
    , m_fixedRows(grid.fixedRows())
    , m_fixedCols(grid.fixedCols())
    , m_rows(grid.rowCount() - grid.fixedRows())
    , m_cols(grid.colCount() - grid.fixedCols())
{}

int GridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int GridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_cols;
}

QVariant GridModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    return fromCp932(m_grid.cell(gridCol(index.column()), gridRow(index.row())));
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return m_fixedRows > 0 ? fromCp932(m_grid.cell(gridCol(section), 0)) : QVariant();
    return m_fixedCols > 0 ? fromCp932(m_grid.cell(0, gridRow(section))) : QVariant(section + 1);
}

void GridModel::cellWritten(int col, int row)
{
    if (m_top < 0) {
        m_top = m_bottom = row;
        m_left = m_right = col;
    } else {
        m_top = std::min(m_top, row);
        m_bottom = std::max(m_bottom, row);
        m_left = std::min(m_left, col);
        m_right = std::max(m_right, col);
    }
    scheduleFlush();
}

void GridModel::layoutChanged()
{
    m_layoutDirty = true;
    scheduleFlush();
}

void GridModel::scheduleFlush()
{
    if (m_flushQueued)
        return;
    m_flushQueued = true;
    QTimer::singleShot(0, this, &GridModel::flush);
}

void GridModel::flush()
{
    m_flushQueued = false;
    const bool shapeChanged = m_fixedRows != m_grid.fixedRows() || m_fixedCols != m_grid.fixedCols()
                              || m_rows != m_grid.rowCount() - m_grid.fixedRows()
                              || m_cols != m_grid.colCount() - m_grid.fixedCols();
    if (m_layoutDirty || shapeChanged) {
        beginResetModel();
        m_fixedRows = m_grid.fixedRows();
        m_fixedCols = m_grid.fixedCols();
        m_rows = m_grid.rowCount() - m_fixedRows;
        m_cols = m_grid.colCount() - m_fixedCols;
        endResetModel();
    } else if (m_top >= 0) {
        if (m_top < m_fixedRows || m_left < m_fixedCols) {
            emit headerDataChanged(Qt::Horizontal, 0, std::max(0, m_cols - 1));
            emit headerDataChanged(Qt::Vertical, 0, std::max(0, m_rows - 1));
        }
        const int top = std::max(0, modelRow(m_top));
        const int bottom = std::min(m_rows - 1, modelRow(m_bottom));
        const int left = std::max(0, m_left - m_fixedCols);
        const int right = std::min(m_cols - 1, m_right - m_fixedCols);
        if (top <= bottom && left <= right)
            emit dataChanged(index(top, left), index(bottom, right), {Qt::DisplayRole});
    }
    m_layoutDirty = false;
    m_top = m_bottom = m_left = m_right = -1;
    emit refreshed();
}

} // namespace velquon
