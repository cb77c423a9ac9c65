#pragma once

#include "sheetlimits.h"
#include "stringgrid.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace velquon {

enum class SortStyle : std::uint8_t { Automatic, Alphabetic, Numeric, DateTime, Custom };
enum class SortDirection : std::uint8_t { Ascending, Descending };

struct SortOptions
{
    SortStyle style = SortStyle::Alphabetic;
    SortDirection direction = SortDirection::Ascending;
    bool caseSensitive = true;
    std::function<int(const QByteArray &, const QByteArray &)> compare;
};

// The last sort's order: for each row after the fixed rows, the row it came from (for
// sortedListValid / undoSort).
using SortedList = std::vector<int>;

enum class MouseButton { Left, Right, Middle };

// The sortable grid of the score table, the summary grid and the work grids.
class SortGrid : public StringGrid
{
public:
    SortGrid(int colCount = 5, int rowCount = 5, int fixedCols = 1, int fixedRows = 1);
    ~SortGrid() override;

    void sortRows(int col, const SortOptions &options);
    SortStyle detectSortStyle(int col);
    void updateScrollBars();
    void rememberCell();
    void moveToCell(int col, int row);
    void clear();
    void insertRow(int index);
    void insertColumn(int index);
    void deleteRow(int index);
    void deleteColumn(int index);
    void swapRows(int a, int b);
    void swapColumns(int a, int b);
    void autoSizeColumn(int col);
    void autoSizeColumns(bool includeFixed, int extraPixels);
    void sortByColumn(int col, SortOptions options);
    bool findText(const QByteArray &text, int *col, int *row);
    // Raises FileOpenError("ファイル %s は開けません") when the file cannot be read, and a
    // SheetRefused (sheetlimits.h) for a file beyond the limits: more than maxLines lines,
    // MaxSheetFields fields on a line or MaxSheetFileBytes bytes. Either way the grid is
    // left untouched.
    void loadFromFile(const QString &fileName, char separator, int maxLines = MaxGridLines);
    // The last file loaded held a NUL: what followed it was not read (endedAtNulWarning).
    bool lastLoadEndedAtNul() const { return m_lastLoadEndedAtNul; }
    // Replaces the file atomically: on failure ("ファイル %s を作成できません",
    // "ストリームへの書き込みエラー") the old file is left exactly as it was. A grid that
    // loadFromFile would refuse (more than MaxGridLines rows, MaxSheetFields columns or
    // MaxSheetFileBytes bytes) is refused with the same SheetRefused, writing nothing.
    void saveToFile(const QString &fileName, char separator);
    // The bytes saveToFile writes.
    QByteArray fileContent(char separator) const;
    bool sortedListValid();
    void undoSort();
    void validateCell();

    const SortedList &sortedList() const { return m_sortedList; }

    // Header-click sorting, for the window layer: call on a mouse release over a cell.
    bool clickSorting = true;
    void headerMouseUp(int col, int row, MouseButton button, bool modifiersHeld, bool hasFocus);

    std::function<void(int col, SortOptions &options)> onBeginSort;
    std::function<void(int col)> onEndSort;
    std::function<void(int col, int row, SortOptions &options)> onClickSort;
    std::function<void(int index)> onRowInsert;
    std::function<void(int index)> onRowDelete;
    std::function<void(int index)> onColumnInsert;
    std::function<void(int index)> onColumnDelete;
    std::function<void(int col, int row, QByteArray &text)> onCellValidate;
    // Busy cursor around a header-click sort (the window sets these).
    std::function<void()> onBusyBegin;
    std::function<void()> onBusyEnd;
    // Text width in pixels for autoSizeColumn (the window sets it from its font).
    std::function<int(const QByteArray &)> textWidth;

private:
    // Row fixedRows() + i receives the cells of row sources[i] (columns below colCount()).
    void permuteRows(const std::vector<int> &sources);
    int widthOf(const QByteArray &text) const;
    // clear() from the given row on (cells, modified flag).
    void clearRows(int fromRow);

    SortedList m_sortedList;
    int m_rememberedCol = 0;
    int m_rememberedRow = 0;
    QByteArray m_rememberedText;
    bool m_modified = false;
    bool m_lastLoadEndedAtNul = false;
};

// Splits one line of a sheet file on the separator byte; n separators give n + 1 fields.
QList<QByteArray> splitLine(const QByteArray &line, char separator);
// Reads a sheet file whole, as loadFromFile does; FileOpenError("ファイル %s は開けません") when
// it cannot be read, SheetFileTooLarge beyond MaxSheetFileBytes.
QByteArray readSheetFile(const QString &fileName);
// "ファイル %s は途中で終わっています（NUL 以降を読み込みませんでした）": a sheet file is read
// up to its first NUL byte, and whoever loads one says so, so nobody saves over a damaged
// file unaware.
QString endedAtNulWarning(const QString &fileName);
// Cuts file content into lines, with no limit: NUL ends the content; CR LF, CR or LF end
// a line.
QList<QByteArray> splitLines(const QByteArray &content);

} // namespace velquon
