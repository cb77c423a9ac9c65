#pragma once

#include "guardedtcpserver.h"
#include "live/resultssnapshot.h"

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>

#include <atomic>
#include <memory>
#include <vector>

class QThread;

namespace velquon {

class LiveService;
class PageStore;

// The live results server: pages and JSON for every screen in the hall, each change
// pushed to them. It runs on threads of its own, so its clients never hold up the sheet:
// one renders each change once, and the serving threads, all listening on one socket, share
// the connections between them. It only reads the snapshots it is given and never touches the sheet or
// its file.
class ResultsServer : public QObject
{
    Q_OBJECT
public:
    explicit ResultsServer(QObject *parent = nullptr);
    ~ResultsServer() override;

    // Listens on the address and port (0: any free port). Returns an empty text when the
    // server runs, else the message for the operator ("ポート 8080 は使用中です。…").
    QString start(const QHostAddress &address,
                  quint16 port,
                  const ConnectionLimits &limits = ConnectionLimits());
    // Closes every connection; the last results are kept for the next start.
    void stop();

    bool isRunning() const { return !m_services.isEmpty(); }
    QHostAddress address() const { return m_address; }
    quint16 port() const { return m_port; }
    // "http://ADDRESS:PORT/", what a phone types.
    QString url() const;
    // Push clients (screens following the results) now connected.
    int screenCount() const { return m_screens.load(); }

    // The results of a change: rendered once on the server's thread, then shown on every
    // screen. The snapshot's change counter is what the screens catch up with.
    void publish(ResultsSnapshot snapshot);

private:
    // A thread and an object living on it: calls made through the anchor run there.
    struct Thread
    {
        QThread *thread = nullptr;
        std::unique_ptr<QObject> anchor;
    };
    static Thread startThread(const QString &name, QObject *parent);
    static void endThread(Thread &thread);

    Thread m_rendering; // renders and compresses each change once
    std::vector<Thread> m_serving;
    QList<LiveService *> m_services; // one on each serving thread
    std::shared_ptr<PageStore> m_pages; // the latest change's pages, for every thread
    QHostAddress m_address;
    quint16 m_port = 0;
    std::atomic<int> m_screens{0};
    std::shared_ptr<const ResultsSnapshot> m_last;
};

// The URL of a server listening on the address and port.
QString serverUrl(const QHostAddress &address, quint16 port);

} // namespace velquon
