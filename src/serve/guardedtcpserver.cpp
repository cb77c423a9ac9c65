#include "guardedtcpserver.h"

#include <QTcpSocket>
#include <QTimer>

namespace velquon {

namespace {

void refuse(QTcpSocket *socket, QByteArrayView statusLine)
{
    socket->write("HTTP/1.1 ");
    socket->write(statusLine.data(), statusLine.size());
    socket->write("\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    socket->disconnectFromHost();
}

} // namespace

GuardedTcpServer::GuardedTcpServer(const ConnectionLimits &limits,
                                   ConnectionCount open,
                                   QObject *parent)
    : QTcpServer(parent)
    , m_limits(limits)
    , m_open(std::move(open))
{
    // A failed accept (the process or the system out of descriptors or memory) makes the
    // server pause accepting, for good unless told otherwise: it tries again a moment later.
    connect(this, &QTcpServer::acceptError, this, [this] {
        QTimer::singleShot(std::chrono::milliseconds(500), this, &QTcpServer::resumeAccepting);
    });
}

void GuardedTcpServer::incomingConnection(qintptr descriptor)
{
    auto *socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    // Counted before it is checked, so two threads taking the last free place at once
    // cannot both pass the limit.
    if (m_open->fetch_add(1) >= m_limits.maxConnections) {
        m_open->fetch_sub(1);
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        refuse(socket, "503 Service Unavailable");
        return;
    }
    // A reply leaves in more than one segment; with Nagle's rule its last one would wait for
    // the client's delayed acknowledgement (40 ms on Linux) on every keep-alive request.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    // The socket lives as long as its connection, whether it stays HTTP or carries a push
    // client, so its end is where the connection stops counting. A child of the socket tells
    // it: the HTTP server drops the socket's own signal connections when a push client takes
    // it over.
    auto *lifetime = new QObject(socket);
    connect(lifetime, &QObject::destroyed, this, [this, socket] {
        m_http.remove(socket);
        m_open->fetch_sub(1);
    });
    watch(socket);
    addPendingConnection(socket);
}

void GuardedTcpServer::watch(QTcpSocket *socket)
{
    m_http.insert(socket, 0);
    // Connected before the HTTP server's own handler, so it sees the bytes first.
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { bytesArrived(socket); });

    auto *idle = new QTimer(socket);
    idle->setObjectName(QStringLiteral("idle"));
    idle->setSingleShot(true);
    idle->setInterval(m_limits.idleTimeout);
    connect(idle, &QTimer::timeout, socket, &QTcpSocket::abort);
    const auto restart = [idle] { idle->start(); };
    connect(socket, &QTcpSocket::readyRead, idle, restart);
    connect(socket, &QTcpSocket::bytesWritten, idle, restart);
    idle->start();
}

void GuardedTcpServer::bytesArrived(QTcpSocket *socket)
{
    auto counted = m_http.find(socket);
    if (counted == m_http.end())
        return;
    *counted += socket->bytesAvailable();
    if (*counted > m_limits.maxHeadBytes) {
        // Nothing more of this connection reaches the HTTP parser.
        *counted = 0;
        QObject::disconnect(socket, &QTcpSocket::readyRead, nullptr, nullptr);
        socket->readAll();
        refuse(socket, "431 Request Header Fields Too Large");
    }
}

void GuardedTcpServer::requestCompleted(QTcpSocket *socket)
{
    auto counted = m_http.find(socket);
    if (counted != m_http.end())
        *counted = 0;
}

void GuardedTcpServer::becamePushClient(QTcpSocket *socket)
{
    m_http.remove(socket);
    delete socket->findChild<QTimer *>(QStringLiteral("idle"), Qt::FindDirectChildrenOnly);
}

} // namespace velquon
