#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QTcpSocket>

namespace velquon::test {

struct HttpReply
{
    int status = 0; // 0 when no complete response came
    QByteArray head;
    QByteArray body;

    QByteArray header(const QByteArray &name) const
    {
        for (const QByteArray &line : head.split('\n')) {
            if (line.toLower().startsWith(name.toLower() + ':'))
                return line.mid(name.size() + 1).trimmed();
        }
        return {};
    }
};

// Sends raw bytes on the connection and reads one response: the status line and headers,
// then the body by its Content-Length. Each wait is bounded.
inline HttpReply httpExchange(QTcpSocket &socket, const QByteArray &request)
{
    socket.write(request);
    QByteArray data;
    HttpReply reply;
    while (true) {
        const qsizetype headEnd = data.indexOf("\r\n\r\n");
        if (headEnd >= 0) {
            const QByteArray head = data.left(headEnd);
            qsizetype length = 0;
            for (const QByteArray &line : head.split('\n')) {
                if (line.toLower().startsWith("content-length:"))
                    length = line.mid(15).trimmed().toLongLong();
            }
            if (data.size() >= headEnd + 4 + length) {
                reply.head = head;
                reply.status = head.split('\n').first().split(' ').value(1).toInt();
                reply.body = data.mid(headEnd + 4, length);
                return reply;
            }
        }
        if (!socket.waitForReadyRead(5000))
            return reply;
        data += socket.readAll();
    }
}

// One request on a connection of its own to 127.0.0.1.
inline HttpReply httpGet(quint16 port, const QByteArray &target, const QByteArray &method = "GET")
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(5000))
        return {};
    return httpExchange(socket,
                        method + ' ' + target + " HTTP/1.1\r\nHost: 127.0.0.1:"
                                + QByteArray::number(port) + "\r\n\r\n");
}

} // namespace velquon::test
