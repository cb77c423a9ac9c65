#include "filehelpers.h"
#include "files/sheetloader.h"
#include "grid/sortgrid.h"

#include <QFileInfo>

#include <QTemporaryDir>
#include <sys/stat.h>

#include <gtest/gtest.h>

using namespace velquon;

namespace {

// Sheets at and just beyond each limit of the reader. Each content is built to sit on
// one limit only, so the refusal names the limit that was passed.
struct Shape
{
    const char *name;
    QByteArray (*content)();
    const char16_t *refusal; // null: within the limits
    int rows = 0;
    int cols = 0;
};

QByteArray lines(int count, const QByteArray &line, const QByteArray &end = "\r\n")
{
    QByteArray content;
    content.reserve((line.size() + end.size()) * count);
    for (int i = 0; i < count; ++i)
        content += line + end;
    return content;
}

QByteArray commas(int fields)
{
    return QByteArray(fields - 1, ',');
}

const Shape kShapes[] = {
        {"widest line", [] { return lines(2, commas(MaxSheetFields)); }, nullptr, 2, 1024},
        {"one field too many",
         [] { return lines(1, "a") + lines(1, commas(MaxSheetFields + 1)); },
         u"シートの列数が多すぎます（最大1024列）"},
        {"most lines", [] { return lines(MaxGridLines, "x"); }, nullptr, 10000, 1},
        {"one line too many",
         [] { return lines(MaxGridLines + 1, "x"); },
         u"シートの行数が多すぎます（最大10000行）"},
        // CR-only files were split in quadratic time: this one took minutes.
        {"16 MiB of CR line ends",
         [] { return QByteArray(int(MaxSheetFileBytes), '\r'); },
         u"シートの行数が多すぎます（最大10000行）"},
        // Saved with CR LF, its lines stay within the limit.
        {"16 MiB in long CR lines",
         [] {
             return lines(MaxGridLines, QByteArray(int(MaxSheetFileBytes) / 10000 - 2, 'c'), "\r");
         },
         nullptr,
         10000,
         1},
        {"16 MiB exactly", [] { return lines(8192, QByteArray(2046, 'b')); }, nullptr, 8192, 1},
        {"one byte too many",
         [] { return QByteArray(int(MaxSheetFileBytes) + 1, 'b'); },
         u"シートファイルが大きすぎます（最大16MB）"},
        // A file of a megabyte or more is checked a piece at a time before it is read whole:
        // a line end cut in two by the pieces is still one, and the pieces keep the line rules.
        {"CR LF across 64 KiB",
         [] {
             return QByteArray(65535, 'x') + "\r\n" + lines(MaxGridLines - 1, QByteArray(120, 'x'));
         },
         nullptr,
         10000,
         1},
        {"LF CR ends two lines",
         [] { return lines(MaxGridLines / 2, QByteArray(250, 'a'), "\n\r"); },
         nullptr,
         10000,
         1},
        {"LF CR ends two lines, one too many",
         [] { return lines(MaxGridLines / 2, QByteArray(250, 'a'), "\n\r") + "b"; },
         u"シートの行数が多すぎます（最大10000行）"},
        {"NUL ends the content",
         [] {
             return lines(MaxGridLines, QByteArray(120, 'x')) + '\0'
                    + lines(3, commas(MaxSheetFields + 1));
         },
         nullptr,
         10000,
         1},
        {"widest line on every line",
         [] { return lines(8000, commas(MaxSheetFields)); },
         nullptr,
         8000,
         1024},
};

class SheetLimits : public ::testing::TestWithParam<Shape>
{
protected:
    QString file(const QByteArray &content)
    {
        const QString name = dir.filePath("sheet.csv");
        test::writeFile(name, content);
        return name;
    }

    QTemporaryDir dir{QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                              ? QStringLiteral("/dev/shm/velquon-test-XXXXXX")
                              : QDir::tempPath() + QStringLiteral("/velquon-test-XXXXXX")};
};

// A grid whose every cell, count and current cell a refused load must leave alone.
SortGrid keptGrid()
{
    SortGrid grid(38, 4, 0, 1);
    grid.setCell(2, 3, "keep");
    grid.setCurrentCell(5, 2);
    return grid;
}

void expectKept(const SortGrid &grid)
{
    EXPECT_EQ(grid.cell(2, 3), "keep");
    EXPECT_EQ(grid.rowCount(), 4);
    EXPECT_EQ(grid.colCount(), 38);
    EXPECT_EQ(grid.col(), 5);
    EXPECT_EQ(grid.row(), 2);
}

} // namespace

TEST_P(SheetLimits, LoadsWithinTheLimitsAndRefusesBeyondThemChangingNothing)
{
    const Shape &shape = GetParam();
    const QString name = file(shape.content());
    SortGrid grid = keptGrid();
    if (!shape.refusal) {
        grid.loadFromFile(name, ',');
        EXPECT_EQ(grid.rowCount(), shape.rows);
        EXPECT_EQ(grid.colCount(), shape.cols);
        // Sorting and saving the widest sheets the reader takes work as on any other, and
        // what is saved reads back within the limits.
        grid.sortByColumn(0, {});
        grid.saveToFile(dir.filePath("out.csv"), ',');
        SortGrid back(1, 2, 0, 1);
        back.loadFromFile(dir.filePath("out.csv"), ',');
        EXPECT_EQ(back.rowCount(), shape.rows);
        EXPECT_EQ(back.colCount(), shape.cols);
        EXPECT_EQ(back.cell(0, shape.rows - 1), grid.cell(0, shape.rows - 1));
        return;
    }
    try {
        grid.loadFromFile(name, ',');
        FAIL() << "loaded";
    } catch (const SheetRefused &refused) {
        EXPECT_EQ(refused.message(), QString::fromUtf16(shape.refusal));
    }
    expectKept(grid);
}

INSTANTIATE_TEST_SUITE_P(Shapes, SheetLimits, ::testing::ValuesIn(kShapes), [](const auto &info) {
    std::string name = info.param.name;
    for (char &c : name)
        c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
});

TEST_F(SheetLimits, TheScoreTableTakesAThousandLines)
{
    for (const int count : {MaxSheetLines, MaxSheetLines + 1}) {
        SortGrid grid = keptGrid();
        const QString name = file(lines(count, commas(38)));
        if (count == MaxSheetLines) {
            loadSheetTable(grid, name);
            EXPECT_EQ(grid.rowCount(), MaxSheetLines);
            continue;
        }
        try {
            loadSheetTable(grid, name);
            FAIL() << "loaded";
        } catch (const SheetTooLong &refused) {
            EXPECT_EQ(refused.message(), QStringLiteral("シートの行数が多すぎます（最大1000行）"));
        }
        expectKept(grid);
    }
}

// Only a regular file is read as a sheet: a device may never end and a pipe waits for a
// writer, so either is refused before it is opened.
TEST_F(SheetLimits, AnythingButARegularFileIsRefusedBeforeItIsOpened)
{
    const QString pipe = dir.filePath("pipe.csv");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    for (const QString &name : {QStringLiteral("/dev/zero"), pipe, dir.path()}) {
        SortGrid grid = keptGrid();
        EXPECT_THROW(grid.loadFromFile(name, ','), FileOpenError) << name.toStdString();
        expectKept(grid);
    }
}

// Whatever is written reads back: a grid the reader would refuse is refused before the
// write, with the reader's message, and the old file stays.
TEST_F(SheetLimits, AGridTheReaderWouldRefuseIsNeverWritten)
{
    struct Case
    {
        int rows;
        int cols;
        qsizetype cellBytes; // of column 0 in every row
        const char16_t *refusal;
    };
    const Case cases[] = {
            {MaxGridLines + 1, 1, 1, u"シートの行数が多すぎます（最大10000行）"},
            {2, MaxSheetFields + 1, 1, u"シートの列数が多すぎます（最大1024列）"},
            {17, 2, 1024 * 1024, u"シートファイルが大きすぎます（最大16MB）"},
    };
    const QString name = file("OLD\r\n");
    for (const Case &c : cases) {
        SortGrid grid(c.cols, c.rows, 0, 0);
        for (int row = 0; row < c.rows; ++row)
            grid.setCell(0, row, QByteArray(c.cellBytes, 'x'));
        try {
            grid.saveToFile(name, ',');
            ADD_FAILURE() << "written: " << c.rows << " x " << c.cols;
        } catch (const SheetRefused &refused) {
            EXPECT_EQ(refused.message(), QString::fromUtf16(c.refusal));
        }
        EXPECT_EQ(test::readFile(name), "OLD\r\n");
    }
}
