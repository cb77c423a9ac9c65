#pragma once

#include <QWidget>

class QMenu;

namespace velquon {

class Sheet;

// The end grid endGrid: 8 × 5 cells of 36 × 28 with one-pixel grid lines. It paints
// the cells the way the sheet says (red scores, running totals) and forwards clicks,
// arrow keys, mouse positions and the score popup menu to the sheet.
class EndGridWidget : public QWidget
{
    Q_OBJECT

public:
    EndGridWidget(Sheet &sheet, QWidget *parent = nullptr);

    QMenu *popupMenu() const { return m_popup; }
    QRect cellRect(int col, int row) const;

signals:
    // A score picked from the popup menu.
    void scoreChosen(int value);
    // A paint step failed (a cell of an opened sheet that is not a whole number).
    void paintFailed(const QString &message);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void buildScoreMenu();

    Sheet &m_sheet;
    QMenu *m_popup = nullptr;
};

} // namespace velquon
