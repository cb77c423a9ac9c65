/*
 * Tests IniProfile, the settings file store. It covers resolving the file name from a default
 * folder and the ProgramLocations, and reading values or their defaults. It also checks how writes
 * add keys in order with CRLF endings or replace them in place. A broken, oversized or non-regular
 * file reads as defaults. A write that cannot be done throws a Failure whose message names the
 * file, and the file stays as it was. Each test works in its own temporary directory.
 */
#include "filehelpers.h"

#include "settings/iniprofile.h"
#include "text/failure.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace velquon;

namespace {

class IniProfileTest : public ::testing::Test
{
protected:
    QString path(const QString &name) const { return dir.filePath(name); }

    ProgramLocations locations() const
    {
        // The fields are, in order, the program path, the documents folder, the config folder and
        // the applications folder, all placed inside the temporary directory.
        return {path("bin/velquon"), path("Documents"), path("config"), path("applications")};
    }

    // Permission bits do not stop the superuser.
    static bool permissionsApply() { return ::geteuid() != 0; }

    QTemporaryDir dir;
};

// Writes 1 under SETTEI0 and requires a Failure whose message is the file name followed by the
// write-refused text; a write that returns fails the test.
void expectRefused(IniProfile &ini, QByteArrayView key)
{
    try {
        ini.WriteInteger("SETTEI0", key, 1);
        FAIL() << "the write was accepted";
    } catch (const Failure &e) {
        EXPECT_EQ(e.message(), ini.FileName() + QStringLiteral(" に書き込めません"));
    }
}

} // namespace

TEST_F(IniProfileTest, ResolvesTheFileNameByDefaultDir)
{
    struct Case
    {
        IniProfile::DefaultFolder dir;
        QString name;
        QString path;
    };
    // Application resolves into Documents/Velquon and Windows into config/velquon, while None
    // leaves a bare name as it is. A name with a folder of its own ignores the default folder.
    const Case cases[] = {
            {IniProfile::DefaultFolder::Application, "x.INI", path("Documents/Velquon/x.INI")},
            {IniProfile::DefaultFolder::Windows, "x.INI", path("config/velquon/x.INI")},
            {IniProfile::DefaultFolder::None, "x.INI", "x.INI"},
            {IniProfile::DefaultFolder::Application, path("y/x.INI"), path("y/x.INI")},
            {IniProfile::DefaultFolder::Windows, path("y/x.INI"), path("y/x.INI")},
            {IniProfile::DefaultFolder::None, "y/x.INI", "y/x.INI"},
    };
    for (const Case &c : cases) {
        IniProfile ini(locations());
        ini.setDefaultDir(c.dir);
        ini.setFileName(c.name);
        EXPECT_EQ(ini.FileName(), c.path) << c.name.toStdString();
    }
    // With the program named SCORE.EXE and no applications folder, the default places the file
    // beside the program in bin; None still gives the bare name.
    IniProfile exe({path("bin/SCORE.EXE"), path("Documents"), path("config"), {}});
    exe.setFileName("x.INI");
    EXPECT_EQ(exe.FileName(), path("bin/x.INI"));
    exe.setDefaultDir(IniProfile::DefaultFolder::None);
    EXPECT_EQ(exe.FileName(), "x.INI");
    // Resolving a name never creates its folder.
    EXPECT_FALSE(QFileInfo::exists(path("bin")));
}

TEST_F(IniProfileTest, MissingFileGivesDefaultsAndIsCreatedOnFirstWrite)
{
    IniProfile ini(locations());
    ini.setFileName(path("config/velquon/velquon.INI"));
    EXPECT_EQ(ini.ReadString("SETTEI0", "a", "A"), "A");
    EXPECT_EQ(ini.ReadInteger("SETTEI0", "f2", 6), 6);
    // Reading a missing file gives the defaults without creating it.
    EXPECT_FALSE(QFileInfo::exists(ini.FileName()));

    // The settings dialog stores a fresh page key by key, in this order.
    ini.WriteInteger("SETTEI0", "RADIO1", 0);
    ini.WriteInteger("SETTEI0", "RADIO2", 0);
    ini.WriteInteger("SETTEI0", "RADIO3", 0);
    ini.WriteString("SETTEI0", "e", "");
    for (const char *label : {"a", "b", "c", "d"})
        ini.WriteString("SETTEI0", label, QByteArray(label).toUpper());
    ini.WriteInteger("SETTEI0", "a2", 45);
    ini.WriteInteger("SETTEI0", "b2", 55);
    ini.WriteInteger("SETTEI0", "c2", 45);
    ini.WriteInteger("SETTEI0", "d2", 55);
    ini.WriteInteger("SETTEI0", "f2", 6);
    ini.WriteInteger("SETTEI0", "g2", 144);
    // The section header comes once, then each new key in the order written, each line ending in
    // CRLF.
    EXPECT_EQ(test::readFile(ini.FileName()),
              "[SETTEI0]\r\nRADIO1=0\r\nRADIO2=0\r\nRADIO3=0\r\ne=\r\na=A\r\nb=B\r\nc=C\r\nd=D\r\n"
              "a2=45\r\nb2=55\r\nc2=45\r\nd2=55\r\nf2=6\r\ng2=144\r\n");

    ini.WriteInteger("SETTEI1", "f2", -5);
    // Section and key names match without regard to case, so this replaces f2 in SETTEI0 in place;
    // the new SETTEI1 went after it at the end.
    ini.WriteInteger("settei0", "F2", 10);
    EXPECT_EQ(ini.ReadInteger("SETTEI1", "f2", 6), -5);
    EXPECT_EQ(ini.ReadInteger("SETTEI0", "f2", 6), 10);
    EXPECT_TRUE(
            test::readFile(ini.FileName()).endsWith("f2=10\r\ng2=144\r\n[SETTEI1]\r\nf2=-5\r\n"));
}

TEST_F(IniProfileTest, ReadsAHandWrittenFile)
{
    // LF endings, spaces around keys and values, and quotes around values are all accepted. "0x0A"
    // reads as 10 and "$3" as 3, while "ten" and an empty value read as the default.
    test::writeFile(path("s.INI"),
                    "[settei0]\n a = \"90\" \n\tb='70'\nf2=0x0A\ng2=ten\nRADIO1=\nRADIO2=$3\n");
    IniProfile ini(locations());
    ini.setFileName(path("s.INI"));
    EXPECT_EQ(ini.ReadString("SETTEI0", "a", "A"), "90");
    EXPECT_EQ(ini.ReadString("SETTEI0", "B", "B"), "70");
    EXPECT_EQ(ini.ReadString("SETTEI0", "c", "C"), "C");
    EXPECT_EQ(ini.ReadInteger("SETTEI0", "f2", 6), 10);
    EXPECT_EQ(ini.ReadInteger("SETTEI0", "g2", 144), 144);
    EXPECT_EQ(ini.ReadInteger("SETTEI0", "RADIO1", 7), 7);
    EXPECT_EQ(ini.ReadInteger("SETTEI0", "RADIO2", 0), 3);
}

TEST_F(IniProfileTest, BrokenFilesReadAsDefaults)
{
    QByteArray binary(4096, '\0');
    // A fixed seed makes the same bytes on every run, and every '[' is replaced so no section
    // header can appear.
    QRandomGenerator random(7);
    for (char &b : binary)
        b = char(random.bounded(256));
    binary.replace('[', '_');
    test::writeFile(path("binary.INI"), binary);

    QByteArray oversized = "[SETTEI0]\r\nf2=3\r\n";
    // MaxFileSize bytes of padding push the file over the limit, so even its valid f2=3 is
    // ignored.
    oversized.append(QByteArray(IniProfile::MaxFileSize, ';'));
    test::writeFile(path("huge.INI"), oversized);
    QDir(dir.path()).mkdir("folder.INI");

    // A directory, the endless /dev/zero and an empty file name all read as defaults.
    for (const QString &file : {path("binary.INI"),
                                path("huge.INI"),
                                path("folder.INI"),
                                QStringLiteral("/dev/zero"),
                                QString()}) {
        IniProfile ini(locations());
        ini.setFileName(file);
        EXPECT_EQ(ini.ReadInteger("SETTEI0", "f2", 6), 6) << file.toStdString();
        EXPECT_EQ(ini.ReadString("SETTEI0", "a", "A"), "A") << file.toStdString();
    }
}

// A named pipe in place of the file would wait for a writer forever: start-up must not.
TEST_F(IniProfileTest, ANamedPipeReadsAsDefaultsWithoutWaiting)
{
    const QString fifo = path("pipe.INI");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    IniProfile ini(locations());
    ini.setFileName(fifo);
    // Reading runs on its own thread so a hang shows as a timeout instead of stopping the test
    // run.
    auto read = std::async(std::launch::async, [&] { return ini.ReadInteger("SETTEI0", "f2", 6); });
    if (read.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
        ADD_FAILURE() << "reading the settings waits on the pipe";
        // Let the waiting reader go: a writer that opens and closes gives it an empty file.
        const int writer = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0)
            ::close(writer);
    }
    // get() waits for the reader, which has either finished or been released above.
    EXPECT_EQ(read.get(), 6);
}

TEST_F(IniProfileTest, ALargeFileBelowTheLimitIsReadAndRewrittenWhole)
{
    // One MiB of 'z' with a newline every 100 bytes stays below the limit; the rewrite must keep
    // every other byte and change only "f2=3" to "f2=4".
    QByteArray content(1024 * 1024, 'z');
    for (qsizetype i = 100; i < content.size(); i += 100)
        content[i] = '\n';
    content.append("\n[SETTEI0]\r\nf2=3\r\n");
    test::writeFile(path("big.INI"), content);
    IniProfile ini(locations());
    ini.setFileName(path("big.INI"));
    EXPECT_EQ(ini.ReadInteger("SETTEI0", "f2", 6), 3);
    ini.WriteInteger("SETTEI0", "f2", 4);
    content.replace("f2=3", "f2=4");
    EXPECT_EQ(test::readFile(path("big.INI")), content);
}

TEST_F(IniProfileTest, RefusedWritesRaiseTheMessageAndChangeNothing)
{
    test::writeFile(path("plain"), "not a folder");
    QDir(dir.path()).mkdir("folder.INI");
    // One byte over the limit, so the write is refused and the size stays MaxFileSize + 1.
    test::writeFile(path("huge.INI"), QByteArray(IniProfile::MaxFileSize + 1, ';'));
    // The three cases are a parent that is a regular file, a folder where the file should be, and
    // a file over the limit.
    for (const QString &file : {path("plain/velquon.INI"), path("folder.INI"), path("huge.INI")}) {
        IniProfile ini(locations());
        ini.setFileName(file);
        expectRefused(ini, "f2");
    }
    EXPECT_EQ(test::readFile(path("plain")), "not a folder");
    EXPECT_EQ(QFileInfo(path("huge.INI")).size(), IniProfile::MaxFileSize + 1);
}

TEST_F(IniProfileTest, ReadOnlyFileAndFolderRefuseWrites)
{
    if (!permissionsApply())
        GTEST_SKIP() << "running as the superuser";
    const QByteArray old = "[SETTEI0]\r\nf2=6\r\n";
    test::writeFile(path("ro.INI"), old);
    QFile::setPermissions(path("ro.INI"), QFile::ReadOwner);
    test::writeFile(path("wo.INI"), old); // cannot be read back, so its other lines would be lost
    QFile::setPermissions(path("wo.INI"), QFile::WriteOwner);
    QDir(dir.path()).mkdir("locked");
    test::writeFile(path("locked/s.INI"), old);
    // A folder without write permission refuses both its existing file and a new one.
    QFile::setPermissions(path("locked"), QFile::ReadOwner | QFile::ExeOwner);

    for (const QString &file :
         {path("ro.INI"), path("wo.INI"), path("locked/s.INI"), path("locked/new.INI")}) {
        IniProfile ini(locations());
        ini.setFileName(file);
        expectRefused(ini, "f2");
        // A second key is tried so that a refusal is not a one-time event of the first write.
        expectRefused(ini, "g2");
    }
    // Storing the value the file already holds writes nothing, so it is no failure.
    IniProfile ini(locations());
    ini.setFileName(path("ro.INI"));
    // f2 already holds 6, so this write leaves the read-only file untouched.
    ini.WriteInteger("SETTEI0", "f2", 6);
    EXPECT_EQ(test::readFile(path("ro.INI")), old);
    QFile::setPermissions(path("wo.INI"), QFile::ReadOwner);
    EXPECT_EQ(test::readFile(path("wo.INI")), old);
    EXPECT_EQ(test::readFile(path("locked/s.INI")), old);
    // No temporary or new file is left behind in the locked folder; Hidden also lists dot files.
    EXPECT_EQ(QDir(path("locked")).entryList(QDir::Files | QDir::Hidden), QStringList{"s.INI"});
    // Write permission is given back so the temporary directory can be removed.
    QFile::setPermissions(path("locked"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST_F(IniProfileTest, RewritingKeepsTheFilesPermissions)
{
    test::writeFile(path("s.INI"), "[SETTEI0]\r\nf2=6\r\n");
    const auto mode = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
    QFile::setPermissions(path("s.INI"), mode);
    IniProfile ini(locations());
    ini.setFileName(path("s.INI"));
    ini.WriteInteger("SETTEI0", "f2", 4);
    // The User bits are masked because they describe the current user rather than the stored mode;
    // the owner and group bits must match.
    EXPECT_EQ(QFile::permissions(path("s.INI")) & ~(QFile::ReadUser | QFile::WriteUser), mode);
}
