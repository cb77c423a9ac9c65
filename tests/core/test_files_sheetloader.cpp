/*
 * Tests loadSheetTable, which reads a comma-separated sheet file into the score table. The fixture
 * writes the given bytes to in.csv in a temporary folder and can prefill the table with distinct
 * numbered texts, so any cell the load fails to clear shows. An accepted file leaves one fixed
 * header row, at least two rows, at least 38 columns and a current row below the header. A refused
 * file raises a Failure and must leave the cells, the current row and the selection callback
 * untouched.
 */
#include "files/sheetloader.h"
#include "grid/sortgrid.h"
#include "text/failure.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace velquon;

namespace {

// Repeats line count times, each ended by CRLF: lines(2, "a") gives "a\r\na\r\n".
QByteArray lines(int count, const QByteArray &line)
{
    QByteArray content;
    for (int i = 0; i < count; ++i)
        content += line + "\r\n";
    return content;
}

// Thirty-seven commas make one empty row of 38 fields, the score table's full width.
const QByteArray kFullRow(37, ',');

class SheetLoader : public ::testing::Test
{
protected:
    QString write(const QByteArray &content)
    {
        const QString path = dir.filePath("in.csv");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }

    // A 21-row score table with text in every archer row and the current row 5.
    static void fill(SortGrid &table)
    {
        // Cell (c, r) gets r * 100 + c, so row 2, column 3 holds "203" and every cell differs from
        // an empty one.
        table.setColCount(38);
        table.setRowCount(21);
        for (int r = 0; r < table.rowCount(); ++r)
            for (int c = 0; c < table.colCount(); ++c)
                table.setCell(c, r, QByteArray::number(r * 100 + c));
        table.setRow(5);
    }

    static QList<QList<QByteArray>> cells(const SortGrid &table)
    {
        QList<QList<QByteArray>> rows;
        for (int r = 0; r < table.rowCount(); ++r)
            rows.append(table.rowTexts(r));
        return rows;
    }

    QTemporaryDir dir;
    SortGrid table{38, 21, 0, 1};
};

// rows and cols are the table's shape expected after loading content.
struct ShapeCase
{
    const char *what;
    QByteArray content;
    int rows;
    int cols;
};

TEST_F(SheetLoader, keepsHeaderRowArcherRowAndScoreColumns)
{
    // An empty file or a lone header still gives two rows, a four-field file widens to 38 columns,
    // a 40-field row widens the table to 40, and 1000 lines is the largest accepted size.
    const ShapeCase cases[] = {
            {"empty file", "", 2, 38},
            {"header line alone", "h0,h1" + kFullRow.mid(2) + "\r\n", 2, 38},
            {"narrow sheet of another program", "a,b,c,d\r\n12,name,,0\r\n", 2, 38},
            {"program's sheet of 30 archers", lines(31, kFullRow), 31, 38},
            {"wider row", lines(3, kFullRow) + kFullRow + ",,\r\n", 4, 40},
            {"largest sheet", lines(1000, kFullRow), 1000, 38},
    };
    for (const ShapeCase &c : cases) {
        SCOPED_TRACE(c.what);
        fill(table);
        loadSheetTable(table, write(c.content));
        EXPECT_EQ(table.rowCount(), c.rows);
        EXPECT_EQ(table.colCount(), c.cols);
        EXPECT_EQ(table.fixedRows(), 1);
        // The current row never stays on the fixed header row.
        EXPECT_GE(table.row(), 1);
        // Nothing of the earlier table shows through, also in columns the file lacks.
        for (int r = 1; r < table.rowCount(); ++r)
            for (int col = 4; col < table.colCount(); ++col)
                ASSERT_EQ(table.cell(col, r), QByteArray()) << r << "," << col;
    }
}

// Saving pads each short row with 34 commas to 38 fields, and the remark set in column 37 lands in
// the last field.
TEST_F(SheetLoader, narrowSheetKeepsItsTextsAndSavesFullWidth)
{
    loadSheetTable(table, write("a,b,c,d\r\n12,name,,0\r\n"));
    EXPECT_EQ(table.rowTexts(1).mid(0, 4), (QList<QByteArray>{"12", "name", "", "0"}));
    table.setCell(37, 1, "remark");
    const QString out = dir.filePath("out.csv");
    table.saveToFile(out, ',');
    QFile file(out);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(),
              "a,b,c,d" + QByteArray(34, ',') + "\r\n12,name,,0" + QByteArray(34, ',')
                      + "remark\r\n");
}

// The current row 1 is kept, and that row is emptied of the filled texts.
TEST_F(SheetLoader, headerLineAloneGetsAnEmptyCurrentArcherRow)
{
    fill(table);
    table.setRow(1);
    loadSheetTable(table, write("only,a,header\r\n"));
    EXPECT_EQ(table.rowTexts(0).mid(0, 3), (QList<QByteArray>{"only", "a", "header"}));
    EXPECT_EQ(table.row(), 1);
    EXPECT_EQ(table.rowTexts(1), QList<QByteArray>(38));
}

TEST_F(SheetLoader, refusedFilesLeaveTheTableAsItWas)
{
    const struct
    {
        const char *what;
        QString path;
        QString message;
    } cases[] = {
            {"1001 lines",
             write(lines(1001, kFullRow)),
             QStringLiteral("シートの行数が多すぎます（最大1000行）")},
            {"1000 lines and a last line without line end",
             write(lines(1000, kFullRow) + "x"),
             QStringLiteral("シートの行数が多すぎます（最大1000行）")},
            {"vanished file",
             dir.filePath("gone.csv"),
             QStringLiteral("ファイル %1 は開けません").arg(dir.filePath("gone.csv"))},
            {"a folder", dir.path(), QStringLiteral("ファイル %1 は開けません").arg(dir.path())},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        fill(table);
        const auto before = cells(table);
        int selections = 0;
        // Counts selection callbacks, since a refused load must not move the selection.
        table.onSelectCell = [&](int, int) { return ++selections, true; };
        try {
            loadSheetTable(table, c.path);
            ADD_FAILURE() << "loaded";
        } catch (const Failure &failure) {
            EXPECT_EQ(failure.message(), c.message);
        }
        EXPECT_EQ(cells(table), before);
        EXPECT_EQ(table.row(), 5);
        EXPECT_EQ(selections, 0);
        table.onSelectCell = nullptr;
    }
}

} // namespace
