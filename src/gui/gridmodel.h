#pragma once

#include "grid/stringgrid.h"

#include <QAbstractTableModel>
#include <QHash>

#include <functional>

class QTableView;

namespace velquon {

// Shows a core grid in a QTableView: the fixed row becomes the horizontal header and a
// fixed column the vertical header. Writes are collected and reported once per event
// loop pass, so a command that rewrites thousands of cells repaints the view once.
class GridModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit GridModel(StringGrid &grid, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    int gridRow(int modelRow) const { return modelRow + m_fixedRows; }
    int modelRow(int gridRow) const { return gridRow - m_fixedRows; }
    int gridCol(int modelCol) const { return modelCol + m_fixedCols; }

    // Marks rows: the note of a grid row (empty for none) becomes its whole row's soft
    // background and tooltip. Notes are asked once per row until a cell of it is written.
    void setRowNotes(std::function<QString(int gridRow)> notes);
    // The notes depend on something besides the cells (a setting): ask them all again.
    void refreshRowNotes();
    // A second mark for rows, below the notes: the text of a grid row (empty for none) is
    // added to its tooltip and, where it has no note, gives it the tie background. Asked
    // for every paint, so it must be cheap; refreshRowNotes shows a change.
    void setRowTies(std::function<QString(int gridRow)> ties);

    // Called by the grid's notifications (the owner forwards them).
    void cellWritten(int col, int row);
    void layoutChanged();
    // Reports what was collected since the last flush; runs queued on its own.
    void flush();

signals:
    void refreshed();

private:
    void scheduleFlush();

    StringGrid &m_grid;
    int m_fixedRows;
    int m_fixedCols;
    int m_rows;
    int m_cols;
    bool m_flushQueued = false;
    bool m_layoutDirty = false;
    int m_top = -1, m_bottom = -1, m_left = -1, m_right = -1;
    std::function<QString(int)> m_rowNotes;
    std::function<QString(int)> m_rowTies;
    mutable QHash<int, QString> m_noteCache;
};

// Gives the view's columns the grid's widths (the fixed column is the view's header).
void applyColumnWidths(QTableView *view, const StringGrid &grid);

} // namespace velquon
