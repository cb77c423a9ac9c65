#pragma once

#include <QObject>

#include <functional>

class QTableView;

namespace velquon {

class SortGrid;

// Forwards a mouse release over a grid view's header to the grid's header-click sort,
// which sorts only while the grid's clickSorting is on. Failures go to `report`.
class HeaderClickSort : public QObject
{
    Q_OBJECT

public:
    HeaderClickSort(QTableView *view,
                    SortGrid &grid,
                    std::function<void(const std::function<void()> &)> run);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QTableView *m_view;
    SortGrid &m_grid;
    std::function<void(const std::function<void()> &)> m_run;
};

} // namespace velquon
