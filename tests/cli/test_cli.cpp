/*
 * Exercises the batch tool's resave and sort commands: byte-exact round trips, each sort option's
 * order on a small sheet, and exit codes 0, 1 and 2 with their messages. Most tests run the tool
 * in-process through the fixture. The last two start the program at VELQUON_CLI as a separate
 * process, the final one on a nearly full file system.
 */
#include "cli_fixture.h"

#include <QDir>
#include <QProcess>

#include <sys/mount.h>
#include <unistd.h>

#include <memory>

using namespace velquon;
using velquon::test::Cli;

namespace {

// Header row, then archers with bib, name (code page 932), Total and Hits.
const QByteArray kSheet = "bib,name,Total,Hits\r\n"
                          "1,\x8e\x52\x93\x63,500,100\r\n"
                          "2,b,600,120\r\n"
                          "3,B,500,130\r\n"
                          "4,a,90,80\r\n";

// Ends every line with CR LF, the line end the tool writes.
QByteArray rows(std::initializer_list<const char *> lines)
{
    QByteArray bytes;
    for (const char *line : lines)
        bytes += QByteArray(line) + "\r\n";
    return bytes;
}

} // namespace

TEST_F(Cli, ResaveIsByteExact)
{
    // Each sheet must come back unchanged: a field of arbitrary bytes, quotes and spaces inside
    // fields, and rows of empty fields.
    const QByteArray sheets[] = {
            kSheet,
            QByteArray("a,b,c\r\n\x81\x20\xff,\"q\", x \r\n"),
            QByteArray(",,,\r\n,,,\r\n"),
    };
    for (const QByteArray &sheet : sheets) {
        write(path("in.csv"), sheet);
        EXPECT_EQ(run({"resave", path("in.csv"), path("out.csv")}), 0) << qPrintable(err);
        EXPECT_EQ(read(path("out.csv")), sheet);
        EXPECT_TRUE(err.isEmpty());
    }
    // Other line ends become CR LF and short lines get the empty fields of the widest.
    write(path("lf.csv"), "a,b\nc,d,e");
    EXPECT_EQ(run({"resave", path("lf.csv"), path("out.csv")}), 0);
    // "a,b" has two fields and "c,d,e" three, so the first row gains one empty field. Both rows
    // end in CR LF, including the last, which had none.
    EXPECT_EQ(read(path("out.csv")), "a,b,\r\nc,d,e\r\n");
}

TEST_F(Cli, SortAppliesTheOptions)
{
    struct Case
    {
        QStringList options;
        QByteArray expectedBibs; // bib column of the archer rows, top to bottom
    };
    // Column 2 holds 500, 600, 500, 90. Numeric descending gives 600, 500, 500, 90, so bibs 2, 1,
    // 3, 4: the two 500s keep their input order. With --ignore-case, b and B compare equal, so 2
    // stays ahead of 3 in both directions.
    const Case cases[] = {
            {{"--column", "2", "--numeric", "--descending"}, "2134"},
            {{"--column", "2"}, "1324"}, // alphabetic by default: "500" < "600" < "90"
            {{"--column", "2", "--automatic"}, "4132"},
            {{"--column=1", "--alphabetic"}, "3421"},
            {{"--column", "1", "--ignore-case"}, "4231"},
            {{"--column", "1", "--ignore-case", "--descending"}, "1234"},
            {{"--column", "9"}, "1234"}, // a column beyond the sheet has only equal keys
    };
    write(path("in.csv"), kSheet);
    for (const Case &c : cases) {
        ASSERT_EQ(run(QStringList{"sort", path("in.csv"), path("out.csv")} + c.options), 0)
                << qPrintable(c.options.join(' ')) << qPrintable(err);
        // Splitting on LF leaves each CR in place and an empty element after the final line end:
        // six elements for a header and four archers. Each bib is its row's first byte.
        const QList<QByteArray> lines = read(path("out.csv")).split('\n');
        ASSERT_EQ(lines.size(), 6);
        EXPECT_EQ(lines[0], "bib,name,Total,Hits\r");
        QByteArray bibs;
        for (int i = 1; i <= 4; ++i)
            bibs += lines[i].left(1);
        EXPECT_EQ(bibs, c.expectedBibs) << qPrintable(c.options.join(' '));
    }
}

TEST_F(Cli, SortKeepsTheHeaderRowAndTakesAOneLineFile)
{
    write(path("in.csv"), "c,b,a\r\n");
    // A file with only a header row is written back as it is.
    EXPECT_EQ(run({"sort", path("in.csv"), path("out.csv"), "--column", "0"}), 0);
    EXPECT_EQ(read(path("out.csv")), "c,b,a\r\n");
    write(path("in.csv"), rows({"z", "2", "1"}));
    EXPECT_EQ(run({"sort", path("in.csv"), path("out.csv"), "--column", "0"}), 0);
    EXPECT_EQ(read(path("out.csv")), rows({"z", "1", "2"})); // row 0 is the header
}

TEST_F(Cli, FailuresPrintTheSystemMessageAndWriteNothing)
{
    write(path("in.csv"), kSheet);
    write(path("plain"), "x");
    struct Case
    {
        QStringList arguments;
        QString message;
    };
    // The third case writes under a path whose parent is a plain file.
    const Case cases[] = {
            {{"resave", path("missing.csv"), path("out.csv")},
             QStringLiteral("ファイル %1 は開けません\n").arg(path("missing.csv"))},
            {{"sort", path("missing.csv"), path("out.csv"), "--column", "0"},
             QStringLiteral("ファイル %1 は開けません\n").arg(path("missing.csv"))},
            {{"resave", path("in.csv"), path("plain/out.csv")},
             QStringLiteral("ファイル %1 を作成できません\n").arg(path("plain/out.csv"))},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(run(c.arguments), 1);
        EXPECT_EQ(err, c.message);
        EXPECT_FALSE(QFile::exists(path("out.csv")));
    }
}

TEST_F(Cli, UsageErrorsExitWithTwo)
{
    write(path("in.csv"), kSheet);
    const QString in = path("in.csv"), outFile = path("out.csv");
    // Each malformed command line must exit with 2, print the usage and leave no output file: no
    // arguments, unknown commands, missing, extra, repeated or conflicting options.
    const QStringList cases[] = {
            {},
            {"frobnicate", in, outFile},
            {"resave", in},
            {"resave", in, outFile, "extra"},
            {"resave", in, outFile, "--column", "1"},
            {"sort", in, outFile},
            {"sort", in, outFile, "--column"},
            {"sort", in, outFile, "--column", "x"},
            {"sort", in, outFile, "--column", "-1"},
            {"sort", in, outFile, "--column", "1", "--column", "2"},
            {"sort", in, outFile, "--column", "1", "--numeric", "--alphabetic"},
            {"sort", in, outFile, "--column", "1", "--reverse"},
            {"sort", in, "--column", "1"},
    };
    for (const QStringList &arguments : cases) {
        EXPECT_EQ(run(arguments), 2) << qPrintable(arguments.join(' '));
        EXPECT_TRUE(err.contains("usage:")) << qPrintable(err);
        EXPECT_FALSE(QFile::exists(outFile));
    }
}

TEST_F(Cli, TheProgramRunsAndSpeaksUtf8)
{
    write(path("in.csv"), kSheet);
    QProcess process;
    // The separate process checks the program's own exit code and that its error text decodes as
    // UTF-8. In-process runs write to QStrings, so no encoding is involved there.
    process.start(VELQUON_CLI,
                  {"sort",
                   path("in.csv"),
                   path("out.csv"),
                   "--column",
                   "2",
                   "--numeric",
                   "--descending"});
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().constData();
    EXPECT_EQ(read(path("out.csv")),
              rows({"bib,name,Total,Hits",
                    "2,b,600,120",
                    "1,\x8e\x52\x93\x63,500,100",
                    "3,B,500,130",
                    "4,a,90,80"}));

    process.start(VELQUON_CLI, {"resave", path("missing.csv"), path("out2.csv")});
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 1);
    EXPECT_EQ(QString::fromUtf8(process.readAllStandardError()),
              QStringLiteral("ファイル %1 は開けません\n").arg(path("missing.csv")));

    process.start(VELQUON_CLI, {});
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 2);
    // With no arguments the usage text names the sort form.
    EXPECT_TRUE(process.readAllStandardError().contains("velquon-cli sort IN.csv OUT.csv"));
}

// A venue laptop's disk fills up: the batch tool fails with the message and keeps the old
// file. Needs the rights to mount a small file system (root); skipped otherwise.
TEST_F(Cli, OnAFullDiskResaveFailsAndKeepsTheOldFile)
{
    write(path("in.csv"), kSheet);
    const QString disk = path("disk");
    ASSERT_TRUE(QDir().mkdir(disk));
    const QByteArray mountPoint = QFile::encodeName(disk);
    // Without root, the test skips before anything is mounted. Once mounted, the 64k file system
    // is unmounted by the unique_ptr's deleter when the test ends, even after a failed assertion.
    if (::geteuid() != 0 || ::mount("tmpfs", mountPoint.constData(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "mounting a small file system needs root";
    const std::unique_ptr<const char, void (*)(const char *)> unmount(
            mountPoint.constData(), [](const char *point) { ::umount(point); });
    const QString target = disk + "/t.csv";
    write(target, "OLD\r\n");
    QFile filler(disk + "/f");
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
    // 70000 bytes exceed the 64k file system, so it is left full with the old target already in
    // place.
    filler.write(QByteArray(70000, '\0'));
    filler.close();

    QProcess process;
    // The resave must fail with the stream write error and leave t.csv holding its old bytes.
    process.start(VELQUON_CLI, {"resave", path("in.csv"), target});
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 1);
    EXPECT_EQ(QString::fromUtf8(process.readAllStandardError()),
              QStringLiteral("ストリームへの書き込みエラー\n"));
    EXPECT_EQ(read(target), "OLD\r\n");
}
