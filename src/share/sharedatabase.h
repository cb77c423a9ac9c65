#pragma once

#include "share/sharechange.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <span>
#include <stdexcept>
#include <vector>

namespace velquon {

// Where the shared tournaments are: a PostgreSQL server. The password is held in memory only,
// never written anywhere or put into a message.
struct ShareAddress
{
    QString host = QStringLiteral("127.0.0.1");
    int port = 5432;
    QString database;
    QString user;
    QString password;
    QString sslmode = QStringLiteral("prefer");

    // "postgresql://user:password@host:port/database?sslmode=…" (the password and port
    // optional); ShareError for anything else.
    static ShareAddress fromUrl(const QString &url);
    // The address as the title bar and messages show it: user@host:port/database, no password.
    QString displayText() const;
};

// A failure of the connection or the server, with a message fit for the operator (Japanese,
// without the password). disconnected(): the server could not be reached or the connection
// broke, so the station goes on offline.
class ShareError : public std::runtime_error
{
public:
    ShareError(const QString &message, bool disconnected);
    QString message() const { return m_message; }
    bool disconnected() const { return m_disconnected; }

private:
    QString m_message;
    bool m_disconnected;
};

// An entry of a tournament's history: a change the database refused, with the value it kept
// (empty for an archer that was never there) and the value refused.
struct ShareConflict
{
    bool gone = false; // the archer was deleted (otherwise the cell held `kept`)
    ArcherId archer = 0;
    int col = -1;
    QByteArray kept;
    QByteArray refused;
    QString station;
};

// One connection to the server, for one thread at a time. Every call raises ShareError.
class ShareDatabase
{
public:
    explicit ShareDatabase(const ShareAddress &address); // connects
    ~ShareDatabase();
    ShareDatabase(const ShareDatabase &) = delete;
    ShareDatabase &operator=(const ShareDatabase &) = delete;

    // Creates the tables where they are missing (safe to call on every connect).
    void ensureSchema();
    // The tournaments on the server, by name.
    QStringList tournaments();
    // A new tournament holding the sheet's rows (TableCol::Count cells each, ids chosen by the
    // station: newArcherId()) and labels; ShareError when the name is taken.
    void upload(const QString &tournament, const SharedSheet &sheet);
    // The tournament as it is now; ShareError when there is none of that name.
    SharedSheet download(const QString &tournament);
    // Writes the changes in one transaction, in order, each under the conflict rule: a Cell
    // change is written only when the cell still holds its oldValue (Conflict otherwise, Gone
    // for a deleted or unknown archer); a cell that already holds the newValue is no conflict
    // (two stations typed the same, or a change sent again after a broken connection): the
    // change is Applied without writing the cell. An Insert of an id already there (sent
    // again) is Applied without a second row. An Insert adds the archer with the id it carries
    // below `after` (at the end when `after` is unknown or deleted); a Delete of a deleted archer
    // is applied again harmlessly. Every applied change gets the next seq, and the listening
    // stations are notified when the transaction commits. `station` names the station in the
    // change order and the history. Changes with seq order equal to commit order, so a
    // station reading changesSince(its last seq) misses none. Returns once the changes are on
    // the server's disk; a ShareError after the commit (the server gone between) leaves them
    // written or not, and sending them again is safe (see above).
    std::vector<ShareOutcome>
    write(const QString &tournament, std::span<const ShareChange> changes, const QString &station);
    // The changes after seq, in order, at most `limit` of them (station and seq set). A change
    // sent again is there again: a station applying them takes an Insert of an id it holds,
    // and a Delete of one it lacks, as done.
    std::vector<ShareChange> changesSince(const QString &tournament, std::int64_t seq, int limit);
    // The conflicts the history holds for the tournament (changes refused because the cell
    // held another value; not those to deleted archers).
    int conflictCount(const QString &tournament);
    // The whole history of the tournament, oldest first: conflicts and changes to deleted
    // archers.
    std::vector<ShareConflict> conflicts(const QString &tournament);

    // Notification of new changes: after listen(), socket() becomes readable when another
    // station wrote; takeNotified() reads what arrived and says whether anything did.
    void listen(const QString &tournament);
    int socket() const;
    bool takeNotified();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace velquon
