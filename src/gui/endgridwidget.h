#pragma once

#include <QMap>
#include <QWidget>

class QKeyEvent;
class QMenu;

namespace velquon {

class Sheet;

// The end grid endGrid: 8 × 5 cells of 36 × 28 with one-pixel grid lines. It paints
// the cells the way the sheet says (red scores, running totals, the score being typed,
// marked cells) and forwards clicks, keys, mouse positions and the score popup menu to
// the sheet. Digits type a score into the current cell; Enter, Space or Tab commit it
// like its score button, Backspace edits, Escape cancels, Delete empties the end.
class EndGridWidget : public QWidget
{
    Q_OBJECT

public:
    EndGridWidget(Sheet &sheet, QWidget *parent = nullptr);

    QMenu *popupMenu() const { return m_popup; }
    QRect cellRect(int col, int row) const;
    // The tooltip over a typed text that is no score; empty while it is one.
    QString typedScoreTip() const;
    // Cells whose numbers cannot be right, with the reasons (shown as tooltips).
    void setMarkedCells(const QMap<std::pair<int, int>, QString> &cells);

signals:
    // A score picked from the popup menu.
    void scoreChosen(int value);
    // Delete: the current end is to be emptied.
    void endCleared();
    // A paint step failed (a cell of an opened sheet that is not a whole number).
    void paintFailed(const QString &message);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void buildScoreMenu();
    bool typeKey(const QKeyEvent *event);
    void typedChanged();

    Sheet &m_sheet;
    QMenu *m_popup = nullptr;
    QMap<std::pair<int, int>, QString> m_marked;
};

} // namespace velquon
