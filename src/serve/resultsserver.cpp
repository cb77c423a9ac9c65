#include "resultsserver.h"

#include "liveservice.h"

#include <QThread>

#include <algorithm>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace velquon {

ResultsServer::ResultsServer(QObject *parent)
    : QObject(parent)
{}

ResultsServer::~ResultsServer()
{
    stop();
}

namespace {

// Each connection takes a file descriptor: a process started with the common soft limit of
// 1024 raises it toward the hard one, so the connection limit, not the descriptors, is what
// refuses a client.
void allowDescriptors(int connections)
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return;
    const rlim_t wanted = rlim_t(connections) + 256;
    if (limit.rlim_cur < wanted) {
        limit.rlim_cur = std::min(wanted, limit.rlim_max);
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

// Serving threads: one per processor, at least two so one slow client's thread never holds
// up the others, and a few at most, since the work of a reply is mostly the kernel's copy.
int servingThreadCount()
{
    return std::clamp(QThread::idealThreadCount(), 2, 4);
}

// The operator's message for a port the server could not listen on.
QString listenError(const QTcpServer &server, const QHostAddress &address, quint16 port)
{
    if (server.serverError() == QAbstractSocket::AddressInUseError)
        return ResultsServer::tr("ポート %1 は使用中です。別のポート番号を選んでください。").arg(port);
    return ResultsServer::tr("アドレス %1 のポート %2 で待ち受けできません（%3）。")
            .arg(address.toString())
            .arg(port)
            .arg(server.errorString());
}

// Lets another serving thread accept on the same listening socket, through a duplicate of
// its descriptor. False (and nothing left open) when the system refuses.
bool shareListeningSocket(QTcpServer *server, qintptr listening)
{
    const int duplicate = ::fcntl(int(listening), F_DUPFD_CLOEXEC, 0);
    if (duplicate < 0)
        return false;
    if (server->setSocketDescriptor(duplicate))
        return true;
    ::close(duplicate);
    return false;
}

} // namespace

ResultsServer::Thread ResultsServer::startThread(const QString &name, QObject *parent)
{
    Thread started;
    started.thread = new QThread(parent);
    started.thread->setObjectName(name);
    started.anchor = std::make_unique<QObject>();
    started.anchor->moveToThread(started.thread);
    started.thread->start();
    return started;
}

void ResultsServer::endThread(Thread &thread)
{
    thread.thread->quit();
    thread.thread->wait();
    thread.anchor.reset();
    delete thread.thread;
    thread.thread = nullptr;
}

QString
ResultsServer::start(const QHostAddress &address, quint16 port, const ConnectionLimits &limits)
{
    stop();
    allowDescriptors(limits.maxConnections);
    m_screens.store(0);
    const auto open = std::make_shared<std::atomic<int>>(0);
    // The results published before the start are served from the first request on.
    const std::shared_ptr<const RenderedResults> rendered
            = renderResults(m_last ? *m_last : ResultsSnapshot());
    auto pages = std::make_shared<PageStore>(rendered);

    // The first serving thread listens; the others take duplicates of its socket.
    QString error;
    qintptr listening = -1;
    const int threads = servingThreadCount();
    for (int i = 0; i < threads && (i == 0 || listening >= 0); ++i) {
        Thread serving = startThread(QStringLiteral("results server %1").arg(i + 1), this);
        LiveService *service = nullptr;
        QMetaObject::invokeMethod(
                serving.anchor.get(),
                [&] {
                    auto *guarded = new GuardedTcpServer(limits, open);
                    const bool ready = i == 0 ? guarded->listen(address, port)
                                              : shareListeningSocket(guarded, listening);
                    if (!ready) {
                        if (i == 0)
                            error = listenError(*guarded, address, port);
                        delete guarded;
                        return;
                    }
                    if (i == 0) {
                        listening = guarded->socketDescriptor();
                        m_port = guarded->serverPort();
                    }
                    service = new LiveService(guarded, pages, &m_screens);
                },
                Qt::BlockingQueuedConnection);
        if (!service) {
            endThread(serving);
            break;
        }
        m_serving.push_back(std::move(serving));
        m_services.append(service);
    }
    if (m_services.isEmpty())
        return error;

    m_pages = pages;
    m_rendering = startThread(QStringLiteral("results rendering"), this);
    m_address = address;
    QMetaObject::invokeMethod(
            m_rendering.anchor.get(), [pages, rendered] { pages->compress(rendered); },
            Qt::QueuedConnection);
    return QString();
}

void ResultsServer::stop()
{
    if (m_services.isEmpty())
        return;
    // A change being rendered is finished first (one not begun is dropped: the next start
    // renders the last one again). The serving threads then close their connections and
    // their duplicates of the listening socket, which frees the port.
    endThread(m_rendering);
    for (std::size_t i = 0; i < m_serving.size(); ++i) {
        LiveService *service = m_services.at(qsizetype(i));
        QMetaObject::invokeMethod(
                m_serving[i].anchor.get(), [service] { delete service; },
                Qt::BlockingQueuedConnection);
        endThread(m_serving[i]);
    }
    m_serving.clear();
    m_services.clear();
    m_pages.reset();
    m_screens.store(0);
}

QString ResultsServer::url() const
{
    return serverUrl(m_address, m_port);
}

void ResultsServer::publish(ResultsSnapshot snapshot)
{
    auto shared = std::make_shared<const ResultsSnapshot>(std::move(snapshot));
    m_last = shared;
    if (m_services.isEmpty())
        return;
    // Rendered and compressed once, on the rendering thread. The new pages are in the store
    // before any screen hears of them, so a screen's next request finds them on every thread.
    QMetaObject::invokeMethod(
            m_rendering.anchor.get(),
            [services = m_services, pages = m_pages, shared] {
                const std::shared_ptr<const RenderedResults> rendered = renderResults(*shared);
                pages->publish(rendered);
                const quint64 change = shared->change;
                for (LiveService *service : services)
                    QMetaObject::invokeMethod(
                            service, [service, change] { service->pushChange(change); },
                            Qt::QueuedConnection);
                pages->compress(rendered);
            },
            Qt::QueuedConnection);
}

QString serverUrl(const QHostAddress &address, quint16 port)
{
    QString host = address.toString();
    if (address.protocol() == QAbstractSocket::IPv6Protocol)
        host = u'[' + host + u']';
    return QStringLiteral("http://%1:%2/").arg(host).arg(port);
}

} // namespace velquon
