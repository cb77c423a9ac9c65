/*
 * Draws the sheet's endGrid StringGrid itself and turns input into calls on the Sheet. Cell
 * geometry comes from the grid's default column width and row height, plus one-pixel lines.
 * Painting asks the sheet for each cell's look and for the typed-score state. Digit and commit
 * keys, clicks, arrows and the context menu change the sheet's typed score, current cell and
 * stored mouse position. Results reach the owner through scoreChosen, endCleared and paintFailed.
 */
#include "endgridwidget.h"

#include "plaintext.h"
#include "sheet/sheet.h"
#include "text/cp932.h"
#include "text/failure.h"
#include "windowtexts.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QToolTip>

namespace velquon {

namespace {
constexpr int kLine = 1; // grid line width
// A score being typed: pale yellow under a dark-blue, underlined value with a caret; red
// while the typed text is no score, so nothing is entered from it unseen.
const QColor kTypingBackground(255, 246, 191);
const QColor kTypingInk(0, 0, 139);
const QColor kNoScoreInk(Qt::red);
const QColor kFocusFrame(0, 90, 200);
} // namespace

// Mouse tracking makes mouseMoveEvent report positions without a button held. StrongFocus lets the
// grid take keys. The opaque-paint flag holds because paintEvent fills the whole rectangle first.
EndGridWidget::EndGridWidget(Sheet &sheet, QWidget *parent)
    : QWidget(parent)
    , m_sheet(sheet)
{
    setObjectName(QStringLiteral("endGrid"));
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    buildScoreMenu();
}

// Six submenus, 0～9 up to 50～59, each with ten actions, plus a top-level 60. For tens = 2, the
// submenu "20～29" holds the values 20 to 29. Every action emits scoreChosen with its own value.
void EndGridWidget::buildScoreMenu()
{
    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("scoreMenu"));
    for (int tens = 0; tens < 6; ++tens) {
        QMenu *range = m_popup->addMenu(QStringLiteral("%1～%2").arg(tens * 10).arg(tens * 10 + 9));
        for (int value = tens * 10; value < tens * 10 + 10; ++value)
            connect(range->addAction(QString::number(value)),
                    &QAction::triggered,
                    this,
                    [this, value] { emit scoreChosen(value); });
    }
    connect(m_popup->addAction(QStringLiteral("60")), &QAction::triggered, this, [this] {
        emit scoreChosen(60);
    });
}

// A cell's origin steps by width plus the one-pixel line. With a default column width of 36,
// column 2 starts at x = 2 × 37 = 74.
QRect EndGridWidget::cellRect(int col, int row) const
{
    const StringGrid &grid = m_sheet.endGrid;
    return QRect(col * (grid.defaultColWidth() + kLine),
                 row * (grid.defaultRowHeight() + kLine),
                 grid.defaultColWidth(),
                 grid.defaultRowHeight());
}

// The Mid fill shows through the gaps as grid lines, and only cells touching the exposed rectangle
// are drawn. A failure from endCellLook is stored and emitted once after painting; when several
// cells fail, the last message wins.
void EndGridWidget::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    const StringGrid &grid = m_sheet.endGrid;
    painter.fillRect(rect(), palette().color(QPalette::Mid));
    QString failure;
    for (int row = 0; row < grid.rowCount(); ++row) {
        for (int col = 0; col < grid.colCount(); ++col) {
            const QRect cell = cellRect(col, row);
            if (!cell.intersects(event->rect()))
                continue;
            const bool fixed = row < grid.fixedRows() || col < grid.fixedCols();
            const bool current = col == grid.col() && row == grid.row();
            QColor background
                    = fixed ? palette().color(QPalette::Button) : palette().color(QPalette::Base);
            QColor ink = palette().color(QPalette::Text);
            if (!fixed && m_marked.contains({col, row}))
                background = texts::kMarkedBackground;
            if (current && !fixed) {
                background = palette().color(QPalette::Highlight);
                ink = palette().color(QPalette::HighlightedText);
            }
            // The current cell with typed text is drawn entirely here and skips the normal look.
            // The caret sits one pixel right of the typed text's advance and runs from top + 3 to
            // top + 14.
            if (current && !fixed && !m_sheet.typedScore().isEmpty()) {
                painter.fillRect(cell, kTypingBackground);
                painter.setPen(m_sheet.typedScoreValid() ? kTypingInk : kNoScoreInk);
                QFont font = painter.font();
                font.setUnderline(true);
                painter.setFont(font);
                const QString typed = QString::fromLatin1(m_sheet.typedScore());
                const int baseline = painter.fontMetrics().ascent();
                painter.drawText(cell.left() + 2, cell.top() + 2 + baseline, typed);
                font.setUnderline(false);
                painter.setFont(font);
                const int caret = cell.left() + 3 + painter.fontMetrics().horizontalAdvance(typed);
                painter.drawLine(caret, cell.top() + 3, caret, cell.top() + 14);
                continue;
            }
            painter.fillRect(cell, background);
            // Cell contents are CP932 bytes and are decoded before drawing.
            const QString text = fromCp932(grid.cell(col, row));
            const QFontMetrics metrics = painter.fontMetrics();
            const int baseline = metrics.ascent();
            painter.setPen(ink);
            painter.drawText(cell.left() + 2, cell.top() + 2 + baseline, text);
            if (fixed)
                continue;
            EndCellLook look;
            try {
                // If the look cannot be had, the cell keeps its plain text and no running total is
                // drawn.
                look = m_sheet.endCellLook(col, row);
            } catch (const Failure &e) {
                failure = e.message();
                continue;
            }
            // Red text is drawn by refilling the background and writing the same text again, over
            // the ink drawn above.
            if (look.textRed) {
                painter.fillRect(cell, background);
                painter.setPen(Qt::red);
                painter.drawText(cell.left() + 2, cell.top() + 2 + baseline, text);
            }
            // The running total sits on a second line, under a 28-pixel rule at top + 15.
            if (look.hasRunningTotal) {
                // The rule is dark in every cell, the current one's included.
                painter.setPen(palette().color(QPalette::Text));
                painter.drawLine(cell.left(), cell.top() + 15, cell.left() + 27, cell.top() + 15);
                painter.setPen(look.runningTotalRed ? QColor(Qt::red) : ink);
                painter.drawText(
                        cell.left() + 2, cell.top() + 16 + baseline, fromCp932(look.runningTotal));
            }
        }
    }
    // The keyboard's place stands out, as the panel's focused field does.
    if (hasFocus()) {
        painter.setPen(QPen(kFocusFrame, 2));
        painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
    if (!failure.isEmpty())
        emit paintFailed(failure);
}

// Repainting adds or removes the focus frame drawn at the end of paintEvent.
void EndGridWidget::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    update();
}

void EndGridWidget::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    update();
}

void EndGridWidget::mouseMoveEvent(QMouseEvent *event)
{
    // The sheet keeps the last pointer position over the grid.
    m_sheet.endGridMousePos = event->position().toPoint();
    QWidget::mouseMoveEvent(event);
}

// The position is stored for any button, but only a left click moves the current cell. The search
// starts past the fixed rows and columns, so they cannot be selected.
void EndGridWidget::mousePressEvent(QMouseEvent *event)
{
    m_sheet.endGridMousePos = event->position().toPoint();
    if (event->button() != Qt::LeftButton)
        return;
    const StringGrid &grid = m_sheet.endGrid;
    for (int row = grid.fixedRows(); row < grid.rowCount(); ++row)
        for (int col = grid.fixedCols(); col < grid.colCount(); ++col)
            if (cellRect(col, row).contains(event->position().toPoint())) {
                m_sheet.endGrid.setCurrentCell(col, row);
                update();
                return;
            }
}

// Identical marks cause no repaint.
void EndGridWidget::setMarkedCells(const QMap<std::pair<int, int>, QString> &cells)
{
    if (cells == m_marked)
        return;
    m_marked = cells;
    update();
}

// Tab is taken here because QWidget::event would otherwise use it to move the focus before
// keyPressEvent runs.
bool EndGridWidget::event(QEvent *event)
{
    // Tab commits a typed score instead of leaving the grid; with nothing typed it moves
    // the focus on as everywhere else.
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
            && !m_sheet.typedScore().isEmpty()) {
            typeKey(key);
            return true;
        }
    }
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const StringGrid &grid = m_sheet.endGrid;
        // An invalid typed score's tip over the current cell comes before any marked cell's
        // reasons.
        if (!m_sheet.typedScoreValid() && cellRect(grid.col(), grid.row()).contains(help->pos())) {
            QToolTip::showText(help->globalPos(), typedScoreTip(), this);
            return true;
        }
        for (auto it = m_marked.cbegin(); it != m_marked.cend(); ++it) {
            if (cellRect(it.key().first, it.key().second).contains(help->pos())) {
                QToolTip::showText(help->globalPos(), plainToolTip(it.value()), this);
                return true;
            }
        }
        // Over an unmarked cell any open tip is hidden, and the event still counts as handled.
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    return QWidget::event(event);
}

// The keys of typed entry; false for a key it does not handle.
bool EndGridWidget::typeKey(const QKeyEvent *event)
{
    // Digits with Ctrl, Alt or Meta are not taken as typing, so shortcuts still work; keypad
    // digits pass. A refused digit beeps, but the cell is still repainted.
    const int key = event->key();
    if (key >= Qt::Key_0 && key <= Qt::Key_9
        && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        if (!m_sheet.typeDigit(key - Qt::Key_0))
            QApplication::beep();
        typedChanged();
        return true;
    }
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // A typed text that is no score enters nothing until it is corrected or cancelled.
        if (const auto value = m_sheet.takeTypedScore())
            emit scoreChosen(*value);
        else if (!m_sheet.typedScore().isEmpty())
            QApplication::beep();
        typedChanged();
        return true;
    case Qt::Key_Backspace:
        m_sheet.eraseTypedDigit();
        typedChanged();
        return true;
    case Qt::Key_Escape:
        // With nothing typed, false sends Escape on through keyPressEvent's default branch to
        // QWidget.
        if (m_sheet.typedScore().isEmpty())
            return false;
        m_sheet.cancelTypedScore();
        typedChanged();
        return true;
    case Qt::Key_Delete:
        // Delete empties the end whatever is being typed.
        emit endCleared();
        update();
        return true;
    default:
        return false;
    }
}

QString EndGridWidget::typedScoreTip() const
{
    if (m_sheet.typedScoreValid())
        return {};
    return texts::kNoScoreTyped.arg(QString::fromLatin1(m_sheet.typedScore()));
}

// The tooltip says at once why the typed text is red, and goes once it is a score again.
void EndGridWidget::typedChanged()
{
    update();
    if (m_sheet.typedScoreValid()) {
        QToolTip::hideText();
        return;
    }
    const QRect cell = cellRect(m_sheet.endGrid.col(), m_sheet.endGrid.row());
    QToolTip::showText(mapToGlobal(cell.bottomLeft()), typedScoreTip(), this, cell);
}

// Arrows are clamped to the non-fixed cells. At column fixedCols, Left stays put; at the last row,
// Down stays put. Any other key goes to QWidget.
void EndGridWidget::keyPressEvent(QKeyEvent *event)
{
    if (typeKey(event))
        return;
    StringGrid &grid = m_sheet.endGrid;
    int col = grid.col();
    int row = grid.row();
    switch (event->key()) {
    case Qt::Key_Left:
        col = std::max(grid.fixedCols(), col - 1);
        break;
    case Qt::Key_Right:
        col = std::min(grid.colCount() - 1, col + 1);
        break;
    case Qt::Key_Up:
        row = std::max(grid.fixedRows(), row - 1);
        break;
    case Qt::Key_Down:
        row = std::min(grid.rowCount() - 1, row + 1);
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    grid.setCurrentCell(col, row);
    update();
}

// The sheet gets the position and is told the menu opened before the non-blocking popup appears.
void EndGridWidget::contextMenuEvent(QContextMenuEvent *event)
{
    m_sheet.endGridMousePos = event->pos();
    m_sheet.scoreMenuOpened();
    update();
    m_popup->popup(event->globalPos());
}

} // namespace velquon
