/*
 * Runs a station of a shared tournament on two threads. The window's thread owns the ShareSession:
 * poll() gathers the operator's edits every PollMs, and dispatch() hands one batch at a time to a
 * ShareLink on its own thread. The link opens the connection, writes the queue file, sends the
 * batch and fetches later changes, then reports back through the queued done signal to finished().
 * m_busy allows one run out at a time. m_fetchWanted asks for a fetch even with nothing to send;
 * it is set at the start, by database notifications and by the retry timer. A failed run drops the
 * connection and leaves the station offline until a retry succeeds.
 */
#include "sharestation.h"

#include "io/atomicwrite.h"
#include "sheet/sheet.h"
#include "text/failure.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSocketNotifier>
#include <QThread>
#include <QUuid>

namespace velquon {

namespace {
// Changes written in one transaction: a station catching up after being offline sends its
// queue in a few round trips, a typing operator one change at a time.
constexpr int BatchSize = 500;
// Rows asked of changesSince per query. A reply that fills the limit may have more behind it, so
// run asks again from the last seq it got.
constexpr int FetchLimit = 2000;
// Interval of m_poll, and so the longest a typed change waits before it is collected and queued
// for sending.
constexpr int PollMs = 20;
// Delay after a failed run before the retry timer asks for another fetch. While the timer runs,
// dispatch sends nothing offline.
constexpr int RetryMs = 1000;
} // namespace

// The station's thread: its own connection, the queue file, the notifications.
class ShareLink : public QObject
{
    Q_OBJECT
public:
    // Opens nothing. The first run makes the connection on the link's thread, so the socket
    // notifier is created and parented there.
    ShareLink(const ShareAddress &address, const QString &tournament)
        : m_address(address)
        , m_tournament(tournament)
    {}

    // Writes the queue file (when given), the batch, then fetches what came after `seq`.
    void run(const QString &queueFile,
             const QByteArray &queue,
             const std::vector<ShareChange> &batch,
             const QString &station,
             std::int64_t seq)
    {
        // The queue as it stood at dispatch is saved before anything goes to the server, even when
        // the connection then fails.
        saveQueue(queueFile, queue);
        std::vector<ShareOutcome> outcomes;
        std::vector<ShareChange> changes;
        try {
            // Reuses the connection of an earlier run. After a failure close() has dropped it, so
            // this reconnects and listens again.
            open();
            if (!batch.empty())
                outcomes = m_db->write(m_tournament, batch, station);
            for (;;) {
                // Example: a station 4500 changes behind gets 2000, 2000 and then 500 rows. The
                // third reply is short, so full is false and the loop ends without a fourth query.
                std::vector<ShareChange> more = m_db->changesSince(m_tournament, seq, FetchLimit);
                if (more.empty())
                    break;
                seq = more.back().seq;
                const bool full = int(more.size()) >= FetchLimit;
                changes.insert(changes.end(),
                               std::make_move_iterator(more.begin()),
                               std::make_move_iterator(more.end()));
                if (!full)
                    break;
            }
            emit done(true, outcomes, changes);
        } catch (const ShareError &) {
            // Changes fetched before the failure still reach the station. Outcomes are dropped,
            // and finished then treats the batch as not sent.
            close();
            emit done(false, {}, changes);
        }
    }

    // An empty queue removes the file: nothing is left to send.
    static void saveQueue(const QString &queueFile, const QByteArray &queue)
    {
        // With no queue file configured there is nothing to write or remove.
        if (queueFile.isEmpty())
            return;
        if (queue.isEmpty()) {
            QFile::remove(queueFile);
            return;
        }
        try {
            // Permissions 0600 leave the file readable and writable by its owner only, and links
            // are not followed.
            writeFileAtomically(queueFile, queue, {.followLinks = false, .permissions = 0600});
        } catch (const Failure &) {
            // The recovery copy beside it says why the folder takes no file; the queue is
            // still held in memory and sent when the server is back.
        }
    }

    // Deletes the notifier before the connection whose socket it watches; the next open() makes
    // both again. This runs on the link's thread, also when the destructor calls it.
    void close()
    {
        delete m_notifier;
        m_notifier = nullptr;
        m_db.reset();
    }

signals:
    void done(bool online,
              const std::vector<ShareOutcome> &outcomes,
              const std::vector<ShareChange> &changes);
    // Also emitted when the connection broke while it was being read, so the station runs once
    // more and finds out.
    void notified();

private:
    // Listening starts before run's first changesSince. A change committed after that query
    // therefore still arrives as a notification.
    void open()
    {
        if (m_db)
            return;
        m_db = std::make_unique<ShareDatabase>(m_address);
        m_db->listen(m_tournament);
        m_notifier = new QSocketNotifier(m_db->socket(), QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, [this] {
            try {
                // A readable socket does not always carry a notification: the signal goes out only
                // when takeNotified returns true.
                if (m_db && m_db->takeNotified())
                    emit notified();
            } catch (const ShareError &) {
                close();
                emit notified(); // the next run finds the connection gone and says so
            }
        });
    }

    ShareAddress m_address;
    QString m_tournament;
    // Null until the first run and after each failure; the next run reopens it.
    std::unique_ptr<ShareDatabase> m_db;
    QSocketNotifier *m_notifier = nullptr;
};

// The session gets a new random UUID text each time a station is made. No timer starts here:
// shareSheet or joinTournament starts polling.
ShareStation::ShareStation(Sheet &sheet,
                           const ShareAddress &address,
                           const QString &tournament,
                           const QString &queueFile)
    : m_sheet(sheet)
    , m_address(address)
    , m_tournament(tournament)
    , m_queueFile(queueFile)
    , m_session(sheet, QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    m_poll.setInterval(PollMs);
    connect(&m_poll, &QTimer::timeout, this, &ShareStation::poll);
    m_retry.setSingleShot(true);
    m_retry.setInterval(RetryMs);
    // The retry only asks for a fetch, and dispatch adds whatever is queued. A run that succeeds
    // turns the station online again in finished.
    connect(&m_retry, &QTimer::timeout, this, [this] {
        m_fetchWanted = true;
        dispatch();
    });
}

// The close runs on the link's own thread and this waits for it, so the notifier and connection
// are destroyed where they were made. Only then does the thread stop and the link get deleted.
ShareStation::~ShareStation()
{
    if (m_thread) {
        QMetaObject::invokeMethod(
                m_link, [link = m_link] { link->close(); }, Qt::BlockingQueuedConnection);
        m_thread->quit();
        m_thread->wait();
        delete m_link;
        delete m_thread;
    }
}

// Uses a short-lived connection on the caller's thread, and ensureSchema comes before upload. The
// first poll is queued, not called, so it runs once control is back in the event loop.
// m_fetchWanted makes that poll fetch even with nothing to send.
void ShareStation::shareSheet()
{
    ShareDatabase db(m_address);
    db.ensureSchema();
    SharedSheet shared = m_session.share();
    db.upload(m_tournament, shared);
    m_online = true;
    m_fetchWanted = true;
    QMetaObject::invokeMethod(this, &ShareStation::poll, Qt::QueuedConnection);
    m_poll.start();
}

void ShareStation::joinTournament(const QByteArray &leftQueue)
{
    ShareDatabase db(m_address);
    db.ensureSchema();
    // A left queue is restored only after adopt has taken the server's copy of the sheet.
    m_session.adopt(db.download(m_tournament));
    if (!leftQueue.isEmpty())
        m_session.restoreQueue(leftQueue);
    m_online = true;
    m_fetchWanted = true;
    QMetaObject::invokeMethod(this, &ShareStation::poll, Qt::QueuedConnection);
    m_poll.start();
}

QString ShareStation::stateText() const
{
    if (m_online)
        return QStringLiteral("%1 — 接続中").arg(m_tournament);
    return QStringLiteral("%1 — オフライン（未送信 %2 件）")
            .arg(m_tournament)
            .arg(m_session.unsent());
}

// A finished end-grid drawing is acknowledged first. Then a sheet replaced earlier just stops
// polling, and a replacement found by collect() stops polling and is announced once. before is
// read ahead of collect so that, online, stateChanged fires only when the queue goes from empty to
// non-empty; offline it fires on every collected change, whose count stateText shows.
void ShareStation::poll()
{
    if (m_sheet.endGridDirty())
        m_sheet.endGridDrawn();
    if (m_session.replaced()) {
        m_poll.stop();
        return;
    }
    const int before = m_session.unsent();
    const int collected = m_session.collect();
    if (m_session.replaced()) {
        m_poll.stop();
        emit sheetReplaced();
        return;
    }
    if (collected > 0) {
        // Offline this writes the queue file at once. Online saveQueue does nothing, and the next
        // run writes the file.
        saveQueue();
        if (!m_online || before == 0)
            emit stateChanged();
    }
    dispatch();
}

// Empty when nothing is unsent, which makes the link remove the file. The server address is stored
// beside the changes so readLeftQueue knows where to send them again.
QByteArray ShareStation::queueContent() const
{
    if (!m_session.unsent())
        return {};
    QJsonObject root;
    root["tournament"] = m_tournament;
    root["host"] = m_address.host;
    root["port"] = m_address.port;
    root["database"] = m_address.database;
    root["user"] = m_address.user;
    root["sslmode"] = m_address.sslmode;
    root["count"] = m_session.unsent();
    root["changes"] = QString::fromUtf8(m_session.queueContent());
    return QJsonDocument(root).toJson();
}

// Missing keys fall back: port to 5432, sslmode to the LeftQueue default. Bytes that are not a
// JSON object, or a queue without a tournament name or changes, give nullopt. count is taken as
// written.
std::optional<LeftQueue> ShareStation::readLeftQueue(const QByteArray &content)
{
    const QJsonDocument doc = QJsonDocument::fromJson(content);
    if (!doc.isObject())
        return std::nullopt;
    const QJsonObject root = doc.object();
    LeftQueue left;
    left.tournament = root["tournament"].toString();
    left.address.host = root["host"].toString();
    left.address.port = root["port"].toInt(5432);
    left.address.database = root["database"].toString();
    left.address.user = root["user"].toString();
    left.address.sslmode = root["sslmode"].toString(left.address.sslmode);
    left.changes = root["changes"].toString().toUtf8();
    left.count = root["count"].toInt();
    if (left.tournament.isEmpty() || left.changes.isEmpty())
        return std::nullopt;
    return left;
}

void ShareStation::saveQueue()
{
    // Online the link writes it before each send; offline nothing may wait for a server
    // coming back, so a crash meanwhile loses nothing.
    if (!m_online && !m_busy && !m_queueFile.isEmpty()) {
        ShareLink::saveQueue(m_queueFile, queueContent());
        // Records whether a file now exists, so finished knows a later run must remove it.
        m_queueOnDisk = m_session.unsent() > 0;
    }
}

// Returns without sending while a run is out, while the session has a batch in flight, or while
// offline until the retry fires. With no batch and no fetch wanted it does nothing. The link and
// its thread are made on first use and kept until the destructor.
void ShareStation::dispatch()
{
    if (m_busy || m_session.inFlight())
        return;
    if (!m_online && m_retry.isActive())
        return;
    std::vector<ShareChange> batch = m_session.nextBatch(BatchSize);
    if (batch.empty() && !m_fetchWanted)
        return;
    if (!m_thread) {
        m_thread = new QThread;
        m_thread->setObjectName(QStringLiteral("shareLink"));
        m_link = new ShareLink(m_address, m_tournament);
        m_link->moveToThread(m_thread);
        connect(m_link, &ShareLink::done, this, &ShareStation::finished, Qt::QueuedConnection);
        connect(
                m_link,
                &ShareLink::notified,
                this,
                [this] {
                    m_fetchWanted = true;
                    dispatch();
                },
                Qt::QueuedConnection);
        m_thread->start();
    }
    // Set before the call. A notification that arrives during the run then sets m_fetchWanted
    // again, and the dispatch at the end of finished picks it up.
    m_busy = true;
    m_fetchWanted = false;
    const QByteArray queue = m_queueFile.isEmpty() ? QByteArray() : queueContent();
    // Without a queue file the link returns at once. With one, an empty queue makes the link
    // remove the file, hence false here.
    m_queueOnDisk = !queue.isEmpty();
    // Every argument is captured by value, seq included, so the run works on a snapshot taken
    // here.
    QMetaObject::invokeMethod(
            m_link,
            [link = m_link,
             file = m_queueFile,
             queue,
             batch = std::move(batch),
             station = m_session.station(),
             seq = m_session.lastSeq()] { link->run(file, queue, batch, station, seq); },
            Qt::QueuedConnection);
}

// conflictsBefore is counted before acknowledge and receive, so conflictsWaiting fires only for
// conflicts this run added. Offline, every run emits stateChanged and restarts the retry timer.
void ShareStation::finished(bool online,
                            const std::vector<ShareOutcome> &outcomes,
                            const std::vector<ShareChange> &changes)
{
    m_busy = false;
    const bool wasOnline = m_online;
    m_online = online;
    const size_t conflictsBefore = m_session.conflicts().size();
    if (online) {
        m_session.acknowledge(outcomes);
    } else {
        m_session.sendFailed();
        m_retry.start();
    }
    if (!changes.empty()) {
        if (m_session.receive(changes))
            emit currentArcherChanged();
        emit tableChanged();
    }
    // Asked once the other stations' latest values are in: the question shows them.
    if (m_session.conflicts().size() > conflictsBefore)
        emit conflictsWaiting();
    // Example: the last batch succeeds and unsent drops to 0, but the file written before the send
    // still holds it. The extra run saves an empty queue, which removes the file.
    if (online && m_session.unsent() == 0 && m_queueOnDisk)
        m_fetchWanted = true; // the next run removes the queue file
    if (wasOnline != online || !outcomes.empty() || !online)
        emit stateChanged();
    // More queued meanwhile, or a notification arrived while busy.
    if (online)
        dispatch();
}

// Spins the event loop in slices of up to 10 ms, polling between them until the deadline. It
// counts as settled when no run is out, the station is online, no fetch is pending and unsent
// equals the number of conflicts. With 2 conflicts and 2 unsent it returns true; with 3 unsent it
// keeps waiting.
bool ShareStation::settle(int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    // Forces at least one fetch, so the other stations' latest changes are in before it can return
    // true.
    m_fetchWanted = true;
    poll();
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (!m_busy && m_online && m_session.unsent() == int(m_session.conflicts().size())
            && !m_fetchWanted)
            return true;
        poll();
    }
    return false;
}

} // namespace velquon

#include "sharestation.moc"
