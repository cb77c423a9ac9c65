#pragma once

#include "guardedtcpserver.h"
#include "live/livepages.h"

#include <QAbstractHttpServer>
#include <QHash>
#include <QList>

#include <atomic>
#include <memory>

class QWebSocket;

namespace velquon {

// The HTTP side of the results server, living on the server's thread: answers GET with
// the pages of the latest results, refuses every other method with 405, and pushes each
// new change counter to every WebSocket client, which gets the current one as it connects.
class LiveService : public QAbstractHttpServer
{
    Q_OBJECT
public:
    LiveService(GuardedTcpServer *listener, std::atomic<int> *screens);
    ~LiveService() override;

    void publish(std::shared_ptr<const RenderedResults> results);

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    // A page of the change as it is sent: its bytes and, for a client that takes gzip, the
    // same bytes compressed once.
    struct Body
    {
        QByteArray plain;
        QByteArray gzipped;
    };
    void reply(const QHttpServerRequest &request,
               QTcpSocket *socket,
               const Body &body,
               const char *type,
               int status = 200,
               const char *cache = "no-store");
    void acceptPushClients();
    void screensChanged();
    const Body &archerCard(const QString &bib);

    GuardedTcpServer *m_listener;
    std::atomic<int> *m_screens;
    std::shared_ptr<const RenderedResults> m_results;
    Body m_json, m_individual, m_teams, m_screen;
    QHash<QString, Body> m_archerCards; // rendered once per change, on first request
    QList<QWebSocket *> m_pushClients;
};

} // namespace velquon
