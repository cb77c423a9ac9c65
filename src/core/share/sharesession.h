#pragma once

#include "share/sharechange.h"

#include <QByteArray>
#include <QString>

#include <deque>
#include <functional>
#include <unordered_map>
#include <vector>

namespace velquon {

class Sheet;

// A change of this station the database refused because another station had changed the
// cell in between: the operator keeps one of the two values.
struct PendingConflict
{
    ShareChange mine;  // what this station sent
    QByteArray theirs; // what the database holds now
};

// One station's side of a shared tournament, without the network: it follows the sheet's
// score table (each archer row tagged with its id), turns what the operator changed into
// changes, queues them until the database has answered, and applies the other stations'
// changes to the table. The station that talks to the database drives it:
//   collect() after every input, nextBatch() -> the database -> acknowledge(), then the
//   changes after lastSeq() -> receive().
// A change another station made to a cell this station still has a change queued for is not
// shown: this station's change then meets the database's conflict rule, and the operator
// decides (conflicts(), resolve()).
class ShareSession
{
public:
    ShareSession(Sheet &sheet, const QString &station);

    const QString &station() const { return m_station; }
    std::int64_t lastSeq() const { return m_lastSeq; }

    // Shares the sheet as it is: each archer row gets a new id. The tournament to upload.
    SharedSheet share();
    // Shows a tournament from the database: the table becomes its archers, the labels its
    // labels (through onLabelsChanged), the current row the first archer.
    void adopt(const SharedSheet &shared);

    // Queues what the operator changed since the last call; how many changes were added.
    // Rows without an id (inserted here) become Insert changes, rows gone Delete changes.
    // A table that holds none of the shared archers any more (another sheet was opened, New)
    // queues nothing and makes replaced() true: sharing must end.
    int collect();
    bool replaced() const { return m_replaced; }
    // The queued changes not yet sent, at most `max`; they are in flight until acknowledge.
    std::vector<ShareChange> nextBatch(int max);
    bool inFlight() const { return m_inFlight > 0; }
    // The database's outcomes for the batch in flight, in order.
    void acknowledge(const std::vector<ShareOutcome> &outcomes);
    // The batch in flight could not be written (offline): it stays queued, first.
    void sendFailed() { m_inFlight = 0; }
    // Other stations' changes in the database's order (this station's own are skipped),
    // after collecting what the operator changed meanwhile. True when the current archer's
    // row was changed: the window shows it again.
    bool receive(const std::vector<ShareChange> &changes);

    // Changes not yet written, conflicts waiting for the operator included.
    int unsent() const { return int(m_queue.size() + m_conflicts.size()); }
    const std::vector<PendingConflict> &conflicts() const { return m_conflicts; }
    // The operator's answer to conflict i: keep this station's value (sent again over the
    // database's) or take the other one (shown, and the own value dropped). Both stay in the
    // database's history either way.
    void resolve(int i, bool keepMine);

    // The queue as bytes (JSON), for the recovery folder: a station that did not end sends it
    // after the next connect; and the queue read back, its changes shown on the table that
    // adopt() filled and queued again. Failure for bytes that are not a queue.
    QByteArray queueContent() const;
    void restoreQueue(const QByteArray &content);

    // The labels changed by another station: the window rebuilds the headers and menus.
    std::function<void()> onLabelsChanged;

private:
    struct CellKey
    {
        ArcherId archer;
        int col;
        bool operator==(const CellKey &) const = default;
    };
    struct CellKeyHash
    {
        size_t operator()(const CellKey &k) const
        {
            return std::hash<ArcherId>()(k.archer) * 31 + size_t(k.col);
        }
    };

    int rowOf(ArcherId id);
    bool holdsSharedArchers() const;
    QList<QByteArray> rowCells(int row) const;
    void queue(ShareChange change);
    void dropPending(const ShareChange &change);
    void diffRow(int row, ArcherId id);
    void collectLabels();
    bool applyCell(const ShareChange &change);
    bool applyInsert(const ShareChange &change);
    bool applyDelete(const ShareChange &change);
    void setArcherCount(int archers);
    void setCellShown(ArcherId archer, int col, const QByteArray &value);

    Sheet &m_sheet;
    QString m_station;
    std::int64_t m_lastSeq = 0;
    // What the database holds once this station's queue is written: per archer its cells,
    // and the labels.
    std::unordered_map<ArcherId, QList<QByteArray>> m_base;
    DistanceLabels m_baseLabels;
    std::unordered_map<ArcherId, int> m_rows; // where each archer was last found
    std::deque<ShareChange> m_queue;
    int m_inFlight = 0;
    bool m_replaced = false;
    std::uint64_t m_scannedLayout = ~std::uint64_t(0); // the table's layout last scanned whole
    std::vector<PendingConflict> m_conflicts;
    // Cells with a change of this station queued or in conflict, and the latest value another
    // station wrote there meanwhile.
    std::unordered_map<CellKey, int, CellKeyHash> m_pending;
    std::unordered_map<CellKey, QByteArray, CellKeyHash> m_theirs;
};

} // namespace velquon
