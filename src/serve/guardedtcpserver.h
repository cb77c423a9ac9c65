#pragma once

#include <QHash>
#include <QTcpServer>

#include <atomic>
#include <chrono>
#include <memory>

class QTcpSocket;

namespace velquon {

// The bounds every connection of the results server keeps.
struct ConnectionLimits
{
    int maxConnections = 1000;   // beyond it a new connection is refused, open ones keep working
    int maxHeadBytes = 8 * 1024; // request line and headers of one request
    std::chrono::milliseconds idleTimeout{15000}; // an HTTP connection without traffic is closed
};

// The connections open on all of the server's threads, HTTP connections and push clients
// together: each counts from the moment it is accepted until its socket is gone.
using ConnectionCount = std::shared_ptr<std::atomic<int>>;

// One serving thread's listening socket, which counts its connections with the other
// threads'. Past maxConnections a new one gets "503" and is closed at once; a request whose
// head grows past maxHeadBytes gets "431" and its connection is closed; an HTTP connection
// idle for idleTimeout is closed. A connection taken over by a push client is no longer
// timed: a screen may wait long for a change.
//
// Every serving thread listens on the same socket (its own duplicate of the descriptor), so
// whichever thread is free takes the next connection.
class GuardedTcpServer : public QTcpServer
{
    Q_OBJECT
public:
    GuardedTcpServer(const ConnectionLimits &limits, ConnectionCount open, QObject *parent = nullptr);

    // A complete request was read from the socket: its head count starts again.
    void requestCompleted(QTcpSocket *socket);
    // The socket now carries a push client: it is no longer timed.
    void becamePushClient(QTcpSocket *socket);

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    void watch(QTcpSocket *socket);
    void bytesArrived(QTcpSocket *socket);

    ConnectionLimits m_limits;
    ConnectionCount m_open;
    QHash<QTcpSocket *, qint64> m_http; // this thread's HTTP connections, with their head bytes
};

} // namespace velquon
