#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QLockFile;

namespace velquon {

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
};

// The recovery copy's files in its folder: sheet.csv (the score table in the sheet file
// format), sheet.json (its record) and old/, where copies the operator declined are moved
// aside, the newest KeptOldCopies of them kept. Every file is written atomically.
class RecoveryStore
{
public:
    using Clock = std::function<QDateTime()>;
    static constexpr int KeptOldCopies = 20;

    // The clock gives the record's time and the names of moved-aside copies.
    explicit RecoveryStore(const QString &folder, Clock clock = &QDateTime::currentDateTimeUtc);
    ~RecoveryStore();

    QString folder() const { return m_folder; }
    QString copyPath() const;
    QDateTime now() const { return m_clock(); }

    // Takes the folder for this program; false only while another running Velquon of the
    // same user holds it (that program's copy is then neither offered nor overwritten). A
    // program killed without ending leaves no hold behind.
    bool claim();

    bool hasCopy() const;
    QByteArray readCopy() const; // Failure when it cannot be read
    // The record of the copy; without a readable record the copy's own time and no name.
    RecoveryRecord record() const;
    // The copy and then its record, each replacing the old one atomically (Failure when it
    // cannot be written: the previous copy then stays as it was).
    void write(const QByteArray &content, const QString &sheetFileName);
    // Removes the copy and its record; Failure when a file stays behind.
    void remove();
    // Moves the copy and its record into old/, named after the time, and removes the oldest
    // moved-aside copies beyond KeptOldCopies; the path it was moved to.
    QString moveAside();
    // The moved-aside copies, oldest first.
    QStringList oldCopies() const;

private:
    QString recordPath() const;
    QString oldFolder() const;

    QString m_folder;
    Clock m_clock;
    std::unique_ptr<QLockFile> m_lock;
};

// A due recovery write, taken from the table on the sheet's thread and carried out by
// runRecoveryJob on any thread: the bytes are handed over, so the disk never holds up the
// window.
struct RecoveryJob
{
    enum class Kind {
        Remove,       // the table is an untouched sheet: the copy goes
        WriteChanged, // the copy, unless the sheet's own file holds these bytes (the copy then
                      // goes)
    };
    Kind kind = Kind::WriteChanged;
    QByteArray content;
    QString sheetFileName;
    bool sameAsWritten = false; // the bytes and name the keeper last wrote: kept if still there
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
    QByteArray m_untouched;
    bool m_hasUntouched = false;
    bool m_failing = false;
};

// At start-up: a recovery copy newer than its sheet's file is offered with
// "前回終了時に保存されていない点数シートがあります。復元しますか". はい loads it as Open does,
// the sheet keeping its own file name, and the copy stays until the sheet is saved; いいえ
// moves it aside. A copy its sheet's file already holds, or one older than that file, is
// moved aside without a question. True when the copy was restored; a copy that cannot be
// loaded is moved aside and its failure raised.
bool offerRecovery(Sheet &sheet, UserDialogs &dialogs, RecoveryStore &store);

} // namespace velquon
