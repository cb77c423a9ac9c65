#pragma once

#include <QHash>
#include <QTcpServer>

#include <chrono>

class QTcpSocket;

namespace velquon {

// The bounds every connection of the results server keeps.
struct ConnectionLimits
{
    int maxConnections = 1000;   // beyond it a new connection is refused, open ones keep working
    int maxHeadBytes = 8 * 1024; // request line and headers of one request
    std::chrono::milliseconds idleTimeout{15000}; // an HTTP connection without traffic is closed
};

// A listening socket that counts its connections. Past maxConnections a new one gets
// "503" and is closed at once; a request whose head grows past maxHeadBytes gets "431" and
// its connection is closed; an HTTP connection idle for idleTimeout is closed. A connection
// taken over by a push client is no longer timed: a screen may wait long for a change.
class GuardedTcpServer : public QTcpServer
{
    Q_OBJECT
public:
    explicit GuardedTcpServer(const ConnectionLimits &limits, QObject *parent = nullptr);

    // HTTP connections and push clients together.
    int openConnections() const { return int(m_http.size()) + m_pushClients; }
    // A complete request was read from the socket: its head count starts again.
    void requestCompleted(QTcpSocket *socket);
    // The socket now carries a push client: it is no longer timed, and counts among the
    // push clients from then on (the push side keeps that count).
    void becamePushClient(QTcpSocket *socket);
    void setPushClients(int count) { m_pushClients = count; }

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    void watch(QTcpSocket *socket);
    void bytesArrived(QTcpSocket *socket);

    ConnectionLimits m_limits;
    QHash<QTcpSocket *, qint64> m_http; // open HTTP connections, with their head bytes
    int m_pushClients = 0;
};

} // namespace velquon
