/*
 * Tests how a SortGrid is read from and saved to separator-delimited CP932 text. It covers the
 * splitting rules, the save format of one CRLF-ended line per row, how a load resizes the grid and
 * keeps the cursor, byte-exact round trips, and how failures are reported. load writes the content
 * to in.csv and loads it; resave loads into a 38-by-21 grid and saves to out.csv, so any content
 * comes back in canonical form. The last tests cause real write failures, to show that a failed
 * save leaves the old file and no partial file.
 */
#include "filehelpers.h"
#include "grid/sortgrid.h"
#include "text/failure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <random>
#include <sys/mount.h>
#include <sys/resource.h>

using namespace velquon;

namespace {

class SheetFile : public ::testing::Test
{
protected:
    // All files go into the test's own temporary folder, which is removed along with the fixture.
    QString path(const QString &name) const { return dir.filePath(name); }

    static void write(const QString &fileName, const QByteArray &bytes)
    {
        test::writeFile(fileName, bytes);
    }
    static QByteArray read(const QString &fileName) { return test::readFile(fileName); }

    // A score table as the sheet holds it: 38 columns, header row fixed, no fixed column.
    static SortGrid scoreTable(int rows = 21) { return SortGrid(38, rows, 0, 1); }

    void load(SortGrid &grid, const QByteArray &content)
    {
        write(path("in.csv"), content);
        grid.loadFromFile(path("in.csv"), ',');
    }

    // The starting size of the grid does not matter, since the load sets the rows and columns from
    // the file.
    QByteArray resave(const QByteArray &content)
    {
        SortGrid grid = scoreTable();
        load(grid, content);
        grid.saveToFile(path("out.csv"), ',');
        return read(path("out.csv"));
    }

    // Every save syncs the file to disk; a RAM folder, where there is one, keeps the many
    // saves of these tests quick.
    QTemporaryDir dir{QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                              ? QStringLiteral("/dev/shm/velquon-test-XXXXXX")
                              : QDir::tempPath() + QStringLiteral("/velquon-test-XXXXXX")};
};

// "ゼッケン" in code page 932, and a name whose second bytes include 0x5C and 0x7C.
const QByteArray kBib("\x83\x5b\x83\x62\x83\x50\x83\x93");
const QByteArray kName("\x95\x5c\x8e\x85\x83\x7c\x83\x43");

// A row as saveToFile writes it: the fields joined by commas, then CRLF.
QByteArray line(const QList<QByteArray> &fields)
{
    return fields.join(',') + "\r\n";
}

QList<QByteArray> fields(int n, const QByteArray &text = {})
{
    return QList<QByteArray>(n, text);
}

} // namespace

// Only the separator byte splits: quotes, spaces, tabs, NUL and the multi-byte names stay as they
// are. A trailing separator gives a trailing empty field, and an empty line gives one empty field.
TEST(splitLine, CutsOnEverySeparatorByteAndKeepsEverythingElse)
{
    struct Case
    {
        QByteArray line;
        QList<QByteArray> fields;
    };
    const Case cases[] = {
            {"a,b,", {"a", "b", ""}},
            {",", {"", ""}},
            {"", {""}},
            {"\"word\", x ,\t", {"\"word\"", " x ", "\t"}},
            {kName + "," + kBib, {kName, kBib}},
            {QByteArray("a\0b,c", 5), {QByteArray("a\0b", 3), "c"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(splitLine(c.line, ','), c.fields) << c.line.toHex().constData();
    // The separator is a parameter; with ';' the comma stays inside a field.
    EXPECT_EQ(splitLine("a;b,c", ';'), (QList<QByteArray>{"a", "b,c"}));
}

// CRLF, LF and a lone CR each end a line. A final line end adds no line, but "\n\r" counts as two
// ends. A NUL byte cuts the content there, so "b\0c" keeps only "b", and "\0a" yields no lines.
TEST(splitLines, LineEndRules)
{
    struct Case
    {
        QByteArray content;
        QList<QByteArray> lines;
    };
    const Case cases[] = {
            {"", {}},
            {"a", {"a"}},
            {"a\r\nb", {"a", "b"}},
            {"a\r\nb\r\n", {"a", "b"}},
            {"a\nb\n", {"a", "b"}},
            {"a\rb\r", {"a", "b"}},
            {"a\r\n\r\n", {"a", ""}},
            {"\r\n", {""}},
            {"a\n\rb", {"a", "", "b"}},
            {"\r\r\n", {"", ""}},
            {QByteArray("a\r\nb\0c\r\nd", 9), {"a", "b"}},
            {QByteArray("\0a", 2), {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(splitLines(c.content), c.lines) << c.content.toHex().constData();
}

// Every row is saved with all 38 fields, the empty ones as bare commas. Loading into a 5-row grid
// brings back 21 rows, 38 columns and a fixed header row.
TEST_F(SheetFile, SavesOneLinePerRowWithCrLfAndReadsItBack)
{
    SortGrid grid = scoreTable(21);
    grid.setCell(0, 0, kBib);
    grid.setCell(3, 0, "Total");
    grid.setRowTexts(1, {"12", kName, "", "0"});
    grid.setCell(37, 20, "last");
    grid.saveToFile(path("sheet.csv"), ',');

    const QByteArray bytes = read(path("sheet.csv"));
    QByteArray expected = line(QList<QByteArray>{kBib, "", "", "Total"} + fields(34));
    expected += line(QList<QByteArray>{"12", kName, "", "0"} + fields(34));
    for (int r = 2; r < 20; ++r)
        expected += line(fields(38));
    expected += line(fields(37) + QList<QByteArray>{"last"});
    EXPECT_EQ(bytes, expected);

    SortGrid back = scoreTable(5);
    back.loadFromFile(path("sheet.csv"), ',');
    EXPECT_EQ(back.rowCount(), 21);
    EXPECT_EQ(back.colCount(), 38);
    EXPECT_EQ(back.fixedRows(), 1);
    for (int r = 0; r < 21; ++r)
        EXPECT_EQ(back.rowTexts(r), grid.rowTexts(r)) << r;
}

// The longest line, 40 fields, sets the column count, and shorter lines are padded with empty
// cells. So the old text at column 20 of row 1 does not survive, and row 0's 38 fields leave
// column 38 empty.
TEST_F(SheetFile, ShortAndLongLinesSetTheColumnCount)
{
    SortGrid grid = scoreTable(3);
    grid.setCell(20, 1, "old text"); // must not show through the short line below
    grid.setCell(39, 1, "hidden beyond the old count");
    load(grid, line(fields(38, "x")) + line({"12", kName, "", "0"}) + line(fields(40, "y")));
    EXPECT_EQ(grid.colCount(), 40);
    EXPECT_EQ(grid.rowTexts(1), (QList<QByteArray>{"12", kName, "", "0"} + fields(36)));
    EXPECT_EQ(grid.cell(38, 0), QByteArray());
    EXPECT_EQ(grid.cell(39, 2), "y");

    load(grid, "a,b\r\n");
    EXPECT_EQ(grid.colCount(), 2);
    EXPECT_EQ(grid.rowCount(), 1);
    EXPECT_EQ(grid.fixedRows(), 0); // a one-line file leaves no fixed header row
}

// CRLF content resaves unchanged. Contents with a missing final line end, LF, CR or mixed ends
// resave to the same bytes.
TEST_F(SheetFile, LineEndVariantsReadAlike)
{
    const QByteArray crlf = "h1,h2\r\na,b\r\nc,\r\n";
    const QByteArray variants[]
            = {"h1,h2\r\na,b\r\nc,", "h1,h2\na,b\nc,\n", "h1,h2\ra,b\rc,\r", "h1,h2\na,b\r\nc,\r"};
    const QByteArray canonical = resave(crlf);
    EXPECT_EQ(canonical, crlf);
    for (const QByteArray &v : variants)
        EXPECT_EQ(resave(v), canonical) << v.toHex().constData();
    // Two line ends at the end make one more, empty, row.
    EXPECT_EQ(resave(crlf + "\r\n"), crlf + ",\r\n");
}

// An empty file gives a 1-by-1 grid, which is saved as one CRLF. In the second case the NUL cuts
// off everything after "c", leaving two lines and two columns, so "c" is saved as "c,".
TEST_F(SheetFile, EmptyFileAndNulBytes)
{
    SortGrid grid = scoreTable(5);
    load(grid, "");
    EXPECT_EQ(grid.rowCount(), 1);
    EXPECT_EQ(grid.colCount(), 1);
    EXPECT_EQ(resave(""), "\r\n");
    EXPECT_EQ(resave(QByteArray("a,b\r\nc\0,d,e,f\r\ng\r\n", 18)), "a,b\r\nc,\r\n");
}

// The file has three lines, so the cursor's row 25 is clamped to 2. onSelectCell records each
// move. The column ends at 0, not 37, once the count grows back to 38.
TEST_F(SheetFile, LoadKeepsTheCurrentCellWhereTheCountsAllow)
{
    SortGrid grid = scoreTable(30);
    grid.setCurrentCell(37, 25);
    std::vector<std::pair<int, int>> checks;
    grid.onSelectCell = [&](int col, int row) {
        checks.emplace_back(col, row);
        return true;
    };
    load(grid, line(fields(38)) + line(fields(38)) + line(fields(4)));
    EXPECT_EQ(grid.row(), 2);
    // Lowering the column count to one moved the current column before the widest line
    // raised the count again.
    EXPECT_EQ(checks, (std::vector<std::pair<int, int>>{{37, 2}, {0, 2}}));
    EXPECT_EQ(grid.col(), 0);
}

// In canonical form every line has the same field count and ends with CRLF. Such files resave byte
// for byte, whatever the fields hold: invalidShiftJis's bytes, control bytes, quotes, padding,
// 100000-byte fields, or MaxSheetFields columns.
TEST_F(SheetFile, ResaveIsByteExactForAnySheetInCanonicalForm)
{
    QByteArray invalidShiftJis("\x81\x20\xff\xfe\x80\xa0\xfd\x82", 8);
    QByteArray longField(100000, 'z');
    QByteArray sheets[] = {
            line(fields(38, kName))
                    + line(QList<QByteArray>{"\"q\"", " lead", "trail ", "\t"} + fields(34)),
            line({invalidShiftJis, kBib, "\x1a\x7f"}) + line({"", "", ""}),
            line({longField, "a"}) + line({"b", longField}),
            line(fields(MaxSheetFields, "f")) + line(fields(MaxSheetFields)),
            line({""}) + line({""}),
    };
    for (const QByteArray &sheet : sheets)
        EXPECT_EQ(resave(sheet), sheet) << sheet.left(40).toHex().constData();
}

// Byte values below 48, which is 48 of 256, become separators, line ends, a letter or NUL, so
// structure appears often. The fixed seed makes each run the same. One resave must reach a form
// that a second resave leaves unchanged.
TEST_F(SheetFile, RandomBytesLoadAndSettleAfterOneSave)
{
    std::mt19937 random(2024);
    std::uniform_int_distribution<int> byte(0, 255), length(0, 3000);
    const char alphabet[] = {',', ',', '\r', '\n', 'a', '\0'};
    for (int i = 0; i < 100; ++i) {
        QByteArray content(length(random), '\0');
        for (char &c : content) {
            const int b = byte(random);
            c = b < 48 ? alphabet[b % 6] : char(b);
        }
        const QByteArray once = resave(content);
        ASSERT_EQ(resave(once), once) << i;
    }
}

// A missing file and a folder both throw the open message, and the grid's cells, size and cursor
// stay as they were.
TEST_F(SheetFile, UnreadableFileLeavesTheGridUntouched)
{
    SortGrid grid = scoreTable(4);
    grid.setCell(2, 3, "keep");
    grid.setCurrentCell(5, 2);
    QDir(dir.path()).mkdir("folder");
    for (const QString &name : {path("missing.csv"), path("folder")}) {
        try {
            grid.loadFromFile(name, ',');
            FAIL() << qPrintable(name);
        } catch (const Failure &e) {
            EXPECT_EQ(e.message(), QStringLiteral("ファイル %1 は開けません").arg(name));
        }
        EXPECT_EQ(grid.cell(2, 3), "keep");
        EXPECT_EQ(grid.rowCount(), 4);
        EXPECT_EQ(grid.colCount(), 38);
        EXPECT_EQ(grid.col(), 5);
        EXPECT_EQ(grid.row(), 2);
    }
}

// "plain" is a file, so a path inside it cannot be created, just as under a missing folder; the
// listing shows that no other file was left.
TEST_F(SheetFile, FileThatCannotBeCreatedIsReported)
{
    write(path("plain"), "x");
    SortGrid grid = scoreTable(2);
    for (const QString &name : {path("plain/sheet.csv"), path("no/such/folder/sheet.csv")}) {
        try {
            grid.saveToFile(name, ',');
            FAIL() << qPrintable(name);
        } catch (const Failure &e) {
            EXPECT_EQ(e.message(), QStringLiteral("ファイル %1 を作成できません").arg(name));
        }
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList{"plain"});
}

// A 5000-byte file is overwritten by 5 bytes, with no tail of the old contents left.
TEST_F(SheetFile, OverwritingReplacesTheWholeFile)
{
    write(path("sheet.csv"), QByteArray(5000, 'o'));
    SortGrid grid(2, 1, 0, 0);
    grid.setRowTexts(0, {"a", "b"});
    grid.saveToFile(path("sheet.csv"), ',');
    EXPECT_EQ(read(path("sheet.csv")), "a,b\r\n");
}

namespace {

// A sheet too large for the file-size limit or the small disk of the tests below.
SortGrid bigSheet()
{
    // Each row is 38 × 8 name bytes, plus 37 commas and CRLF, which makes 343 bytes; 1000 rows
    // make 343000 bytes, far above 4096 bytes or 16k.
    SortGrid grid(38, 1000, 0, 1);
    for (int r = 0; r < 1000; ++r)
        grid.setRowTexts(r, fields(38, kName));
    return grid;
}

// If the save returns instead of throwing, FAIL marks the test and returns from this helper only.
void expectWriteError(const QString &fileName)
{
    SortGrid grid = bigSheet();
    try {
        grid.saveToFile(fileName, ',');
        FAIL() << "the save did not fail";
    } catch (const Failure &e) {
        EXPECT_EQ(e.message(), QStringLiteral("ストリームへの書き込みエラー"));
    }
}

} // namespace

// The kernel refuses bytes beyond the process's file-size limit (EFBIG), a real write
// failure that needs no privileges.
TEST_F(SheetFile, FailedWriteLeavesTheOldFileAndNoPartialFile)
{
    const QByteArray old = line({"old", "sheet"});
    write(path("sheet.csv"), old);
    // The size limit is lowered to 4096 bytes just for the save. SIGXFSZ is ignored so that the
    // write fails with an error instead of ending the process. Both are restored even when the
    // helper fails, since its FAIL does not leave this test.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    limited.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    expectWriteError(path("sheet.csv"));
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(read(path("sheet.csv")), old);
    // Hidden files are listed too, so a leftover temporary file would show.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"sheet.csv"});
}

// A full disk (ENOSPC) on a tiny tmpfs, where this machine lets the test mount one.
TEST_F(SheetFile, FullDiskLeavesTheOldFileAndNoPartialFile)
{
    const QString disk = path("disk");
    QDir(dir.path()).mkdir("disk");
    // Mounting needs privileges, so the test is skipped where the mount fails. The EXPECTs do not
    // abort, so umount still runs after a failed check.
    if (mount("tmpfs", disk.toLocal8Bit().constData(), "tmpfs", 0, "size=16k") != 0)
        GTEST_SKIP() << "mounting a tmpfs is not permitted here";
    const QString sheet = disk + "/sheet.csv";
    const QByteArray old = line({"old", "sheet"});
    write(sheet, old);
    expectWriteError(sheet);
    EXPECT_EQ(read(sheet), old);
    EXPECT_EQ(QDir(disk).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"sheet.csv"});
    umount(disk.toLocal8Bit().constData());
}
