#pragma once

#include "guardedtcpserver.h"
#include "live/livepages.h"

#include <QAbstractHttpServer>
#include <QHash>
#include <QList>

#include <atomic>
#include <memory>
#include <mutex>

class QWebSocket;

namespace velquon {

// A page of a change as it is sent: its bytes and, for a client that takes gzip, the same
// bytes compressed once (empty until they are, or when zlib refused).
struct PageBody
{
    QByteArray plain;
    QByteArray gzipped;
};

// The pages of one change as the serving threads send them.
struct ServedPages
{
    std::shared_ptr<const RenderedResults> results;
    PageBody json, individual, teams, screen;
};

// The pages of the latest change, one for all the serving threads: every request takes the
// current ones, so a screen told of a change finds it on whichever thread its next request
// lands.
class PageStore
{
public:
    explicit PageStore(std::shared_ptr<const RenderedResults> results);

    std::shared_ptr<const ServedPages> current() const;
    // A new change, served uncompressed until compress() has run on it.
    void publish(std::shared_ptr<const RenderedResults> results);
    // Gzips the pages of the change and adds them, unless a newer change came meanwhile.
    // Runs on the rendering thread, outside the lock.
    void compress(const std::shared_ptr<const RenderedResults> &results);

private:
    mutable std::mutex m_mutex;
    std::shared_ptr<const ServedPages> m_pages;
};

// The HTTP side of one serving thread of the results server: answers GET on that thread's
// connections with the pages of the latest results, refuses every other method with 405,
// and pushes each new change counter to its WebSocket clients, which get the current one as
// they connect.
class LiveService : public QAbstractHttpServer
{
    Q_OBJECT
public:
    // screens: the push clients of all the threads, which this one adds its own to.
    LiveService(GuardedTcpServer *connections,
                std::shared_ptr<const PageStore> pages,
                std::atomic<int> *screens);
    ~LiveService() override;

    // Tells this thread's screens of the change now in the store.
    void pushChange(quint64 change);

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    enum class Found { Yes, No }; // 200 or 404: the only answers a page gets
    void reply(const QHttpServerRequest &request,
               QTcpSocket *socket,
               const PageBody &body,
               const char *type,
               Found found = Found::Yes,
               const char *cache = "no-store");
    void acceptPushClients();
    PageBody archerCard(const std::shared_ptr<const RenderedResults> &results, const QString &bib);

    GuardedTcpServer *m_connections;
    std::shared_ptr<const PageStore> m_pages;
    std::atomic<int> *m_screens;
    // This thread's archer cards of one change, rendered on first request.
    std::shared_ptr<const RenderedResults> m_cardsOf;
    QHash<QString, PageBody> m_archerCards;
    QList<QWebSocket *> m_pushClients;
};

} // namespace velquon
