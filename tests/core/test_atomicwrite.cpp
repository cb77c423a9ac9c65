#include "filehelpers.h"

#include "io/atomicwrite.h"
#include "text/failure.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>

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

} // namespace
} // namespace velquon
