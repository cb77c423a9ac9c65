#include "filelock.h"

#include <QDir>
#include <QFile>
#include <QSysInfo>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velquon {

namespace {

// Clears whatever at the path is not a regular file; false when it cannot be cleared.
bool clearNonFile(const QByteArray &path)
{
    struct stat info;
    if (::lstat(path.constData(), &info) != 0)
        return errno == ENOENT;
    if (S_ISREG(info.st_mode))
        return true;
    if (S_ISDIR(info.st_mode))
        return QDir(QFile::decodeName(path)).removeRecursively();
    return ::unlink(path.constData()) == 0;
}

QString hostName()
{
    return QSysInfo::machineHostName();
}

} // namespace

std::unique_ptr<FileLock> FileLock::take(const QString &path, Outcome &outcome)
{
    outcome = Outcome::Failed;
    const QByteArray name = QFile::encodeName(path);
    if (!clearNonFile(name))
        return nullptr;
    const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return nullptr;
    int locked;
    do {
        locked = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        outcome = errno == EWOULDBLOCK ? Outcome::HeldByARunningProgram : Outcome::Failed;
        ::close(fd);
        return nullptr;
    }
    // What the last holder wrote: its process number and host, one to a line.
    char buffer[512];
    const ssize_t size = ::pread(fd, buffer, sizeof buffer, 0);
    const QList<QByteArray> lines = QByteArray(buffer, std::max<ssize_t>(size, 0)).split('\n');
    QString previousHost;
    if (lines.size() > 1 && !lines[1].trimmed().isEmpty()
        && QString::fromUtf8(lines[1].trimmed()) != hostName())
        previousHost = QString::fromUtf8(lines[1].trimmed());

    const QByteArray record
            = QByteArray::number(qint64(::getpid())) + '\n' + hostName().toUtf8() + '\n';
    // Only a note for people: the hold is the lock itself, so a failed note changes nothing.
    [[maybe_unused]] const bool noted
            = ::ftruncate(fd, 0) == 0 && ::pwrite(fd, record.constData(), record.size(), 0) > 0;
    outcome = Outcome::Taken;
    return std::unique_ptr<FileLock>(new FileLock(path, fd, previousHost));
}

FileLock::FileLock(const QString &path, int fd, const QString &previousHost)
    : m_path(path)
    , m_fd(fd)
    , m_previousHost(previousHost)
{}

FileLock::~FileLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void FileLock::removeFile()
{
    ::unlink(QFile::encodeName(m_path).constData());
    ::close(m_fd);
    m_fd = -1;
}

} // namespace velquon
