#pragma once

#include "httpexchange.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSize>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QWebSocket>

#include <csignal>
#include <unistd.h>

namespace velquon::test {

// The distribution's Chromium without a display, driven through its DevTools protocol over
// a WebSocket: it opens one page, and evaluate() runs JavaScript in it. Every wait is
// bounded; the browser and its profile folder go when the object does.
class HeadlessChromium
{
public:
    static QString executable()
    {
        const QString path = QStringLiteral("/usr/bin/chromium");
        return QFileInfo(path).isExecutable() ? path : QString();
    }

    ~HeadlessChromium()
    {
        m_devtools.abort();
        if (m_browser.state() != QProcess::NotRunning) {
            // The browser's helper processes share its process group and go with it.
            ::kill(-pid_t(m_browser.processId()), SIGKILL);
            m_browser.waitForFinished(5000);
        }
        // A helper may still be ending as the browser is reaped: its profile folder goes once
        // nothing writes into it.
        for (int attempt = 0; attempt < 100 && !m_profile.remove(); ++attempt)
            QThread::msleep(20);
    }

    // Opens the page in a window of the given size; an empty text when it is open, else
    // what went wrong.
    QString open(const QUrl &page, const QSize &window)
    {
        m_browser.setProgram(executable());
        m_browser.setArguments(
                {QStringLiteral("--headless"),
                 QStringLiteral("--no-sandbox"),
                 QStringLiteral("--disable-gpu"),
                 QStringLiteral("--disable-quic"),
                 QStringLiteral("--no-first-run"),
                 QStringLiteral("--disable-background-networking"),
                 QStringLiteral("--disable-component-update"),
                 QStringLiteral("--disable-sync"),
                 QStringLiteral("--user-data-dir=") + m_profile.path(),
                 QStringLiteral("--remote-debugging-address=127.0.0.1"),
                 QStringLiteral("--remote-debugging-port=0"),
                 QStringLiteral("--remote-allow-origins=*"),
                 QStringLiteral("--window-size=%1,%2").arg(window.width()).arg(window.height()),
                 page.toString()});
        m_browser.setReadChannel(QProcess::StandardError);
        m_browser.setChildProcessModifier([] { ::setpgid(0, 0); });
        m_browser.start();
        if (!m_browser.waitForStarted(10000))
            return QStringLiteral("chromium did not start");
        // "DevTools listening on ws://127.0.0.1:PORT/devtools/browser/…" names the port.
        static const QRegularExpression listening(QStringLiteral("ws://127\\.0\\.0\\.1:(\\d+)/"));
        QByteArray log;
        int port = 0;
        const auto deadline = QDeadlineTimer(20000);
        while (port == 0 && !deadline.hasExpired()) {
            if (!m_browser.waitForReadyRead(int(deadline.remainingTime())))
                break;
            log += m_browser.readAllStandardError();
            const auto match = listening.match(QString::fromUtf8(log));
            if (match.hasMatch())
                port = match.captured(1).toInt();
        }
        if (port == 0)
            return QStringLiteral("no DevTools port: ") + QString::fromUtf8(log);
        // The browser keeps logging; a full pipe would stop it.
        QObject::connect(&m_browser, &QProcess::readyReadStandardError, [this] {
            m_browser.readAllStandardError();
        });

        QString socketUrl;
        while (socketUrl.isEmpty() && !deadline.hasExpired()) {
            for (const QJsonValue &target :
                 QJsonDocument::fromJson(get(port, "/json/list")).array()) {
                const QJsonObject object = target.toObject();
                if (object["type"].toString() == u"page")
                    socketUrl = object["webSocketDebuggerUrl"].toString();
            }
        }
        if (socketUrl.isEmpty())
            return QStringLiteral("no page to drive");
        QEventLoop loop;
        QObject::connect(&m_devtools, &QWebSocket::connected, &loop, &QEventLoop::quit);
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        QObject::connect(
                &m_devtools, &QWebSocket::textMessageReceived, [this](const QString &text) {
                    const QJsonObject message = QJsonDocument::fromJson(text.toUtf8()).object();
                    if (message.contains("id"))
                        m_replies.insert(message["id"].toInt(), message);
                });
        m_devtools.open(QUrl(socketUrl));
        loop.exec();
        return m_devtools.state() == QAbstractSocket::ConnectedState
                       ? QString()
                       : QStringLiteral("the DevTools connection failed: ")
                                 + m_devtools.errorString() + u' ' + socketUrl;
    }

    // The value of a JavaScript expression in the page, or undefined when it throws or no
    // answer comes within five seconds.
    QJsonValue evaluate(const QString &expression)
    {
        const int id = ++m_lastId;
        const QJsonObject call{
                {"id", id},
                {"method", "Runtime.evaluate"},
                {"params", QJsonObject{{"expression", expression}, {"returnByValue", true}}}};
        m_devtools.sendTextMessage(QString::fromUtf8(QJsonDocument(call).toJson()));
        const auto deadline = QDeadlineTimer(5000);
        while (!m_replies.contains(id) && !deadline.hasExpired()) {
            QEventLoop loop;
            QObject::connect(
                    &m_devtools, &QWebSocket::textMessageReceived, &loop, &QEventLoop::quit);
            QTimer::singleShot(int(deadline.remainingTime()), &loop, &QEventLoop::quit);
            loop.exec();
        }
        const QJsonObject reply = m_replies.take(id);
        return reply["result"].toObject()["result"].toObject()["value"];
    }

private:
    static QByteArray get(int port, const QByteArray &path)
    {
        return httpGet(quint16(port), path).body;
    }

    QTemporaryDir m_profile;
    QProcess m_browser;
    QWebSocket m_devtools;
    QHash<int, QJsonObject> m_replies;
    int m_lastId = 0;
};

} // namespace velquon::test
