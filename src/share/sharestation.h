#pragma once

#include "share/sharesession.h"
#include "sharedatabase.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>
#include <optional>

class QThread;

namespace velquon {

class Sheet;
class ShareLink;

// What a station that did not end left in its queue file: where it was shared (never the
// password) and the changes it had not sent.
struct LeftQueue
{
    ShareAddress address;
    QString tournament;
    QByteArray changes; // for ShareStation::joinTournament
    int count = 0;
};

// A station of a shared tournament: its ShareSession on the window's thread, and a link on a
// thread of its own that writes the queue to the database, fetches the other stations' changes
// when the database says there are some, and writes the queue file. Nothing on the window's
// thread waits for the network: poll() after an input queues the changes and returns.
class ShareStation : public QObject
{
    Q_OBJECT
public:
    // queueFile: where the unsent changes are kept (the recovery folder); empty for none.
    ShareStation(Sheet &sheet,
                 const ShareAddress &address,
                 const QString &tournament,
                 const QString &queueFile = {});
    ~ShareStation() override;

    // The first step, on the caller's thread (ShareError when the server refuses): a new
    // tournament from the sheet, or the sheet from an existing one (then a queue left by a
    // station that did not end, if given, is shown and sent again).
    void shareSheet();
    void joinTournament(const QByteArray &leftQueue = {});

    // The queue file's content; nothing for bytes that are no queue file.
    static std::optional<LeftQueue> readLeftQueue(const QByteArray &content);

    // Collects the operator's changes and sends them when the link is free.
    void poll();
    // Sends and fetches until nothing is queued or in flight (tests, the end of sharing);
    // false when that did not happen within the time.
    bool settle(int timeoutMs);

    ShareSession &session() { return m_session; }
    const QString &tournament() const { return m_tournament; }
    const ShareAddress &address() const { return m_address; }
    bool online() const { return m_online; }
    // "大会名 — 接続中" or "大会名 — オフライン（未送信 N 件）".
    QString stateText() const;

signals:
    void stateChanged();
    // The current archer's row changed: the window shows it again (Sheet::showArcherAgain).
    void currentArcherChanged();
    // Another station's change was applied to the table (the window repaints).
    void tableChanged();
    void conflictsWaiting();
    // Another sheet was opened or made (New): sharing stops, the tournament is untouched.
    void sheetReplaced();

private:
    void dispatch();
    void finished(bool online,
                  const std::vector<ShareOutcome> &outcomes,
                  const std::vector<ShareChange> &changes);
    void saveQueue();
    QByteArray queueContent() const;

    Sheet &m_sheet;
    ShareAddress m_address;
    QString m_tournament;
    QString m_queueFile;
    ShareSession m_session;
    QThread *m_thread = nullptr;
    ShareLink *m_link = nullptr;
    QTimer m_poll;
    QTimer m_retry;
    bool m_busy = false;
    bool m_fetchWanted = false;
    bool m_online = false;
    bool m_queueOnDisk = false;
};

} // namespace velquon
