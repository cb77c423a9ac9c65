#include "liveservice.h"

#include <QFile>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QTcpSocket>
#include <QWebSocket>

#include <zlib.h>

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

// The bytes in the gzip format, compressed once per change; empty when zlib refuses.
QByteArray gzip(const QByteArray &data)
{
    z_stream stream{};
    // 15 + 16: a gzip header and trailer around the deflate stream. Level 6 takes a 999-archer
    // sheet's pages to about a tenth in a few milliseconds.
    if (deflateInit2(&stream, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    QByteArray out(qsizetype(deflateBound(&stream, uLong(data.size()))), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.data()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    const int result = deflate(&stream, Z_FINISH);
    out.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return result == Z_STREAM_END ? out : QByteArray();
}

} // namespace

void LiveService::reply(const QHttpServerRequest &request,
                        QTcpSocket *socket,
                        const Body &body,
                        const char *type,
                        int status,
                        const char *cache)
{
    const bool zipped
            = !body.gzipped.isEmpty() && request.value("accept-encoding").contains("gzip");
    const QByteArray &bytes = zipped ? body.gzipped : body.plain;
    QHttpServerResponder responder = makeResponder(request, socket);
    responder.writeStatusLine(Status(status));
    responder.writeHeader("Content-Type", type);
    responder.writeHeader("Cache-Control", cache);
    responder.writeHeader("Content-Security-Policy", kContentSecurityPolicy);
    responder.writeHeader("X-Content-Type-Options", "nosniff");
    responder.writeHeader("Referrer-Policy", "no-referrer");
    if (!body.gzipped.isEmpty())
        responder.writeHeader("Vary", "Accept-Encoding");
    if (zipped)
        responder.writeHeader("Content-Encoding", "gzip");
    responder.writeHeader("Content-Length", QByteArray::number(bytes.size()));
    responder.writeBody(bytes);
}

LiveService::LiveService(GuardedTcpServer *listener, std::atomic<int> *screens)
    : m_listener(listener)
    , m_screens(screens)
{
    publish(renderResults(ResultsSnapshot()));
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
    m_json = {m_results->json, {}};
    m_individual = {m_results->individual, {}};
    m_teams = {m_results->teams, {}};
    m_screen = {m_results->screen, {}};
    m_archerCards.clear();
    const QString change = QString::number(m_results->snapshot->change);
    for (QWebSocket *client : std::as_const(m_pushClients))
        client->sendTextMessage(change);
    // The screens hear of the change first; the bodies are gzipped once the pushes are on
    // their way, and go uncompressed until then.
    QMetaObject::invokeMethod(
            this,
            [this, compressing = m_results] {
                if (m_results != compressing)
                    return;
                for (Body *body : {&m_json, &m_individual, &m_teams, &m_screen})
                    body->gzipped = gzip(body->plain);
            },
            Qt::QueuedConnection);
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

const LiveService::Body &LiveService::archerCard(const QString &bib)
{
    auto cached = m_archerCards.constFind(bib);
    if (cached != m_archerCards.constEnd())
        return *cached;
    // Unknown bibs are not kept: a client could fill the memory with them.
    static thread_local Body unknown;
    Body page{archerPage(*m_results->snapshot, bib), {}};
    if (m_results->snapshot->archerIndex(bib) < 0) {
        unknown = std::move(page);
        return unknown;
    }
    return *m_archerCards.insert(bib, page);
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
    if (request.method() != QHttpServerRequest::Method::Get) {
        makeResponder(request, socket)
                .write({{"Allow", "GET"}, {"Content-Length", "0"}}, Status::MethodNotAllowed);
        return true;
    }
    // The path only chooses among the pages held in memory; it never names a file.
    const QString path = request.url().path(QUrl::FullyEncoded);
    static const QString archerPrefix = QStringLiteral("/archer/");
    if (path == u"/")
        reply(request, socket, m_individual, kHtml);
    else if (path == u"/teams")
        reply(request, socket, m_teams, kHtml);
    else if (path == u"/screen")
        reply(request, socket, m_screen, kHtml);
    else if (path == u"/api/v1/results")
        reply(request, socket, m_json, kJson);
    else if (path == u"/api/v1/change")
        reply(request, socket, {changeJson(m_results->snapshot->change), {}}, kJson);
    else if (path.startsWith(archerPrefix) && path.size() > archerPrefix.size()) {
        const QString bib = QUrl::fromPercentEncoding(path.mid(archerPrefix.size()).toLatin1());
        reply(request, socket, archerCard(bib), kHtml);
    } else if (path == u"/live.js") {
        static const Body script{asset(QStringLiteral("live.js")), {}};
        reply(request, socket, script, "text/javascript; charset=utf-8", 200, "no-cache");
    } else if (path == u"/live.css") {
        static const Body style{asset(QStringLiteral("live.css")), {}};
        reply(request, socket, style, "text/css; charset=utf-8", 200, "no-cache");
    } else {
        static const Body missing{
                "<!DOCTYPE html>\n<title>404</title>\n<p>ページがありません。</p>\n", {}};
        reply(request, socket, missing, kHtml, 404);
    }
    return true;
}

void LiveService::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket)
{
    makeResponder(request, socket).write(Status::NotFound);
}

} // namespace velquon
