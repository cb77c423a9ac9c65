#pragma once

#include "results/shootoff.h"

#include <QDialog>

class QListWidget;
class QSpinBox;

namespace velquon {

// "順位決定戦の結果": the archers of one tie, put in the order of their shoot-off by drag, by
// the buttons or by typing a place for the selected archer. Made for each use.
class ShootOffDialog : public QDialog
{
    Q_OBJECT

public:
    // archers: the tied archers in their present order; rank: the rank they share.
    ShootOffDialog(const ShootOff &archers, int rank, QWidget *parent = nullptr);

    // The order shown, winner first.
    ShootOff order() const;

private:
    void moveSelected(int place);

    ShootOff m_archers;
    QListWidget *m_list = nullptr;
    QSpinBox *m_place = nullptr;
};

} // namespace velquon
