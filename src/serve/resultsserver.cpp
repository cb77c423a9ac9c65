#include "resultsserver.h"

#include "liveservice.h"

#include <QThread>

#include <sys/resource.h>

namespace velquon {

ResultsServer::ResultsServer(QObject *parent)
    : QObject(parent)
    , m_thread(new QThread(this))
    , m_anchor(std::make_unique<QObject>())
{
    m_thread->setObjectName(QStringLiteral("results server"));
    m_anchor->moveToThread(m_thread);
}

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

} // namespace

QString
ResultsServer::start(const QHostAddress &address, quint16 port, const ConnectionLimits &limits)
{
    stop();
    allowDescriptors(limits.maxConnections);
    m_thread->start();
    QString error;
    LiveService *service = nullptr;
    auto last = m_last;
    QMetaObject::invokeMethod(
            m_anchor.get(),
            [&] {
                auto *listener = new GuardedTcpServer(limits);
                if (!listener->listen(address, port)) {
                    error = listener->serverError() == QAbstractSocket::AddressInUseError
                                    ? tr("ポート %1 は使用中です。別のポート番号を選んでください。")
                                              .arg(port)
                                    : tr("アドレス %1 のポート %2 で待ち受けできません（%3）。")
                                              .arg(address.toString())
                                              .arg(port)
                                              .arg(listener->errorString());
                    delete listener;
                    return;
                }
                service = new LiveService(listener, &m_screens);
                if (last)
                    service->publish(renderResults(*last));
                m_port = listener->serverPort();
            },
            Qt::BlockingQueuedConnection);
    if (!service) {
        m_thread->quit();
        m_thread->wait();
        return error;
    }
    m_service = service;
    m_address = address;
    return QString();
}

void ResultsServer::stop()
{
    if (!m_service)
        return;
    QMetaObject::invokeMethod(
            m_anchor.get(), [this] { delete m_service; }, Qt::BlockingQueuedConnection);
    m_service = nullptr;
    m_thread->quit();
    m_thread->wait();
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
    if (!m_service)
        return;
    LiveService *service = m_service;
    QMetaObject::invokeMethod(
            service,
            [service, shared] { service->publish(renderResults(*shared)); },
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
