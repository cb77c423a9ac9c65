/*
 * Marks shared ranks in the score table after one of the two score orders runs, and lets the
 * operator enter a shoot-off from the table's popup menu. The constructor wires the score-order
 * actions to ranked, which rebuilds m_marks with one mark per row. The other reorder and replace
 * actions call clear. The grid model asks markText for each row, and markOf drops a mark whose row
 * now holds another archer. After a shoot-off is recorded, enterShootOff triggers the same score
 * action again, so ranked rebuilds the marks with the new result. setStatus only overwrites status
 * text that it set itself.
 */
#include "rankties.h"

#include "commandrunner.h"
#include "gridmodel.h"
#include "mainwindow.h"
#include "shootoffdialog.h"

#include "results/tiemarks.h"
#include "sheet/sheet.h"

#include <QAction>
#include <QMenu>
#include <QStatusBar>
#include <QTableView>

namespace velquon {

namespace {

const QString kShootOffItem = QStringLiteral("順位決定戦の結果…");
const QString kRuleStatus = QStringLiteral("順位の規則：%1");

// The score orders whose ranks are marked, and the other commands that reorder or replace
// the table, after which the marks are gone.
constexpr std::pair<const char *, RankingOrder> kScoreRankings[]
        = {{"actionRankByScore", RankingOrder::Score},
           {"actionRankByScoreWithRanks", RankingOrder::ScoreWithRanks}};
const char *const kOtherOrders[] = {"actionRankByAffiliation",
                                    "actionRankByBib",
                                    "actionRankByName",
                                    "actionRankByDistanceA",
                                    "actionRankByDistanceB",
                                    "actionRankByDistanceC",
                                    "actionRankByDistanceD",
                                    "actionNewSheet",
                                    "actionOpenSheet"};

} // namespace

RankTies::RankTies(MainWindow &window, Sheet &sheet, QTableView *table, GridModel *tableModel)
    : QObject(&window)
    , m_window(window)
    , m_sheet(sheet)
    , m_tableModel(tableModel)
{
    // The model reads the marks through this callback when it draws a row, so the marks are never
    // copied into the model's cells.
    tableModel->setRowTies([this](int row) { return markText(row); });
    for (const auto &[name, order] : kScoreRankings) {
        // Each action captures its own order, so ranked records which action to trigger again
        // after a shoot-off.
        connect(window.action(name), &QAction::triggered, this, [this, order] { ranked(order); });
    }
    for (const char *name : kOtherOrders)
        connect(window.action(name), &QAction::triggered, this, &RankTies::clear);

    m_shootOff = new QAction(kShootOffItem, &window);
    m_shootOff->setObjectName(QStringLiteral("actionShootOff"));
    m_shootOff->setEnabled(false);
    connect(m_shootOff, &QAction::triggered, this, [this] {
        runCommand(m_window.dialogs(), [this] { enterShootOff(); });
    });
    table->setContextMenuPolicy(Qt::CustomContextMenu);
    // The shoot-off item is enabled only when the current row has a valid mark and at least two
    // archers share its rank, because a lone archer has nothing to decide.
    connect(table, &QWidget::customContextMenuRequested, this, [this, table](const QPoint &at) {
        QMenu menu(table);
        menu.setObjectName(QStringLiteral("scoreTableMenu"));
        const int row = m_sheet.scoreTable.row();
        int rank = 0;
        m_shootOff->setEnabled(
                markOf(row)
                && tiedArchers(m_sheet.scoreTable, m_sheet.settings.TieBreak, row, &rank)
                                   .order.size()
                           >= 2);
        menu.addAction(m_shootOff);
        menu.exec(table->viewport()->mapToGlobal(at));
    });
}

void RankTies::ranked(RankingOrder order)
{
    m_ranking = order;
    const SortGrid &table = m_sheet.scoreTable;
    const ProgramSettings &settings = m_sheet.settings;
    const std::vector<int> places = tieMarkPlaces(settings.TieMarkPlaces);
    m_marks.clear();
    const std::vector<SharedRank> ranks = sharedRanks(table, settings.TieBreak, m_sheet.shootOffs);
    // Rows are 1-based and ranks is 0-based. With three ranks, rows 1 to 3 take ranks[0] to
    // ranks[2], and each mark also records the archer then in that row.
    for (int row = 1; row <= int(ranks.size()); ++row)
        m_marks.push_back(
                {shootOffArcher(table, row), ranks[row - 1], isTieMarked(ranks[row - 1], places)});
    m_tableModel->refreshRowNotes();
    m_shootOff->setEnabled(true);
    // A rule is named only when it differs from HitsTensXs. Under HitsTensXs the status set by
    // this object is emptied.
    setStatus(settings.TieBreak == TieBreakRule::HitsTensXs
                      ? QString()
                      : kRuleStatus.arg(tieBreakCaption(settings.TieBreak)));
}

void RankTies::clear()
{
    m_ranking.reset();
    m_marks.clear();
    m_tableModel->refreshRowNotes();
    m_shootOff->setEnabled(false);
    setStatus({});
}

const RankTies::Mark *RankTies::markOf(int row) const
{
    if (row < 1 || row > int(m_marks.size()))
        return nullptr;
    const Mark &mark = m_marks[row - 1];
    // A row that holds a different archer than when it was ranked, for example after an edit, gets
    // no mark instead of another archer's rank.
    if (mark.archer != shootOffArcher(m_sheet.scoreTable, row))
        return nullptr;
    return &mark;
}

QString RankTies::markText(int row) const
{
    const Mark *mark = markOf(row);
    return mark && mark->shown ? tieMarkText(mark->rank) : QString();
}

void RankTies::enterShootOff()
{
    const int row = m_sheet.scoreTable.row();
    // Without a current ranking there is no score action to run again, so no shoot-off is taken.
    if (!markOf(row) || !m_ranking)
        return;
    int rank = 0;
    const ShootOff tied = tiedArchers(m_sheet.scoreTable, m_sheet.settings.TieBreak, row, &rank);
    if (tied.order.size() < 2)
        return;
    ShootOffDialog dialog(tied, rank, &m_window);
    if (dialog.exec() != QDialog::Accepted)
        return;
    recordShootOff(m_sheet.shootOffs, dialog.order());
    // The shoot-off is the ranking's last key: the order the marks came from runs again.
    for (const auto &[name, order] : kScoreRankings) {
        // Triggering the action goes through ranked, which rebuilds m_marks, the notes and the
        // status.
        if (order == *m_ranking)
            m_window.action(name)->trigger();
    }
}

void RankTies::setStatus(const QString &text)
{
    // The status line may be saying something else (another Velquon running): leave that.
    if (text == m_status)
        return;
    const QString shown = m_window.statusBar()->currentMessage();
    // When the status line shows text that this object did not put there, the new text is dropped.
    // m_status keeps its old value, so a later call compares against that old value.
    if (shown != m_status && !shown.isEmpty())
        return;
    m_status = text;
    m_window.showStatus(text);
}

} // namespace velquon
