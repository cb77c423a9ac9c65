#include "atomicwrite.h"

#include "text/failure.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <atomic>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace velquon {

namespace {

constexpr int kNoFault = -1;
std::atomic<int> g_faultStep{kNoFault};
std::atomic<int> g_faultError{0};

// True (errno set) when a test made this step fail.
bool injectedFault(WriteStep step)
{
    if (g_faultStep.load() != int(step))
        return false;
    errno = g_faultError.load();
    return true;
}

Failure cannotCreate(const QString &path)
{
    return Failure(QStringLiteral("ファイル %1 を作成できません").arg(path));
}

Failure writeError()
{
    return Failure(QStringLiteral("ストリームへの書き込みエラー"));
}

// The file a write to `path` replaces: the path itself, or where its links lead.
QString finalPath(const QString &path, const WriteOptions &options)
{
    const QFileInfo info(path);
    if (!options.followLinks || !info.isSymLink())
        return path;
    const QString canonical = info.canonicalFilePath();
    // A dangling link: the file it names is created.
    return canonical.isEmpty() ? info.symLinkTarget() : canonical;
}

// The rights of the new file: the old file's, or 0666 less the umask for a file that is new.
mode_t newFileMode(const QByteArray &path, const WriteOptions &options)
{
    if (options.permissions >= 0)
        return mode_t(options.permissions) & 07777;
    struct stat old;
    if (::stat(path.constData(), &old) == 0)
        return old.st_mode & 07777;
    // The umask read without changing it (umask() would, for every thread at once).
    QFile status(QStringLiteral("/proc/self/status"));
    mode_t mask = 022;
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("Umask:")) {
                bool ok = false;
                const uint value = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok)
                    mask = mode_t(value);
            }
        }
    }
    return 0666 & ~mask;
}

// An open file descriptor, closed on every path out.
class Descriptor
{
public:
    explicit Descriptor(int fd)
        : m_fd(fd)
    {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;

    int get() const { return m_fd; }
    // Closes it; false (errno set) when the close reports an error, such as a write the
    // file system could only do now.
    bool close()
    {
        const int fd = m_fd;
        m_fd = -1;
        if (injectedFault(WriteStep::Close)) {
            ::close(fd);
            return false;
        }
        // After EINTR the descriptor is gone on Linux and the data was synced before.
        return ::close(fd) == 0 || errno == EINTR;
    }

private:
    int m_fd;
};

// Writes all of `content` at the file's position: a short write is continued, an interrupted
// one retried; false (errno set) when the file system refuses the rest.
bool writeFully(int fd, const QByteArray &content)
{
    const char *data = content.constData();
    qsizetype left = content.size();
    // A test's full disk takes half of the content, then refuses the rest.
    const bool fault = g_faultStep.load() == int(WriteStep::Write);
    if (fault)
        left /= 2;
    while (left > 0) {
        const size_t chunk = size_t(std::min<qsizetype>(left, qsizetype(1) << 30));
        const ssize_t written = ::write(fd, data, chunk);
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return false;
        if (written == 0) {
            errno = ENOSPC;
            return false;
        }
        data += written;
        left -= written;
    }
    return !(fault && injectedFault(WriteStep::Write));
}

// Syncs the file's data to the disk, retried when interrupted; false (errno set) on failure.
bool syncFully(int fd, WriteStep step)
{
    if (injectedFault(step))
        return false;
    int result;
    do {
        result = ::fsync(fd);
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

// Makes the rename itself durable. A folder that cannot be synced this way (some file systems
// refuse it) has nothing better to offer.
bool syncFolder(const QByteArray &folder)
{
    Descriptor dir(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0)
        return !injectedFault(WriteStep::SyncFolder);
    if (!syncFully(dir.get(), WriteStep::SyncFolder))
        return errno == EINVAL || errno == ENOTSUP || errno == EROFS;
    return true;
}

// A new file beside `target`, created by this call alone with owner-only rights; -1 when the
// folder takes no new file.
int createTemporary(const QByteArray &target, QByteArray &temporaryPath)
{
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray() : target.left(slash + 1);
    const QByteArray name = target.mid(slash + 1);
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporaryPath = folder + '.' + name + '.'
                        + QByteArray::number(QRandomGenerator::global()->generate64(), 36) + ".tmp";
        if (injectedFault(WriteStep::Open))
            return -1;
        const int fd = ::open(temporaryPath.constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                              0600);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// Rewrites the existing regular file `target` in place: opened without truncating, checked
// for room, written from its start, cut to the new size, synced and closed.
void writeInPlace(const QString &path, const QByteArray &target, const QByteArray &content)
{
    Descriptor file(::open(target.constData(), O_WRONLY | O_CLOEXEC));
    struct stat old;
    if (file.get() < 0 || ::fstat(file.get(), &old) != 0 || !S_ISREG(old.st_mode))
        throw cannotCreate(path);
    // The blocks the longer content needs must be free before the first byte is changed.
    struct statvfs disk;
    if (content.size() > old.st_size && ::fstatvfs(file.get(), &disk) == 0
        && quint64(content.size() - old.st_size) > quint64(disk.f_bavail) * disk.f_frsize)
        throw writeError();
    bool written = writeFully(file.get(), content);
    written = written && ::ftruncate(file.get(), content.size()) == 0;
    written = written && syncFully(file.get(), WriteStep::Sync);
    written = written && file.close();
    if (!written)
        throw writeError();
}

// True when `target` should be rewritten in place: it exists, may be written, and either has
// other names or lies in a folder that takes no new file.
bool needsInPlace(const QByteArray &target)
{
    struct stat info;
    if (::stat(target.constData(), &info) != 0 || !S_ISREG(info.st_mode)
        || ::access(target.constData(), W_OK) != 0)
        return false;
    if (info.st_nlink > 1)
        return true;
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray folder
            = slash < 0 ? QByteArrayLiteral(".") : target.left(std::max<qsizetype>(slash, 1));
    return ::access(folder.constData(), W_OK) != 0;
}

} // namespace

void writeFileAtomically(const QString &path,
                         const QByteArray &content,
                         const WriteOptions &options)
{
    if (path.isEmpty())
        throw cannotCreate(path);
    // The rename at the end would put a regular file in place of whatever is there, a
    // device or a pipe included; only a regular file (or, when links are followed, a link
    // to one) may be replaced.
    const QString target = finalPath(path, options);
    const QFileInfo info(target);
    const bool isLink = info.isSymLink();
    if (!isLink && info.exists() && !info.isFile())
        throw cannotCreate(path);

    const QByteArray targetName = QFile::encodeName(target);
    if (options.inPlaceFallback && needsInPlace(targetName)) {
        writeInPlace(path, targetName, content);
        return;
    }
    const mode_t mode = newFileMode(targetName, options);
    QByteArray temporaryName;
    Descriptor file(createTemporary(targetName, temporaryName));
    if (file.get() < 0)
        throw cannotCreate(path);

    // From here on a failure removes the new file; the old one was never touched.
    bool written = writeFully(file.get(), content);
    written = written && ::fchmod(file.get(), mode) == 0;
    written = written && syncFully(file.get(), WriteStep::Sync);
    written = written && file.close();
    if (!written) {
        ::unlink(temporaryName.constData());
        throw writeError();
    }
    if (injectedFault(WriteStep::Rename)
        || ::rename(temporaryName.constData(), targetName.constData()) != 0) {
        ::unlink(temporaryName.constData());
        throw cannotCreate(path);
    }
    const qsizetype slash = targetName.lastIndexOf('/');
    if (!syncFolder(slash < 0 ? QByteArrayLiteral(".")
                              : targetName.left(std::max<qsizetype>(slash, 1))))
        throw writeError();
}

namespace testing {

void injectWriteFault(WriteStep step, int error)
{
    g_faultError.store(error);
    g_faultStep.store(int(step));
}

void clearWriteFault()
{
    g_faultStep.store(kNoFault);
}

} // namespace testing

} // namespace velquon
