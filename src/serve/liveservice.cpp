#include "liveservice.h"

#include <QFile>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QTcpSocket>
#include <QWebSocket>

namespace velquon {

namespace {

using Status = QHttpServerResponder::StatusCode;

// Scripts and styles come from this server only, never from the page's own text; the
// push connection goes back to where the page came from.
constexpr char kContentSecurityPolicy[]
        = "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self'; "
          "connect-src 'self'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'";

constexpr char kHtml[] = "text/html; charset=utf-8";
constexpr char kJson[] = "application/json; charset=utf-8";

QByteArray asset(const QString &name)
{
    QFile file(QStringLiteral(":/velquon/serve/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void reply(QHttpServerResponder &responder,
           const QByteArray &body,
           const char *type,
           Status status = Status::Ok,
           const char *cache = "no-store")
{
    responder.write(body,
                    {{"Content-Type", type},
                     {"Cache-Control", cache},
                     {"Content-Security-Policy", kContentSecurityPolicy},
                     {"X-Content-Type-Options", "nosniff"},
                     {"Referrer-Policy", "no-referrer"}},
                    status);
}

} // namespace

LiveService::LiveService(GuardedTcpServer *listener, std::atomic<int> *screens)
    : m_listener(listener)
    , m_screens(screens)
    , m_results(renderResults(ResultsSnapshot()))
{
    bind(listener);
    connect(this,
            &QAbstractHttpServer::newWebSocketConnection,
            this,
            &LiveService::acceptPushClients);
}

LiveService::~LiveService()
{
    for (QWebSocket *client : std::as_const(m_pushClients))
        client->disconnect(this);
    qDeleteAll(m_pushClients);
    m_screens->store(0);
}

void LiveService::publish(std::shared_ptr<const RenderedResults> results)
{
    m_results = std::move(results);
    m_archerCards.clear();
    const QString change = QString::number(m_results->snapshot->change);
    for (QWebSocket *client : std::as_const(m_pushClients))
        client->sendTextMessage(change);
}

void LiveService::acceptPushClients()
{
    while (hasPendingWebSocketConnections()) {
        QWebSocket *client = nextPendingWebSocketConnection().release();
        client->setParent(this);
        // Clients only listen; anything they send is small and ignored.
        client->setMaxAllowedIncomingFrameSize(1024);
        client->setMaxAllowedIncomingMessageSize(1024);
        m_pushClients.append(client);
        connect(client, &QWebSocket::disconnected, this, [this, client] {
            m_pushClients.removeOne(client);
            client->deleteLater();
            screensChanged();
        });
        client->sendTextMessage(QString::number(m_results->snapshot->change));
        screensChanged();
    }
}

void LiveService::screensChanged()
{
    m_listener->setPushClients(int(m_pushClients.size()));
    m_screens->store(int(m_pushClients.size()));
}

QByteArray LiveService::archerCard(const QString &bib)
{
    auto cached = m_archerCards.constFind(bib);
    if (cached != m_archerCards.constEnd())
        return *cached;
    const QByteArray page = archerPage(*m_results->snapshot, bib);
    if (m_results->snapshot->archerIndex(bib) >= 0)
        m_archerCards.insert(bib, page);
    return page;
}

bool LiveService::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    m_listener->requestCompleted(socket);
    // A WebSocket upgrade accepted here, with nothing written, becomes a push client; one
    // to another path is declined and its connection closed.
    if (request.value("upgrade").compare("websocket", Qt::CaseInsensitive) == 0) {
        const bool accepted = request.method() == QHttpServerRequest::Method::Get
                              && request.url().path() == u"/live";
        if (accepted)
            m_listener->becamePushClient(socket);
        return accepted;
    }
    QHttpServerResponder responder = makeResponder(request, socket);
    if (request.method() != QHttpServerRequest::Method::Get) {
        responder.write({{"Allow", "GET"}, {"Content-Length", "0"}}, Status::MethodNotAllowed);
        return true;
    }
    // The path only chooses among the pages held in memory; it never names a file.
    const QString path = request.url().path(QUrl::FullyEncoded);
    static const QString archerPrefix = QStringLiteral("/archer/");
    const RenderedResults &results = *m_results;
    if (path == u"/")
        reply(responder, results.individual, kHtml);
    else if (path == u"/teams")
        reply(responder, results.teams, kHtml);
    else if (path == u"/screen")
        reply(responder, results.screen, kHtml);
    else if (path == u"/api/v1/results")
        reply(responder, results.json, kJson);
    else if (path == u"/api/v1/change")
        reply(responder, changeJson(results.snapshot->change), kJson);
    else if (path.startsWith(archerPrefix) && path.size() > archerPrefix.size()) {
        const QString bib = QUrl::fromPercentEncoding(path.mid(archerPrefix.size()).toLatin1());
        reply(responder, archerCard(bib), kHtml);
    } else if (path == u"/live.js") {
        static const QByteArray script = asset(QStringLiteral("live.js"));
        reply(responder, script, "text/javascript; charset=utf-8", Status::Ok, "no-cache");
    } else if (path == u"/live.css") {
        static const QByteArray style = asset(QStringLiteral("live.css"));
        reply(responder, style, "text/css; charset=utf-8", Status::Ok, "no-cache");
    } else
        reply(responder,
              "<!DOCTYPE html>\n<title>404</title>\n<p>ページがありません。</p>\n",
              kHtml,
              Status::NotFound);
    return true;
}

void LiveService::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket)
{
    makeResponder(request, socket).write(Status::NotFound);
}

} // namespace velquon
