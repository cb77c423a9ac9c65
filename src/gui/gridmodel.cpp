/*
 * Presents a StringGrid to Qt views, with the grid's fixed rows and columns as header texts and
 * only the rest as cells. The model keeps the shape it last announced; cellWritten widens a
 * pending rectangle and layoutChanged sets a flag, and flush, queued once per event-loop turn,
 * either resets the model when the layout or shape changed or emits a single dataChanged for the
 * collected area. Optional note and tie callbacks colour rows and give them tooltips; notes are
 * cached per grid row and dropped when that row is written.
 */
#include "gridmodel.h"

#include "plaintext.h"
#include "text/cp932.h"
#include "windowtexts.h"

#include <QColor>
#include <QTableView>
#include <QTimer>

namespace velquon {

// The shape is cached so flush can tell whether the grid's shape has moved since it was last
// announced.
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

void GridModel::setRowNotes(std::function<QString(int)> notes)
{
    // A reset, since adding or removing notes changes the background and tooltip of every cell.
    beginResetModel();
    m_rowNotes = std::move(notes);
    m_noteCache.clear();
    endResetModel();
}

void GridModel::setRowTies(std::function<QString(int)> ties)
{
    // Ties are not cached, so a refresh only has to tell the views to ask again.
    m_rowTies = std::move(ties);
    refreshRowNotes();
}

void GridModel::refreshRowNotes()
{
    m_noteCache.clear();
    if (m_rows > 0 && m_cols > 0)
        emit dataChanged(
                index(0, 0), index(m_rows - 1, m_cols - 1), {Qt::BackgroundRole, Qt::ToolTipRole});
}

QVariant GridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole)
        return fromCp932(m_grid.cell(gridCol(index.column()), gridRow(index.row())));
    if ((role != Qt::BackgroundRole && role != Qt::ToolTipRole) || (!m_rowNotes && !m_rowTies))
        return {};
    const int row = gridRow(index.row());
    QString note;
    if (m_rowNotes) {
        // Keyed by grid row, not model row, because cellWritten gets grid rows and drops entries
        // by them.
        auto cached = m_noteCache.constFind(row);
        if (cached == m_noteCache.cend())
            cached = m_noteCache.insert(row, m_rowNotes(row));
        note = *cached;
    }
    const QString tie = m_rowTies ? m_rowTies(row) : QString();
    if (role == Qt::ToolTipRole) {
        QStringList tips;
        for (const QString &text : {note, tie}) {
            if (!text.isEmpty())
                tips << text;
        }
        // Note and tie become one tooltip, each on its own line, and either is left out when
        // empty.
        return tips.isEmpty() ? QVariant() : QVariant(plainToolTip(tips.join(QLatin1Char('\n'))));
    }
    // A note's colour wins over a tie's when a row has both.
    if (!note.isEmpty())
        return texts::kMarkedBackground;
    return tie.isEmpty() ? QVariant() : QVariant(texts::kTieBackground);
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return m_fixedRows > 0 ? fromCp932(m_grid.cell(gridCol(section), 0)) : QVariant();
    // Without fixed columns the rows are numbered from 1.
    return m_fixedCols > 0 ? fromCp932(m_grid.cell(0, gridRow(section))) : QVariant(section + 1);
}

void GridModel::cellWritten(int col, int row)
{
    m_noteCache.remove(row);
    // m_top below 0 means no write is pending. Writes at (col 3, row 5) then (col 1, row 8) leave
    // rows 5 to 8 and columns 1 to 3.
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
    m_noteCache.clear();
    m_layoutDirty = true;
    scheduleFlush();
}

void GridModel::scheduleFlush()
{
    if (m_flushQueued)
        return;
    m_flushQueued = true;
    // A zero-delay timer runs flush once after the current event is handled, however many writes
    // came before it.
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
        m_noteCache.clear();
        m_fixedRows = m_grid.fixedRows();
        m_fixedCols = m_grid.fixedCols();
        m_rows = m_grid.rowCount() - m_fixedRows;
        m_cols = m_grid.colCount() - m_fixedCols;
        endResetModel();
    } else if (m_top >= 0) {
        // A write inside the fixed rows or columns changes header texts, which are announced
        // separately.
        if (m_top < m_fixedRows || m_left < m_fixedCols) {
            emit headerDataChanged(Qt::Horizontal, 0, std::max(0, m_cols - 1));
            emit headerDataChanged(Qt::Vertical, 0, std::max(0, m_rows - 1));
        }
        // The rectangle is in grid coordinates; after conversion it is clamped so rows that fall
        // in the fixed area or beyond the model are dropped.
        const int top = std::max(0, modelRow(m_top));
        const int bottom = std::min(m_rows - 1, modelRow(m_bottom));
        // A written cell can change its whole row's mark.
        const bool marks = m_rowNotes || m_rowTies;
        // With notes or ties, the whole width of each written row is refreshed, because one cell
        // can change the row's colour.
        const int left = marks ? 0 : std::max(0, m_left - m_fixedCols);
        const int right = marks ? m_cols - 1 : std::min(m_cols - 1, m_right - m_fixedCols);
        if (top <= bottom && left <= right)
            emit dataChanged(index(top, left),
                             index(bottom, right),
                             {Qt::DisplayRole, Qt::BackgroundRole, Qt::ToolTipRole});
    }
    m_layoutDirty = false;
    // Clears the pending rectangle so the next write starts a new one.
    m_top = m_bottom = m_left = m_right = -1;
    emit refreshed();
}

// View columns start after the grid's fixed columns, so grid column col is view column col minus
// fixed; only widths that differ are set.
void applyColumnWidths(QTableView *view, const StringGrid &grid)
{
    const int fixed = grid.fixedCols();
    for (int col = fixed; col < grid.colCount(); ++col)
        if (view->columnWidth(col - fixed) != grid.colWidth(col))
            view->setColumnWidth(col - fixed, grid.colWidth(col));
}

} // namespace velquon
