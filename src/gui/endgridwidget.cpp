#include "endgridwidget.h"

#include "sheet/sheet.h"
#include "text/cp932.h"
#include "text/failure.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>

namespace velquon {

namespace {
constexpr int kLine = 1; // grid line width
}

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

QRect EndGridWidget::cellRect(int col, int row) const
{
    const StringGrid &grid = m_sheet.endGrid;
    return QRect(col * (grid.defaultColWidth() + kLine),
                 row * (grid.defaultRowHeight() + kLine),
                 grid.defaultColWidth(),
                 grid.defaultRowHeight());
}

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
            if (current && !fixed) {
                background = palette().color(QPalette::Highlight);
                ink = palette().color(QPalette::HighlightedText);
            }
            painter.fillRect(cell, background);
            const QString text = fromCp932(grid.cell(col, row));
            const QFontMetrics metrics = painter.fontMetrics();
            const int baseline = metrics.ascent();
            painter.setPen(ink);
            painter.drawText(cell.left() + 2, cell.top() + 2 + baseline, text);
            if (fixed)
                continue;
            EndCellLook look;
            try {
                look = m_sheet.endCellLook(col, row);
            } catch (const Failure &e) {
                failure = e.message();
                continue;
            }
            if (look.textRed) {
                painter.fillRect(cell, background);
                painter.setPen(Qt::red);
                painter.drawText(cell.left() + 2, cell.top() + 2 + baseline, text);
            }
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
    if (!failure.isEmpty())
        emit paintFailed(failure);
}

void EndGridWidget::mouseMoveEvent(QMouseEvent *event)
{
    m_sheet.endGridMousePos = event->position().toPoint();
    QWidget::mouseMoveEvent(event);
}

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

void EndGridWidget::keyPressEvent(QKeyEvent *event)
{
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

void EndGridWidget::contextMenuEvent(QContextMenuEvent *event)
{
    m_sheet.endGridMousePos = event->pos();
    m_sheet.scoreMenuOpened();
    update();
    m_popup->popup(event->globalPos());
}

} // namespace velquon
