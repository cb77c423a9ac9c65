#pragma once

#include "sharedatabase.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace velquon::test {

// A throwaway PostgreSQL server for tests: a cluster of its own in a temporary folder,
// listening on 127.0.0.1 on a free port it picks (tests run side by side) and on a socket in
// that folder, with one user `velquon` (a password, scram-sha-256) owning one database
// `velquon`, as a club sets it up. As root (CI) the server runs as the system user postgres,
// since PostgreSQL refuses to run as root. Built for speed, not safety (fsync off), unless
// asked to write as a real server does (Durability::Safe: the benchmarks).
//
//   TestPgServer server;
//   if (!TestPgServer::missingReason().isEmpty()) GTEST_SKIP() << …;
//   ASSERT_TRUE(server.start()) << server.error().toStdString();
//   ShareDatabase db(server.address());
//
// The destructor stops the server at once and removes the folder; should the test process
// die, a watchdog does the same shortly after.
class TestPgServer
{
public:
    enum class Durability { Fast, Safe };
    explicit TestPgServer(Durability durability = Durability::Fast);
    ~TestPgServer();
    TestPgServer(const TestPgServer &) = delete;
    TestPgServer &operator=(const TestPgServer &) = delete;

    // Why no server can be run here (the PostgreSQL programs are not installed), or empty.
    static QString missingReason();

    // The first call creates the cluster, picks the port and starts the server; later calls
    // start the same cluster again on the same port. Waits until it takes connections
    // (bounded); false with error() set when it does not.
    bool start();
    // Stops the server (its connections are closed); the cluster and port stay for start().
    bool stop();
    bool running() const { return m_running; }
    // What went wrong, with the server's log.
    QString error() const { return m_error; }

    // The user velquon with its password, database velquon, 127.0.0.1, the port, no SSL.
    ShareAddress address() const;
    int port() const { return m_port; }

private:
    bool create();
    bool startOnPort();
    bool createUser();
    bool runTool(const QString &tool, const QStringList &arguments, int timeoutMs);
    void startWatchdog();
    QString log() const;

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_bin;
    QString m_password;
    QString m_error;
    Durability m_durability;
    int m_port = 0;
    bool m_created = false;
    bool m_running = false;
    qint64 m_watchdog = 0;
};

} // namespace velquon::test
