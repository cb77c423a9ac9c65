#pragma once

#include "results/shootoff.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace velquon {

class FileLock;
class Sheet;
class UserDialogs;
struct ProgramLocations;

// Where the recovery copy lives: "recovery" in the program's data location
// (~/.local/share/velquon/recovery); empty when the desktop has no data location.
QString recoveryFolder(const ProgramLocations &locations);

// What the recovery copy was taken from.
struct RecoveryRecord
{
    QString sheetFileName; // the sheet's own file name; empty for a sheet never saved or opened
    QDateTime writtenAt;   // when the copy was written
    ShootOffs shootOffs;   // the sheet's shoot-offs, which its file keeps in its sidecar
};

// The recovery copies in their folder. Each running program keeps its copy in a slot of its
// own, a folder "slot-…" it holds a lock in: sheet.csv (the score table in the sheet file
// format) and sheet.json (its record). A slot whose lock no running program holds was left by
// a program that did not end: its copy is offered at the next start. old/ keeps the copies the
// operator declined, the newest KeptOldCopies of them. The folders are the owner's alone, and
// every file is created anew in its folder, never written through a link.
//
// A slot is named by its folder; an empty name is this program's own slot.
class RecoveryStore
{
public:
    using Clock = std::function<QDateTime()>;
    static constexpr int KeptOldCopies = 20;

    // The clock gives the record's time and the names of moved-aside copies.
    explicit RecoveryStore(const QString &folder, Clock clock = &QDateTime::currentDateTimeUtc);
    ~RecoveryStore();

    QString folder() const { return m_folder; }
    QString copyPath(const QString &slot = {}) const;
    // A shared tournament's changes not yet sent, kept beside the copy ("share.json"); it
    // moves with the copy when a slot is adopted, and stays when the copy is removed (it goes
    // once the changes are sent).
    QString shareQueuePath(const QString &slot = {}) const;
    QDateTime now() const { return m_clock(); }

    // Makes this program's slot and holds it, and takes over every slot no running program
    // holds: a lock that is empty, garbage, a folder or another host's is no program's. The
    // status line's text for a take-over worth saying (a lock another host had left); empty
    // otherwise. A folder that cannot be made keeps no copy: the writes say why.
    QString claim();
    // The take-over part of claim(): holds every slot no running program holds.
    QString takeOverOrphans();
    // The slots left by programs that did not end that hold a copy, newest first (after claim).
    QStringList orphanedSlots() const;
    // Lets the orphaned slots not dealt with go, for the next start to offer.
    void releaseOrphans();
    // Moves the copy of an orphaned slot into this program's slot; the orphaned one goes.
    void adopt(const QString &slot);

    bool hasCopy(const QString &slot = {}) const;
    QByteArray readCopy(const QString &slot = {}) const; // Failure when it cannot be read
    // The record of the copy; without a readable record the copy's own time and no name.
    RecoveryRecord record(const QString &slot = {}) const;
    // The copy and then its record (with the sheet's shoot-offs), each replacing the old one
    // atomically (Failure when it cannot be written: the previous copy then stays as it was). Makes this program's slot
    // first where claim() could not. Touches nothing but files and the store, so a worker
    // thread may call it while the window thread leaves the store alone.
    void write(const QByteArray &content,
               const QString &sheetFileName,
               const ShootOffs &shootOffs = {});
    // Removes the copy and its record; Failure when a file stays behind.
    void remove();
    // Moves the slot's copy and its record into old/, named after the time, and removes the
    // oldest moved-aside copies beyond KeptOldCopies, never the one just moved; the path it
    // was moved to. An orphaned slot goes with its copy.
    QString moveAside(const QString &slot = {});
    // The moved-aside copies, oldest first.
    QStringList oldCopies() const;

private:
    bool makeSlot();
    QString slotFolder(const QString &slot) const;
    QString recordPath(const QString &slot) const;
    QString oldFolder() const;
    void removeSlot(const QString &slot);

    QString m_folder;
    Clock m_clock;
    QString m_slot;
    std::unique_ptr<FileLock> m_lock;
    std::vector<std::pair<QString, std::unique_ptr<FileLock>>> m_orphans;
};

// A due recovery write, taken from the table on the sheet's thread and carried out by
// runRecoveryJob on any thread: the bytes are handed over, so the disk never holds up the
// window.
struct RecoveryJob
{
    enum class Kind {
        Remove,       // the table is an untouched sheet: the copy goes
        WriteChanged, // the copy, unless the sheet's own file holds these bytes and its sidecar
                      // these shoot-offs (the copy then goes)
    };
    Kind kind = Kind::WriteChanged;
    QByteArray content;
    QString sheetFileName;
    ShootOffs shootOffs;
    bool sameAsWritten = false; // what the keeper last wrote: kept if still there
};

struct RecoveryOutcome
{
    enum class Done { Removed, Written, Kept };
    Done done = Done::Kept;
    std::optional<QString> failure; // the store's message when the job failed
};

// Touches only the store's files and the sheet's own file (read, to compare).
RecoveryOutcome runRecoveryJob(RecoveryStore &store, const RecoveryJob &job);

// Keeps the recovery copy following the score table: written at most once per
// IntervalMs and no later than IntervalMs after a change, several changes in between
// coalescing into one write. A table that equals its sheet's file, or the untouched sheet
// of a start or New, needs no copy: the copy is then removed.
class RecoveryKeeper
{
public:
    static constexpr qint64 IntervalMs = 1000;

    RecoveryKeeper(Sheet &sheet, RecoveryStore &store);

    // The score table changed (cheap: may be called for every cell written).
    void sheetChanged();
    // Milliseconds until the next write is due: 0 when due now, -1 when none is pending.
    qint64 msUntilDue() const;
    // Does what is due: writes the copy or removes it. A failure keeps the change pending,
    // retried IntervalMs later. Returns the status line's text when it changes: the failure
    // the first time it happens, an empty text once writing works again.
    std::optional<QString> writeDue();
    // writeDue in two halves around runRecoveryJob, for a job run on another thread: the
    // job when one is due (nothing else is pending until it is finished), then its outcome,
    // which returns what writeDue returns.
    std::optional<RecoveryJob> takeDue();
    std::optional<QString> finish(const RecoveryJob &job, const RecoveryOutcome &outcome);
    // The table as it stands is the untouched sheet of a start or of New: it needs no copy.
    void markUntouched();
    // The program ends cleanly (the exit prompt answered): the copy is removed.
    void cleanEnd();

private:
    Sheet &m_sheet;
    RecoveryStore &m_store;
    bool m_pending = false;
    QDateTime m_dueAt;
    QDateTime m_lastWriteAt; // when the last job was taken
    QByteArray m_written;    // what the copy holds, as this keeper last wrote it
    QString m_writtenName;
    ShootOffs m_writtenShootOffs;
    QByteArray m_untouched;
    bool m_hasUntouched = false;
    bool m_failing = false;
};

// At start-up, for each copy left by a program that did not end (newest first): a copy newer
// than its sheet's file is offered with "前回終了時に保存されていない点数シートがあります。
// 復元しますか", the sheet's file named in it when the copy has one. はい loads it as Open
// does, the sheet keeping its own file name, and the copy stays (in this program's slot) until
// the sheet is saved; the first save after it goes through the save dialog with that name
// filled in, never silently over the file. いいえ moves it aside. A copy its sheet's file
// already holds, or one older than that file, is moved aside without a question. True when a
// copy was restored (the others wait for the next start); a copy that cannot be loaded is
// moved aside and its failure raised.
bool offerRecovery(Sheet &sheet, UserDialogs &dialogs, RecoveryStore &store);

} // namespace velquon
