/*
 * Runs a throwaway PostgreSQL cluster for the tests. The first start() calls create(), which finds
 * the server programs, makes a private folder under /tmp with an admin password file, launches a
 * watchdog shell, runs initdb and appends settings to postgresql.conf. It then picks a free
 * loopback port, starts the server with pg_ctl, retrying up to five picks, and creates the velquon
 * role and database over the Unix socket. Later start() and stop() calls only restart or stop the
 * same cluster on the same port, which lets tests cut the connection. Every tool runs through
 * runTool, as the postgres user when the process is root, and failures leave their text in
 * m_error.
 */
#include "testpgserver.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <libpq-fe.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

namespace velquon::test {

namespace {

// The superuser initdb creates; it is used only over the socket in createUser, where local
// connections need no password.
constexpr const char *Admin = "vqadmin";
// Two minutes for each tool run.
constexpr int ToolTimeoutMs = 120'000;
constexpr int StartAttempts = 5;

bool asRoot()
{
    return ::geteuid() == 0;
}

// runuser, also where /usr/sbin is not on the PATH.
QString runuser()
{
    // Falls back to the bare name, so QProcess searches PATH and reports its own error if runuser
    // is nowhere.
    QString found = QStandardPaths::findExecutable(QStringLiteral("runuser"));
    if (found.isEmpty())
        found = QStandardPaths::findExecutable(
                QStringLiteral("runuser"),
                {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin"), QStringLiteral("/usr/bin")});
    return found.isEmpty() ? QStringLiteral("runuser") : found;
}

bool hasServerTools(const QString &bin)
{
    // A folder counts only when it has all three of initdb, pg_ctl and postgres.
    return !bin.isEmpty() && QFile::exists(bin + QStringLiteral("/initdb"))
           && QFile::exists(bin + QStringLiteral("/pg_ctl"))
           && QFile::exists(bin + QStringLiteral("/postgres"));
}

// The server programs' folder: pg_config's answer, else the newest Debian version's.
QString findServerBin()
{
    const QString pgConfig = QStandardPaths::findExecutable(QStringLiteral("pg_config"));
    if (!pgConfig.isEmpty()) {
        QProcess process;
        process.start(pgConfig, {QStringLiteral("--bindir")});
        if (process.waitForFinished(30'000) && process.exitCode() == 0) {
            const QString bin = QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
            if (hasServerTools(bin))
                return bin;
        }
    }
    QDir versions(QStringLiteral("/usr/lib/postgresql"));
    const QStringList found
            = versions.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::Reversed);
    for (const QString &version : found) {
        const QString bin = versions.filePath(version + QStringLiteral("/bin"));
        if (hasServerTools(bin))
            return bin;
    }
    return {};
}

QString serverBin()
{
    // The search runs once per process and is shared by missingReason and create.
    static const QString bin = findServerBin();
    return bin;
}

// A port on 127.0.0.1 that no one listens on now (the system's pick).
int freePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return 0;
    // The zeroed port asks the system to choose one; getsockname then reads back the port it
    // chose.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

QString randomHex(int bytes)
{
    QByteArray raw(bytes, Qt::Uninitialized);
    // 16 bytes are filled as four 32-bit words and give 32 hex characters.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(raw.data()), bytes / 4);
    return QString::fromLatin1(raw.toHex());
}

} // namespace

TestPgServer::TestPgServer(Durability durability)
    : m_durability(durability)
{}

TestPgServer::~TestPgServer()
{
    // Immediate mode stops without waiting for connected clients.
    if (m_running)
        runTool(QStringLiteral("pg_ctl"),
                {QStringLiteral("-D"),
                 m_dir->filePath(QStringLiteral("data")),
                 QStringLiteral("-m"),
                 QStringLiteral("immediate"),
                 QStringLiteral("-w"),
                 QStringLiteral("-t"),
                 QStringLiteral("60"),
                 QStringLiteral("stop")},
                ToolTimeoutMs);
    // Ending the watchdog keeps its rm -rf from running; m_dir, destroyed after this body, removes
    // the folder itself.
    if (m_watchdog > 0)
        ::kill(pid_t(m_watchdog), SIGTERM);
}

QString TestPgServer::missingReason()
{
    if (serverBin().isEmpty())
        return QStringLiteral("PostgreSQL server programs (initdb, pg_ctl) not installed: "
                              "no test server");
    return {};
}

bool TestPgServer::runTool(const QString &tool, const QStringList &arguments, int timeoutMs)
{
    QProcess process;
    // Merged channels, so a failure message holds both the tool's output and its errors.
    process.setProcessChannelMode(QProcess::MergedChannels);
    // The server user may not enter the test's folder: the tools run in the cluster's.
    process.setWorkingDirectory(m_dir->path());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The C locale keeps the tools' output independent of the machine's locale.
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    environment.insert(QStringLiteral("LANG"), QStringLiteral("C"));
    process.setProcessEnvironment(environment);
    const QString program = m_bin + u'/' + tool;
    // PostgreSQL refuses to run as root, so a root test process runs the tools as the postgres
    // user.
    if (asRoot())
        process.start(runuser(),
                      QStringList{QStringLiteral("-u"),
                                  QStringLiteral("postgres"),
                                  QStringLiteral("--"),
                                  program}
                              + arguments);
    else
        process.start(program, arguments);
    if (!process.waitForFinished(timeoutMs)) {
        // After a timeout the tool is killed and given up to 10 s to exit.
        process.kill();
        process.waitForFinished(10'000);
        m_error = QStringLiteral("%1 did not finish: %2").arg(tool, process.errorString());
        return false;
    }
    // A crash and a nonzero exit code both count as failure.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        m_error = QStringLiteral("%1 failed (%2): %3")
                          .arg(tool)
                          .arg(process.exitCode())
                          .arg(QString::fromLocal8Bit(process.readAll()));
        return false;
    }
    return true;
}

bool TestPgServer::create()
{
    m_bin = serverBin();
    if (m_bin.isEmpty()) {
        m_error = missingReason();
        return false;
    }
    // A short path in /tmp: the socket's path must stay under 108 bytes, and the server user
    // must reach it.
    m_dir = std::make_unique<QTemporaryDir>(QStringLiteral("/tmp/velquon-pg-XXXXXX"));
    if (!m_dir->isValid()) {
        m_error = QStringLiteral("no temporary folder: %1").arg(m_dir->errorString());
        return false;
    }
    const QString passwordFile = m_dir->filePath(QStringLiteral("admin.pw"));
    {
        QFile file(passwordFile);
        if (!file.open(QIODevice::WriteOnly)) {
            m_error = QStringLiteral("cannot write %1").arg(passwordFile);
            return false;
        }
        file.write(randomHex(16).toLatin1() + '\n');
    }
    // As root, the folder and the password file are handed to postgres so the server user can use
    // them.
    if (asRoot()) {
        const passwd *user = ::getpwnam("postgres");
        if (!user
            || ::chown(QFile::encodeName(m_dir->path()).constData(), user->pw_uid, user->pw_gid)
                       != 0
            || ::chown(QFile::encodeName(passwordFile).constData(), user->pw_uid, user->pw_gid)
                       != 0) {
            m_error = QStringLiteral("running as root, but the system user postgres is missing "
                                     "or cannot own %1")
                              .arg(m_dir->path());
            return false;
        }
    }
    // The watchdog starts before initdb, so a crash during set-up still leaves nothing behind.
    startWatchdog();
    const QString data = m_dir->filePath(QStringLiteral("data"));
    if (!runTool(QStringLiteral("initdb"),
                 {QStringLiteral("-D"),
                  data,
                  QStringLiteral("-U"),
                  QString::fromLatin1(Admin),
                  QStringLiteral("--pwfile=") + passwordFile,
                  QStringLiteral("--auth-local=trust"),
                  QStringLiteral("--auth-host=scram-sha-256"),
                  QStringLiteral("-E"),
                  QStringLiteral("UTF8"),
                  QStringLiteral("--no-locale"),
                  QStringLiteral("--no-sync"),
                  QStringLiteral("--no-instructions")},
                 ToolTimeoutMs))
        return false;
    // Local connections (the socket, in this private folder) are trusted for the set-up;
    // the tests connect over TCP with a password.
    QFile config(data + QStringLiteral("/postgresql.conf"));
    if (!config.open(QIODevice::Append)) {
        m_error = QStringLiteral("cannot write %1").arg(config.fileName());
        return false;
    }
    // The server listens only on loopback and keeps its socket in the private folder.
    config.write(QStringLiteral("\nlisten_addresses = '127.0.0.1'\n"
                                "unix_socket_directories = '%1'\n"
                                "shared_buffers = 32MB\n"
                                "max_connections = 60\n"
                                "log_min_messages = warning\n")
                         .arg(m_dir->path())
                         .toUtf8());
    // Fast durability trades crash safety for speed by turning off fsync and full-page writes.
    if (m_durability == Durability::Fast)
        config.write("fsync = off\nfull_page_writes = off\n");
    config.close();
    // The tests' role password, separate from the admin password file.
    m_password = randomHex(16);
    // Marks set-up as done, so later start() calls only restart the cluster.
    m_created = true;
    return true;
}

bool TestPgServer::startOnPort()
{
    return runTool(QStringLiteral("pg_ctl"),
                   {QStringLiteral("-D"),
                    m_dir->filePath(QStringLiteral("data")),
                    QStringLiteral("-l"),
                    m_dir->filePath(QStringLiteral("server.log")),
                    QStringLiteral("-o"),
                    QStringLiteral("-p %1").arg(m_port),
                    QStringLiteral("-w"),
                    QStringLiteral("-t"),
                    QStringLiteral("90"),
                    QStringLiteral("start")},
                   ToolTimeoutMs);
}

bool TestPgServer::start()
{
    // Starting a running server succeeds without doing anything.
    if (m_running)
        return true;
    if (!m_created) {
        if (!create())
            return false;
        // Another program may take the port between the pick and the start: pick again.
        for (int attempt = 0; attempt < StartAttempts && !m_running; ++attempt) {
            m_port = freePort();
            // A port of 0 counts as a failed attempt without running pg_ctl.
            m_running = m_port > 0 && startOnPort();
        }
        if (!m_running) {
            // The tail of the server log is added to the error to show why the start failed.
            m_error += QStringLiteral("\nserver log:\n") + log();
            return false;
        }
        // The role and the database are created only once; the cluster keeps them across restarts.
        if (!createUser())
            return false;
        return true;
    }
    // Restarts reuse m_port, so existing addresses stay valid.
    m_running = startOnPort();
    if (!m_running)
        m_error += QStringLiteral("\nserver log:\n") + log();
    return m_running;
}

bool TestPgServer::stop()
{
    if (!m_running)
        return true;
    const bool stopped = runTool(QStringLiteral("pg_ctl"),
                                 {QStringLiteral("-D"),
                                  m_dir->filePath(QStringLiteral("data")),
                                  QStringLiteral("-m"),
                                  QStringLiteral("fast"),
                                  QStringLiteral("-w"),
                                  QStringLiteral("-t"),
                                  QStringLiteral("90"),
                                  QStringLiteral("stop")},
                                 ToolTimeoutMs);
    // When pg_ctl fails, m_running stays true and the destructor tries an immediate stop.
    if (stopped)
        m_running = false;
    return stopped;
}

bool TestPgServer::createUser()
{
    const QByteArray socketDir = QFile::encodeName(m_dir->path());
    const QByteArray port = QByteArray::number(m_port);
    const char *keys[] = {"host", "port", "dbname", "user", nullptr};
    // The host is the socket folder, so libpq connects over the Unix socket, where local
    // connections need no password.
    const char *values[] = {socketDir.constData(), port.constData(), "postgres", Admin, nullptr};
    PGconn *conn = PQconnectdbParams(keys, values, 0);
    bool done = PQstatus(conn) == CONNECTION_OK;
    // The password is random hex: nothing in it can change what the statement does.
    const QByteArray statements[] = {
            "CREATE ROLE velquon LOGIN PASSWORD '" + m_password.toLatin1() + "'",
            "CREATE DATABASE velquon OWNER velquon",
    };
    for (const QByteArray &sql : statements) {
        // A failed connection skips both statements, and the first failed statement skips the
        // rest.
        if (!done)
            break;
        PGresult *result = PQexec(conn, sql.constData());
        done = PQresultStatus(result) == PGRES_COMMAND_OK;
        PQclear(result);
    }
    if (!done)
        m_error = QStringLiteral("cannot create the test user: %1")
                          .arg(QString::fromUtf8(PQerrorMessage(conn)));
    // The connection is finished on every path, including a failed connection.
    PQfinish(conn);
    return done;
}

void TestPgServer::startWatchdog()
{
    // Should this process die without its destructor, neither the server nor its folder
    // outlives it.
    const QString stop = QStringLiteral("'%1/pg_ctl' -D '%2/data' -m immediate stop")
                                 .arg(m_bin, m_dir->path());
    // The shell checks every 2 s whether the test process is still alive; once it is gone, it
    // stops the server in immediate mode and deletes the folder, as postgres when the test runs as
    // root.
    const QString script
            = QStringLiteral("while kill -0 %1 2>/dev/null; do sleep 2; done; %2; rm -rf '%3'")
                      .arg(QCoreApplication::applicationPid())
                      .arg(asRoot() ? u'\'' + runuser() + QStringLiteral("' -u postgres -- ") + stop
                                    : stop,
                           m_dir->path());
    QProcess watchdog;
    watchdog.setProgram(QStringLiteral("/bin/sh"));
    watchdog.setArguments({QStringLiteral("-c"), script});
    watchdog.setWorkingDirectory(QStringLiteral("/"));
    // Not holding the test's output open: the test runner waits for it to close.
    watchdog.setStandardInputFile(QProcess::nullDevice());
    watchdog.setStandardOutputFile(QProcess::nullDevice());
    watchdog.setStandardErrorFile(QProcess::nullDevice());
    // Started detached so it outlives this process; m_watchdog gets its process id.
    watchdog.startDetached(&m_watchdog);
}

QString TestPgServer::log() const
{
    QFile file(m_dir->filePath(QStringLiteral("server.log")));
    // Only the last 4000 bytes are returned, to keep error messages short.
    return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll().right(4000))
                                          : QString();
}

ShareAddress TestPgServer::address() const
{
    ShareAddress address;
    address.host = QStringLiteral("127.0.0.1");
    address.port = m_port;
    address.database = QStringLiteral("velquon");
    address.user = QStringLiteral("velquon");
    address.password = m_password;
    address.sslmode = QStringLiteral("disable");
    return address;
}

} // namespace velquon::test
