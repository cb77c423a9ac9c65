/*
 * Keeps one station's copy of a shared tournament in step with the sheet's score table. m_base
 * holds what the database should hold once this station's queue is written; collect compares the
 * table's rows against it and queues Cell, Insert and Delete changes, and m_pending counts the
 * queued changes per cell. nextBatch and acknowledge take changes off the queue in order and turn
 * refused ones into PendingConflict entries, which resolve settles. receive applies other
 * stations' changes, keeping back values for pending cells in m_theirs, and queueContent and
 * restoreQueue turn the queue into JSON and back.
 */
#include "sharesession.h"

#include "files/sheetcommands.h"
#include "sheet/sheet.h"
#include "text/failure.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <unordered_set>

namespace velquon {

ShareSession::ShareSession(Sheet &sheet, const QString &station)
    : m_sheet(sheet)
    , m_station(station)
{}

// Copies every column of the row in column order; Insert cells and m_base entries use this same
// shape.
QList<QByteArray> ShareSession::rowCells(int row) const
{
    QList<QByteArray> cells;
    cells.reserve(TableCol::Count);
    for (int c = 0; c < TableCol::Count; ++c)
        cells.append(m_sheet.scoreTable.cell(c, row));
    return cells;
}

// A cached position is used only while it is still inside the table and that row still carries the
// id. Otherwise the whole map is rebuilt in one pass, so a run of lookups after a sort costs one
// scan. Returns -1 when no row carries the id.
int ShareSession::rowOf(ArcherId id)
{
    const SortGrid &table = m_sheet.scoreTable;
    const auto found = m_rows.find(id);
    if (found != m_rows.end() && found->second < table.rowCount()
        && table.rowTag(found->second) == id)
        return found->second;
    // Rows were sorted, inserted or deleted since: find them all again.
    m_rows.clear();
    for (int r = table.fixedRows(); r < table.rowCount(); ++r)
        m_rows[table.rowTag(r)] = r;
    const auto again = m_rows.find(id);
    return again == m_rows.end() ? -1 : again->second;
}

// Every data row gets a fresh id, replacing any earlier tag, and its cells become the base. With
// the written flag also taken, the first collect after sharing finds nothing to send. Index i of
// ids and of rows is the same archer.
SharedSheet ShareSession::share()
{
    SortGrid &table = m_sheet.scoreTable;
    SharedSheet shared;
    m_base.clear();
    for (int r = table.fixedRows(); r < table.rowCount(); ++r) {
        const ArcherId id = newArcherId();
        table.setRowTag(r, id);
        table.takeRowChanged(r);
        shared.ids.push_back(id);
        shared.rows.push_back(rowCells(r));
        m_base[id] = shared.rows.back();
    }
    shared.labels = m_sheet.settings.DistanceLabel;
    m_baseLabels = shared.labels;
    return shared;
}

// shared.ids must have at least as many entries as shared.rows, since it is read at each row
// index. The text and tag of every old data row are wiped before the resize, so a row that a later
// raise of the count shows again holds nothing of the old sheet.
void ShareSession::adopt(const SharedSheet &shared)
{
    SortGrid &table = m_sheet.scoreTable;
    m_base.clear();
    m_rows.clear();
    for (int r = table.fixedRows(); r < table.rowCount(); ++r) {
        table.clearRowTexts(r);
        table.setRowTag(r, 0);
    }
    // At least one archer row is kept, so an empty tournament leaves one untagged row.
    setArcherCount(std::max<int>(1, int(shared.rows.size())));
    for (int i = 0; i < int(shared.rows.size()); ++i) {
        const int row = table.fixedRows() + i;
        table.setRowTexts(row, shared.rows[i]);
        table.setRowTag(row, shared.ids[i]);
        m_base[shared.ids[i]] = shared.rows[i];
    }
    m_baseLabels = shared.labels;
    m_sheet.setDistanceLabels(shared.labels);
    // Changes up to the snapshot's seq are already in it, so receive will skip them.
    m_lastSeq = shared.seq;
    // An empty tournament still shows one archer row; it is shared at the next collect.
    showLoadedSheet(m_sheet, table.fixedRows());
    // The written flags are taken after loading, so collect treats only later input as edits.
    for (int r = table.fixedRows(); r < table.rowCount(); ++r)
        table.takeRowChanged(r);
    if (onLabelsChanged)
        onLabelsChanged();
}

void ShareSession::setArcherCount(int archers)
{
    // The count field drives the table's row count; a row count set on the table alone
    // would be set back by the field at the next change.
    m_sheet.archerCountField.setValue(archers);
    // The table has one row more than there are archers, for the header row.
    if (m_sheet.scoreTable.rowCount() != archers + 1)
        m_sheet.scoreTable.setRowCount(archers + 1);
}

// For a Cell change the count of that archer and column goes up by one. Two edits of a cell before
// sending give a count of 2, and the cell stays pending until both are settled.
void ShareSession::queue(ShareChange change)
{
    change.station = m_station;
    if (change.kind == ShareChange::Kind::Cell)
        ++m_pending[{change.archer, change.col}];
    m_queue.push_back(std::move(change));
}

// Insert and Delete changes are not counted. A cell is freed only when its count reaches zero, and
// then any value another station wrote there meanwhile is forgotten.
void ShareSession::dropPending(const ShareChange &change)
{
    if (change.kind != ShareChange::Kind::Cell)
        return;
    const CellKey key{change.archer, change.col};
    const auto it = m_pending.find(key);
    if (it != m_pending.end() && --it->second <= 0) {
        m_pending.erase(it);
        m_theirs.erase(key);
    }
}

// The caller must have checked that id is in m_base. The base takes each new value as its change
// is queued, so the next change's oldValue is this one's newValue: editing 7 to 8 and then to 9
// queues 7→8 and then 8→9.
void ShareSession::diffRow(int row, ArcherId id)
{
    QList<QByteArray> &base = m_base[id];
    for (int c = 0; c < TableCol::Count; ++c) {
        const QByteArrayView now = m_sheet.scoreTable.cellView(c, row);
        if (now == base[c])
            continue;
        ShareChange change;
        change.archer = id;
        change.col = c;
        change.oldValue = base[c];
        change.newValue = now.toByteArray();
        base[c] = change.newValue;
        queue(std::move(change));
    }
}

// Works like diffRow for the distance labels: index d becomes a Cell change of the labels row in
// column d.
void ShareSession::collectLabels()
{
    const DistanceLabels &labels = m_sheet.settings.DistanceLabel;
    for (int d = 0; d < DistanceCount; ++d) {
        if (labels[d] == m_baseLabels[d])
            continue;
        ShareChange change;
        change.archer = LabelsRowId;
        change.col = d;
        change.oldValue = m_baseLabels[d];
        change.newValue = labels[d];
        m_baseLabels[d] = labels[d];
        queue(std::move(change));
    }
}

bool ShareSession::holdsSharedArchers() const
{
    const SortGrid &table = m_sheet.scoreTable;
    for (int r = table.fixedRows(); r < table.rowCount(); ++r) {
        if (m_base.count(table.rowTag(r)))
            return true;
    }
    return false;
}

int ShareSession::collect()
{
    SortGrid &table = m_sheet.scoreTable;
    // Once set, m_replaced stays set and every later call queues nothing. An empty base (nothing
    // shared yet, or an empty tournament adopted) never counts as replaced.
    if (m_replaced || (!m_base.empty() && !holdsSharedArchers()))
        return m_replaced = true, 0;
    const size_t before = m_queue.size();
    // The fast path is valid only while the layout is the one last scanned whole. A written row
    // with an unknown tag ends it; rows already diffed had their flags taken, so the full scan
    // below does not queue them twice.
    if (table.layoutGeneration() == m_scannedLayout) {
        // The same rows in the same order: only the rows written need a look.
        bool allKnown = true;
        for (int r = table.fixedRows(); r < table.rowCount() && allKnown; ++r) {
            if (!table.takeRowChanged(r))
                continue;
            const ArcherId id = table.rowTag(r);
            if (m_base.count(id))
                diffRow(r, id);
            else
                allKnown = false;
        }
        if (allKnown) {
            collectLabels();
            return int(m_queue.size() - before);
        }
    }
    // known counts the rows whose id is in the base, new inserts included, so that it can be
    // compared with the base's size afterwards.
    int known = 0;
    for (int r = table.fixedRows(); r < table.rowCount(); ++r) {
        const ArcherId id = table.rowTag(r);
        const bool changed = table.takeRowChanged(r);
        // Tag 0 marks a row that has no id yet; LabelsRowId never tags a row.
        if (id > 0 && m_base.count(id)) {
            ++known;
            if (changed)
                diffRow(r, id);
            continue;
        }
        // A row inserted here (or one shown again after the count was lowered and raised).
        ShareChange insert;
        insert.kind = ShareChange::Kind::Insert;
        insert.archer = newArcherId();
        // The row above was handled earlier in this loop, so its tag is already an id in the base.
        insert.after = r > table.fixedRows() ? table.rowTag(r - 1) : 0;
        insert.cells = rowCells(r);
        table.setRowTag(r, insert.archer);
        m_base[insert.archer] = insert.cells;
        ++known;
        queue(std::move(insert));
    }
    // Fewer matched rows than base entries means some archers are no longer shown. With 5 ids in
    // the base and 4 known rows, the one id missing from the table is queued as a Delete and
    // removed from the base.
    if (known < int(m_base.size())) {
        std::unordered_set<ArcherId> shown;
        for (int r = table.fixedRows(); r < table.rowCount(); ++r)
            shown.insert(table.rowTag(r));
        for (auto it = m_base.begin(); it != m_base.end();) {
            if (shown.count(it->first)) {
                ++it;
                continue;
            }
            ShareChange gone;
            gone.kind = ShareChange::Kind::Delete;
            gone.archer = it->first;
            queue(std::move(gone));
            it = m_base.erase(it);
        }
    }
    collectLabels();
    // Only a full scan records the layout, which is what allows the next call to take the fast
    // path.
    m_scannedLayout = table.layoutGeneration();
    return int(m_queue.size() - before);
}

// Returns copies and removes nothing; m_inFlight records how many were handed out. Calling it
// again before acknowledge hands out the same front of the queue.
std::vector<ShareChange> ShareSession::nextBatch(int max)
{
    m_inFlight = std::min<int>(max, int(m_queue.size()));
    return {m_queue.begin(), m_queue.begin() + m_inFlight};
}

// Outcomes pair with the front changes by position. Extra outcomes are ignored; with too few, the
// unanswered changes stay at the front of the queue. A conflict keeps its pending count, so the
// cell goes on holding back other stations' values until resolve.
void ShareSession::acknowledge(const std::vector<ShareOutcome> &outcomes)
{
    const int n = std::min<int>(m_inFlight, int(outcomes.size()));
    for (int i = 0; i < n; ++i) {
        ShareChange change = std::move(m_queue.front());
        m_queue.pop_front();
        const ShareOutcome &outcome = outcomes[i];
        // Another station wrote the same value meanwhile (both selected an empty archer and got
        // its default counts): nothing to decide.
        if (outcome.kind == ShareOutcome::Kind::Conflict && outcome.current != change.newValue) {
            // Still pending: the cell keeps this station's value until the operator decides.
            m_conflicts.push_back({std::move(change), outcome.current});
            continue;
        }
        dropPending(change);
    }
    m_inFlight = 0;
}

bool ShareSession::receive(const std::vector<ShareChange> &changes)
{
    // An edit made since the last collect is queued first: shown over, it would be lost.
    collect();
    bool currentTouched = false;
    for (const ShareChange &change : changes) {
        // A change seen already (a fetch that started before the last one was taken in):
        // shown again, it would undo what this station wrote after it.
        if (change.seq <= m_lastSeq)
            continue;
        // m_lastSeq also moves past this station's own changes, so they are skipped the next time
        // as well.
        m_lastSeq = change.seq;
        if (change.station == m_station)
            continue;
        switch (change.kind) {
        case ShareChange::Kind::Cell:
            currentTouched |= applyCell(change);
            break;
        case ShareChange::Kind::Insert:
            currentTouched |= applyInsert(change);
            break;
        case ShareChange::Kind::Delete:
            currentTouched |= applyDelete(change);
            break;
        }
    }
    return currentTouched;
}

// For a pending cell only the latest incoming value is kept, in m_theirs; the table still shows
// this station's value. A label change updates the base and the sheet and returns false. Changes
// for an archer not in the base are dropped, and the base is updated even when no row shows the
// archer.
bool ShareSession::applyCell(const ShareChange &change)
{
    const CellKey key{change.archer, change.col};
    if (m_pending.count(key)) {
        m_theirs[key] = change.newValue;
        return false;
    }
    if (change.archer == LabelsRowId) {
        if (change.col < 0 || change.col >= DistanceCount)
            return false;
        m_baseLabels[change.col] = change.newValue;
        DistanceLabels labels = m_sheet.settings.DistanceLabel;
        labels[change.col] = change.newValue;
        m_sheet.setDistanceLabels(labels);
        if (onLabelsChanged)
            onLabelsChanged();
        return false;
    }
    if (change.col < 0 || change.col >= TableCol::Count || !m_base.count(change.archer))
        return false;
    m_base[change.archer][change.col] = change.newValue;
    const int row = rowOf(change.archer);
    if (row < 0)
        return false;
    m_sheet.scoreTable.setCell(change.col, row, change.newValue);
    // True only when the changed row is the table's current row.
    return row == m_sheet.scoreTable.row();
}

bool ShareSession::applyInsert(const ShareChange &change)
{
    // An id that is not positive or is already known, such as the same Insert received twice, is
    // ignored, as is any insert once the count field is at its maximum.
    if (change.archer <= 0 || m_base.count(change.archer))
        return false;
    SortGrid &table = m_sheet.scoreTable;
    const int archers = table.rowCount() - table.fixedRows();
    if (archers >= m_sheet.archerCountField.maxValue())
        return false;
    // The archer goes below `after` when that row is found, at the top when after is 0, and
    // otherwise at the end.
    int at = table.rowCount();
    if (change.after == 0)
        at = table.fixedRows();
    else if (const int above = rowOf(change.after); above >= 0)
        at = above + 1;
    setArcherCount(archers + 1);
    const int last = table.rowCount() - 1;
    // The row may hold cells a lowered count hid: they are not this archer's.
    table.clearRowTexts(last);
    // Trimmed or padded to exactly TableCol::Count cells, so a list of 3 cells gets
    // TableCol::Count - 3 empty ones.
    QList<QByteArray> cells = change.cells.mid(0, TableCol::Count);
    while (cells.size() < TableCol::Count)
        cells.append(QByteArray());
    table.setRowTexts(last, cells);
    table.setRowTag(last, change.archer);
    // Taking the written flag keeps collect from sending the inserted cells back as edits.
    table.takeRowChanged(last);
    m_base[change.archer] = cells;
    // The current row follows its archer, so the operator's place does not move.
    if (at != last)
        table.moveRow(last, at);
    // moveRow shifts the rows below, so the cached positions are no longer right.
    m_rows.clear();
    return false;
}

bool ShareSession::applyDelete(const ShareChange &change)
{
    // erase returns 0 for an unknown id, so a repeated Delete does nothing.
    if (!m_base.erase(change.archer))
        return false;
    SortGrid &table = m_sheet.scoreTable;
    const int row = rowOf(change.archer);
    // The last archer row stays (a sheet always shows one); emptied, it is a new archer.
    if (row < 0)
        return false;
    const bool current = row == table.row();
    // When only one data row is left it is emptied and untagged rather than removed, so the next
    // collect sends it as an Insert.
    if (table.rowCount() - table.fixedRows() <= 1) {
        table.clearRowTexts(row);
        table.setRowTag(row, 0);
        return current;
    }
    table.deleteRow(row);
    // The count field is set to match the table; otherwise it would restore the old row count.
    setArcherCount(table.rowCount() - table.fixedRows());
    m_rows.clear();
    return current;
}

// Writes the value into both the base and the table, so collect does not see it as an edit. An
// unknown archer, a missing row or an out-of-range column changes nothing.
void ShareSession::setCellShown(ArcherId archer, int col, const QByteArray &value)
{
    if (archer == LabelsRowId) {
        if (col < 0 || col >= DistanceCount)
            return;
        m_baseLabels[col] = value;
        DistanceLabels labels = m_sheet.settings.DistanceLabel;
        labels[col] = value;
        m_sheet.setDistanceLabels(labels);
        if (onLabelsChanged)
            onLabelsChanged();
        return;
    }
    const auto base = m_base.find(archer);
    const int row = rowOf(archer);
    if (base == m_base.end() || row < 0 || col < 0 || col >= TableCol::Count)
        return;
    base->second[col] = value;
    m_sheet.scoreTable.setCell(col, row, value);
}

void ShareSession::resolve(int i, bool keepMine)
{
    if (i < 0 || i >= int(m_conflicts.size()))
        return;
    PendingConflict conflict = std::move(m_conflicts[i]);
    m_conflicts.erase(m_conflicts.begin() + i);
    const CellKey key{conflict.mine.archer, conflict.mine.col};
    // The latest value another station wrote is read before dropPending, because freeing the cell
    // erases it from m_theirs.
    const auto later = m_theirs.find(key);
    const QByteArray theirs = later != m_theirs.end() ? later->second : conflict.theirs;
    dropPending(conflict.mine);
    // The value is sent again with the other value as its oldValue, so the database's conflict
    // rule accepts it unless the cell changes once more. queue counts the cell as pending again.
    if (keepMine) {
        ShareChange again = conflict.mine;
        again.oldValue = theirs;
        again.seq = 0;
        queue(std::move(again));
        return;
    }
    // The other value is shown unless the operator has typed over the cell since.
    if (m_pending.count(key))
        return;
    setCellShown(conflict.mine.archer, conflict.mine.col, theirs);
}

namespace {

QJsonValue bytes(const QByteArray &b)
{
    // Base64 carries any bytes, such as CP932 cell text, inside a JSON string.
    return QString::fromLatin1(b.toBase64());
}

QByteArray bytesOf(const QJsonValue &v)
{
    return QByteArray::fromBase64(v.toString().toLatin1());
}

QJsonObject changeObject(const ShareChange &c)
{
    QJsonObject o;
    o["kind"] = int(c.kind);
    // Ids are written as decimal strings because JSON numbers are doubles and cannot hold every
    // 62-bit id exactly. seq and station are not written.
    o["archer"] = QString::number(c.archer);
    o["col"] = c.col;
    o["old"] = bytes(c.oldValue);
    o["new"] = bytes(c.newValue);
    o["after"] = QString::number(c.after);
    QJsonArray cells;
    for (const QByteArray &cell : c.cells)
        cells.append(bytes(cell));
    o["cells"] = cells;
    return o;
}

ShareChange changeOf(const QJsonObject &o)
{
    ShareChange c;
    // A missing or out-of-range kind throws Failure. Other missing fields read back as col -1, id
    // 0 and empty values.
    const int kind = o["kind"].toInt(-1);
    if (kind < 0 || kind > int(ShareChange::Kind::Delete))
        throw Failure(QStringLiteral("共有の未送信の変更を読めません"));
    c.kind = ShareChange::Kind(kind);
    c.archer = o["archer"].toString().toLongLong();
    c.col = o["col"].toInt(-1);
    c.oldValue = bytesOf(o["old"]);
    c.newValue = bytesOf(o["new"]);
    c.after = o["after"].toString().toLongLong();
    for (const QJsonValue &cell : o["cells"].toArray())
        c.cells.append(bytesOf(cell));
    return c;
}

} // namespace

QByteArray ShareSession::queueContent() const
{
    QJsonArray changes;
    // Conflicted changes are written ahead of the queue and are read back as ordinary queued
    // changes, in that order.
    for (const PendingConflict &conflict : m_conflicts)
        changes.append(changeObject(conflict.mine));
    for (const ShareChange &change : m_queue)
        changes.append(changeObject(change));
    QJsonObject root;
    root["station"] = m_station;
    root["changes"] = changes;
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

void ShareSession::restoreQueue(const QByteArray &content)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(content, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        throw Failure(QStringLiteral("共有の未送信の変更を読めません"));
    // Every entry is read before any is applied, so a bad entry throws while the table is still
    // untouched.
    std::vector<ShareChange> changes;
    for (const QJsonValue &v : doc.object()["changes"].toArray())
        changes.push_back(changeOf(v.toObject()));
    // Shown on the table as this station had them; sent again under the conflict rule, so a
    // change the database already holds is not doubled.
    for (ShareChange &change : changes) {
        switch (change.kind) {
        case ShareChange::Kind::Cell:
            setCellShown(change.archer, change.col, change.newValue);
            break;
        case ShareChange::Kind::Insert:
            // A change is queued again even when it is ignored here, for example an Insert whose
            // archer adopt already placed; the database's answer then decides it.
            applyInsert(change);
            break;
        case ShareChange::Kind::Delete:
            applyDelete(change);
            break;
        }
        queue(std::move(change));
    }
    m_sheet.showArcherAgain();
    // Taking the written flags of every row, the header included, keeps the next collect from
    // queuing the restored values a second time.
    for (int r = 0; r < m_sheet.scoreTable.rowCount(); ++r)
        m_sheet.scoreTable.takeRowChanged(r);
}

} // namespace velquon
