#pragma once

#include "guardedtcpserver.h"
#include "live/resultssnapshot.h"

#include <QHostAddress>
#include <QObject>
#include <QString>

#include <atomic>
#include <memory>

class QThread;

namespace velquon {

class LiveService;

// The live results server: pages and JSON for every screen in the hall, each change
// pushed to them. It runs on a thread of its own, so its clients never hold up the sheet;
// it only reads the snapshots it is given and never touches the sheet or its file.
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

    bool isRunning() const { return m_service != nullptr; }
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
    QThread *m_thread;
    std::unique_ptr<QObject> m_anchor; // lives on the server's thread: calls run there
    LiveService *m_service = nullptr;
    QHostAddress m_address;
    quint16 m_port = 0;
    std::atomic<int> m_screens{0};
    std::shared_ptr<const ResultsSnapshot> m_last;
};

// The URL of a server listening on the address and port.
QString serverUrl(const QHostAddress &address, quint16 port);

} // namespace velquon
