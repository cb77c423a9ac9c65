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

namespace {

// The pages of a change as they are sent, gzipped or (until they are) not.
std::shared_ptr<const ServedPages> servedPages(std::shared_ptr<const RenderedResults> results,
                                               bool gzipped)
{
    const auto body = [gzipped](const QByteArray &plain) {
        return PageBody{plain, gzipped ? gzip(plain) : QByteArray()};
    };
    auto pages = std::make_shared<ServedPages>();
    pages->json = body(results->json);
    pages->individual = body(results->individual);
    pages->teams = body(results->teams);
    pages->screen = body(results->screen);
    pages->results = std::move(results);
    return pages;
}

} // namespace

PageStore::PageStore(std::shared_ptr<const RenderedResults> results)
    : m_pages(servedPages(std::move(results), false))
{}

std::shared_ptr<const ServedPages> PageStore::current() const
{
    std::lock_guard lock(m_mutex);
    return m_pages;
}

void PageStore::publish(std::shared_ptr<const RenderedResults> results)
{
    std::shared_ptr<const ServedPages> pages = servedPages(std::move(results), false);
    std::lock_guard lock(m_mutex);
    m_pages = std::move(pages);
}

void PageStore::compress(const std::shared_ptr<const RenderedResults> &results)
{
    std::shared_ptr<const ServedPages> pages = servedPages(results, true);
    std::lock_guard lock(m_mutex);
    if (m_pages->results == results)
        m_pages = std::move(pages);
}

void LiveService::reply(const QHttpServerRequest &request,
                        QTcpSocket *socket,
                        const PageBody &body,
                        const char *type,
                        Found found,
                        const char *cache)
{
    const bool zipped
            = !body.gzipped.isEmpty() && request.value("accept-encoding").contains("gzip");
    const QByteArray &bytes = zipped ? body.gzipped : body.plain;
    // The head goes out in one write and the body as the page's own buffer: the socket
    // shares a large QByteArray instead of copying it, which is most of the work of a reply.
    QByteArray head;
    head.reserve(512);
    head += found == Found::Yes ? "HTTP/1.1 200 OK\r\n" : "HTTP/1.1 404 Not Found\r\n";
    head += "Content-Type: ";
    head += type;
    head += "\r\nCache-Control: ";
    head += cache;
    head += "\r\nContent-Security-Policy: ";
    head += kContentSecurityPolicy;
    head += "\r\nX-Content-Type-Options: nosniff\r\nReferrer-Policy: no-referrer\r\n";
    if (!body.gzipped.isEmpty())
        head += "Vary: Accept-Encoding\r\n";
    if (zipped)
        head += "Content-Encoding: gzip\r\n";
    head += "Content-Length: ";
    head += QByteArray::number(bytes.size());
    head += "\r\n\r\n";
    socket->write(head);
    socket->write(bytes);
}

LiveService::LiveService(GuardedTcpServer *connections,
                         std::shared_ptr<const PageStore> pages,
                         std::atomic<int> *screens)
    : m_connections(connections)
    , m_pages(std::move(pages))
    , m_screens(screens)
{
    bind(connections);
    connect(this,
            &QAbstractHttpServer::newWebSocketConnection,
            this,
            &LiveService::acceptPushClients);
}

LiveService::~LiveService()
{
    for (QWebSocket *client : std::as_const(m_pushClients))
        client->disconnect(this);
    m_screens->fetch_sub(int(m_pushClients.size()));
    qDeleteAll(m_pushClients);
}

void LiveService::pushChange(quint64 change)
{
    const QString text = QString::number(change);
    for (QWebSocket *client : std::as_const(m_pushClients))
        client->sendTextMessage(text);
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
            if (m_pushClients.removeOne(client))
                m_screens->fetch_sub(1);
            client->deleteLater();
        });
        client->sendTextMessage(
                QString::number(m_pages->current()->results->snapshot->change));
        m_screens->fetch_add(1);
    }
}

PageBody LiveService::archerCard(const std::shared_ptr<const RenderedResults> &results,
                                const QString &bib)
{
    if (m_cardsOf != results) {
        m_cardsOf = results;
        m_archerCards.clear();
    }
    auto cached = m_archerCards.constFind(bib);
    if (cached != m_archerCards.constEnd())
        return *cached;
    PageBody page{archerPage(*results->snapshot, bib), {}};
    // Unknown bibs are not kept: a client could fill the memory with them.
    if (results->snapshot->archerIndex(bib) >= 0)
        m_archerCards.insert(bib, page);
    return page;
}

bool LiveService::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    m_connections->requestCompleted(socket);
    // A WebSocket upgrade accepted here, with nothing written, becomes a push client; one
    // to another path is declined and its connection closed.
    if (request.value("upgrade").compare("websocket", Qt::CaseInsensitive) == 0) {
        const bool accepted = request.method() == QHttpServerRequest::Method::Get
                              && request.url().path() == u"/live";
        if (accepted)
            m_connections->becamePushClient(socket);
        return accepted;
    }
    if (request.method() != QHttpServerRequest::Method::Get) {
        makeResponder(request, socket)
                .write({{"Allow", "GET"}, {"Content-Length", "0"}}, Status::MethodNotAllowed);
        return true;
    }
    // The path only chooses among the pages held in memory; it never names a file.
    const std::shared_ptr<const ServedPages> pages = m_pages->current();
    const QString path = request.url().path(QUrl::FullyEncoded);
    static const QString archerPrefix = QStringLiteral("/archer/");
    if (path == u"/")
        reply(request, socket, pages->individual, kHtml);
    else if (path == u"/teams")
        reply(request, socket, pages->teams, kHtml);
    else if (path == u"/screen")
        reply(request, socket, pages->screen, kHtml);
    else if (path == u"/api/v1/results")
        reply(request, socket, pages->json, kJson);
    else if (path == u"/api/v1/change")
        reply(request, socket, {changeJson(pages->results->snapshot->change), {}}, kJson);
    else if (path.startsWith(archerPrefix) && path.size() > archerPrefix.size()) {
        const QString bib = QUrl::fromPercentEncoding(path.mid(archerPrefix.size()).toLatin1());
        reply(request, socket, archerCard(pages->results, bib), kHtml);
    } else if (path == u"/live.js") {
        static const PageBody script{asset(QStringLiteral("live.js")), {}};
        reply(request, socket, script, "text/javascript; charset=utf-8", Found::Yes, "no-cache");
    } else if (path == u"/live.css") {
        static const PageBody style{asset(QStringLiteral("live.css")), {}};
        reply(request, socket, style, "text/css; charset=utf-8", Found::Yes, "no-cache");
    } else {
        static const PageBody missing{
                "<!DOCTYPE html>\n<title>404</title>\n<p>ページがありません。</p>\n", {}};
        reply(request, socket, missing, kHtml, Found::No);
    }
    return true;
}

void LiveService::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket)
{
    makeResponder(request, socket).write(Status::NotFound);
}

} // namespace velquon
