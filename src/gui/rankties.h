#pragma once

#include "results/rankings.h"

#include <QObject>

#include <optional>
#include <vector>

class QAction;
class QTableView;

namespace velquon {

class GridModel;
class MainWindow;
class Sheet;

// Ties after a score order: rows that share a rank get a soft background and the tooltip
// 「同順位 3 名（2 位）」 (only ties across the places the settings name, when they name
// some), the status line names a rule other than the club's, and the table's popup menu
// records the shoot-off of the current archer's tie and ranks again.
class RankTies : public QObject
{
    Q_OBJECT

public:
    // Made once the window's commands are connected, so a ranking has run when the marks
    // are taken.
    RankTies(MainWindow &window, Sheet &sheet, QTableView *table, GridModel *tableModel);

    // The mark of a score table row, empty when it has none.
    QString markText(int row) const;

private:
    struct Mark
    {
        ShootOffArcher archer; // whose rank it is, so a row that moved since shows none
        SharedRank rank;
        bool shown = false;
    };

    void ranked(RankingOrder order);
    void clear();
    void enterShootOff();
    const Mark *markOf(int row) const;
    void setStatus(const QString &text);

    MainWindow &m_window;
    Sheet &m_sheet;
    GridModel *m_tableModel;
    QAction *m_shootOff = nullptr;
    std::vector<Mark> m_marks;
    std::optional<RankingOrder> m_ranking; // the score order the marks come from
    QString m_status;
};

} // namespace velquon
