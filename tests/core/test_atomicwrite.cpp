#include "filehelpers.h"

#include "io/atomicwrite.h"
#include "text/failure.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

namespace velquon {
namespace {

QString failureOf(const QString &path, const QByteArray &content)
{
    try {
        writeFileAtomically(path, content);
    } catch (const Failure &failure) {
        return failure.message();
    }
    return {};
}

TEST(AtomicWrite, ReplacesARegularFileWhole)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.csv");
    test::writeFile(path, "old contents, longer than the new");
    writeFileAtomically(path, "new");
    EXPECT_EQ(test::readFile(path), "new");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"a.csv"});
}

// A rename over a device or a pipe would put a regular file in its place.
TEST(AtomicWrite, RefusesTargetsThatAreNotRegularFiles)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath("pipe");
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString folder = dir.filePath("folder");
    ASSERT_TRUE(QDir().mkdir(folder));
    for (const QString &path : {fifo, folder, dir.filePath("missing/x.csv"), QString()}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_EQ(failureOf(path, "x"), QStringLiteral("ファイル %1 を作成できません").arg(path));
    }
    EXPECT_FALSE(QFileInfo(fifo).isFile()) << "the pipe is still a pipe";
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

// Every step of a write is checked: whichever fails, the old file stays byte for byte as it
// was, the new one is removed, and the message says why.
TEST(AtomicWrite, AFailingStepLeavesTheOldFileAsItWas)
{
    const QString writeError = QStringLiteral("ストリームへの書き込みエラー");
    const struct
    {
        WriteStep step;
        int error;
        bool createError;
    } cases[] = {
            {WriteStep::Open, ENOSPC, true},
            {WriteStep::Write, ENOSPC, false},
            {WriteStep::Write, EIO, false},
            {WriteStep::Sync, EIO, false},
            {WriteStep::Close, EDQUOT, false},
            {WriteStep::Rename, EXDEV, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.step));
        QTemporaryDir dir;
        const QString path = dir.filePath("a.csv");
        test::writeFile(path, "OLD\r\n");
        testing::injectWriteFault(c.step, c.error);
        const QString message = failureOf(path, QByteArray(12003, 'x'));
        testing::clearWriteFault();
        EXPECT_EQ(message,
                  c.createError ? QStringLiteral("ファイル %1 を作成できません").arg(path)
                                : writeError);
        EXPECT_EQ(test::readFile(path), "OLD\r\n");
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"a.csv"});
    }
}

// The rights of the file replaced are kept, a new file gets the usual ones, and a caller can
// ask for owner-only rights. A link is followed unless the caller says not to: then the link
// itself is replaced and the file it pointed to stays as it was.
TEST(AtomicWrite, KeepsRightsAndTreatsLinksAsAsked)
{
    QTemporaryDir dir;
    const QString kept = dir.filePath("kept.csv");
    test::writeFile(kept, "old");
    ASSERT_EQ(::chmod(QFile::encodeName(kept).constData(), 0640), 0);
    writeFileAtomically(kept, "new");
    EXPECT_EQ(QFile::permissions(kept),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser
                      | QFile::ReadGroup);

    const mode_t mask = ::umask(022);
    const QString fresh = dir.filePath("fresh.csv");
    writeFileAtomically(fresh, "new");
    const QString owner = dir.filePath("owner.csv");
    writeFileAtomically(owner, "new", {.followLinks = true, .permissions = 0600});
    ::umask(mask);
    struct stat info;
    ASSERT_EQ(::stat(QFile::encodeName(fresh).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);
    ASSERT_EQ(::stat(QFile::encodeName(owner).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    const QString followed = dir.filePath("followed.csv");
    const QString notFollowed = dir.filePath("notfollowed.csv");
    ASSERT_TRUE(QFile::link(kept, followed));
    ASSERT_TRUE(QFile::link(kept, notFollowed));
    writeFileAtomically(followed, "through the link");
    EXPECT_TRUE(QFileInfo(followed).isSymLink());
    EXPECT_EQ(test::readFile(kept), "through the link");
    writeFileAtomically(notFollowed, "in place of the link", {.followLinks = false});
    EXPECT_FALSE(QFileInfo(notFollowed).isSymLink());
    EXPECT_EQ(test::readFile(notFollowed), "in place of the link");
    EXPECT_EQ(test::readFile(kept), "through the link");
}

// A small real disk filled up: nothing that does not fit replaces the old file, what fits is
// written. Needs the rights to mount a file system (root); skipped otherwise.
TEST(AtomicWrite, OnAFullDiskTheOldFileStays)
{
    QTemporaryDir dir;
    const QByteArray mountPoint = QFile::encodeName(dir.path());
    if (::geteuid() != 0 || ::mount("tmpfs", mountPoint.constData(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "mounting a small file system needs root";
    const std::unique_ptr<const char, void (*)(const char *)> unmount(
            mountPoint.constData(), [](const char *point) { ::umount(point); });
    const QString path = dir.filePath("t.csv");
    test::writeFile(path, "OLD\r\n");
    // Leaves about 8 KiB free.
    QFile filler(dir.filePath("filler"));
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
    filler.write(QByteArray(56 * 1024, '\0'));
    filler.close();

    for (const qsizetype size : {qsizetype(12003), qsizetype(70000)}) {
        SCOPED_TRACE(size);
        EXPECT_EQ(failureOf(path, QByteArray(size, 'x')),
                  QStringLiteral("ストリームへの書き込みエラー"));
        EXPECT_EQ(test::readFile(path), "OLD\r\n");
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                  (QStringList{"filler", "t.csv"}));
    }
    writeFileAtomically(path, QByteArray(1000, 'y'));
    EXPECT_EQ(test::readFile(path), QByteArray(1000, 'y'));
}

// A page with other names (hard links) is rewritten in place when asked, so every name shows
// the new content; a full disk is found before the page is touched. Without the option the
// file is replaced, which splits it from its other names.
TEST(AtomicWrite, InPlaceFallbackKeepsOtherNamesAndChecksTheSpaceFirst)
{
    QTemporaryDir dir;
    const QString page = dir.filePath("page.html");
    const QString other = dir.filePath("other.html");
    test::writeFile(page, "an old page that is longer");
    ASSERT_EQ(::link(QFile::encodeName(page).constData(), QFile::encodeName(other).constData()), 0);
    const WriteOptions inPlace{.inPlaceFallback = true};
    writeFileAtomically(page, "new page", inPlace);
    EXPECT_EQ(test::readFile(page), "new page");
    EXPECT_EQ(test::readFile(other), "new page");
    writeFileAtomically(page, "replaced");
    EXPECT_EQ(test::readFile(other), "new page");

    // A file of one name in a folder that takes new files is still replaced atomically.
    writeFileAtomically(other, "alone now", inPlace);
    EXPECT_EQ(test::readFile(other), "alone now");

    const QByteArray mountPoint = QFile::encodeName(dir.filePath("disk"));
    ASSERT_TRUE(QDir(dir.path()).mkdir("disk"));
    if (::geteuid() != 0 || ::mount("tmpfs", mountPoint.constData(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "mounting a small file system needs root";
    const std::unique_ptr<const char, void (*)(const char *)> unmount(
            mountPoint.constData(), [](const char *point) { ::umount(point); });
    const QString full = dir.filePath("disk/page.html");
    test::writeFile(full, "OLD");
    ASSERT_EQ(::link(QFile::encodeName(full).constData(),
                     QFile::encodeName(dir.filePath("disk/other.html")).constData()),
              0);
    QFile filler(dir.filePath("disk/filler"));
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
    filler.write(QByteArray(56 * 1024, '\0'));
    filler.close();
    try {
        writeFileAtomically(full, QByteArray(20000, 'x'), inPlace);
        ADD_FAILURE() << "written on a full disk";
    } catch (const Failure &failure) {
        EXPECT_EQ(failure.message(), QStringLiteral("ストリームへの書き込みエラー"));
    }
    EXPECT_EQ(test::readFile(full), "OLD");
    writeFileAtomically(full, QByteArray(1000, 'y'), inPlace);
    EXPECT_EQ(test::readFile(dir.filePath("disk/other.html")), QByteArray(1000, 'y'));
}

} // namespace
} // namespace velquon
