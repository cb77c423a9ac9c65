#pragma once

#include <QByteArray>
#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>

#include <functional>

namespace velquon {

class ResultsServer;

// Serves a sheet file and follows it on disk: whenever its bytes change (a save from any
// program, which may replace the file by a new one) the results are built anew and
// published as the next change. The watcher reports most saves at once; a re-check every
// second catches the rest. The file is only read.
class SheetFileFollower : public QObject
{
    Q_OBJECT
public:
    // Teams are totalled over their best teamTopCount archers.
    SheetFileFollower(const QString &fileName,
                      int teamTopCount,
                      bool hideNames,
                      ResultsServer &server);

    // Reads the file and publishes it if its bytes changed; a file that cannot be read
    // now keeps the last results on the screens and reports why. False when it could not
    // be read.
    bool recheck();

    quint64 change() const { return m_change; }
    // Why the last read failed; empty after one that worked.
    const QString &problem() const { return m_lastProblem; }

    // A load that failed ("ファイル %s は開けません", …), or empty after one that worked again.
    std::function<void(const QString &message)> onProblem;

private:
    void watchAgain();

    QString m_fileName;
    int m_teamTopCount;
    bool m_hideNames;
    ResultsServer &m_server;
    QFileSystemWatcher m_watcher;
    QTimer m_settle;  // a save often comes in several writes: read once they are done
    QTimer m_recheck; // the fallback when no notification comes
    QByteArray m_lastContent;
    bool m_loaded = false;
    QString m_lastProblem;
    quint64 m_change = 0;
};

} // namespace velquon
