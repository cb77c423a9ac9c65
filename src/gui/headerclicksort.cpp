/*
 * Turns a mouse release over a table view's horizontal header into the grid's header mouse-up
 * call, run through the command runner it is given. The constructor installs the object as event
 * filter on the header's viewport and points the grid's busy hooks at the application's wait
 * cursor. A press only moves the keyboard focus to the view, while a release is mapped to a grid
 * column and a button. No event is swallowed: each one continues to the header.
 */
#include "headerclicksort.h"

#include "grid/sortgrid.h"

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QTableView>

namespace velquon {

HeaderClickSort::HeaderClickSort(QTableView *view,
                                 SortGrid &grid,
                                 std::function<void(const std::function<void()> &)> run)
    : QObject(view)
    , m_view(view)
    , m_grid(grid)
    , m_run(std::move(run))
{
    // Mouse events of a header arrive at its viewport, not at the header widget, so the filter has
    // to sit there to see them.
    m_view->horizontalHeader()->viewport()->installEventFilter(this);
    // setOverrideCursor stacks cursors, so every busy begin needs its matching end or the wait
    // cursor stays on.
    m_grid.onBusyBegin = [] { QApplication::setOverrideCursor(Qt::WaitCursor); };
    m_grid.onBusyEnd = [] { QApplication::restoreOverrideCursor(); };
}

bool HeaderClickSort::eventFilter(QObject *watched, QEvent *event)
{
    // Like a grid cell, the header takes the focus for its grid on a press.
    if (event->type() == QEvent::MouseButtonPress)
        m_view->setFocus(Qt::MouseFocusReason);
    if (event->type() != QEvent::MouseButtonRelease)
        return QObject::eventFilter(watched, event);
    auto *mouse = static_cast<QMouseEvent *>(event);
    // logicalIndexAt gives -1 for a point past the last section, and such a release is passed on
    // untouched.
    const int section = m_view->horizontalHeader()->logicalIndexAt(mouse->position().toPoint());
    if (section < 0)
        return false;
    const Qt::MouseButton button = mouse->button();
    // Another button still held, or a modifier, means this is no plain header click.
    const bool othersHeld
            = (mouse->buttons() & ~button) != Qt::NoButton || mouse->modifiers() != Qt::NoModifier;
    // Any button other than right or middle is reported as the left one.
    const MouseButton which = button == Qt::RightButton    ? MouseButton::Right
                              : button == Qt::MiddleButton ? MouseButton::Middle
                                                           : MouseButton::Left;
    // Sections count from the first column after the fixed ones: with one fixed column, section 0
    // is grid column 1.
    const int col = section + m_grid.fixedCols();
    const bool focused = m_view->hasFocus();
    // The lambda captures locals by reference, so m_run has to call it before it returns.
    m_run([&] { m_grid.headerMouseUp(col, 0, which, othersHeld, focused); });
    return false;
}

} // namespace velquon
