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
    SortStyle Style = SortStyle::Alphabetic;
    SortDirection Direction = SortDirection::Ascending;
    bool CaseSensitive = true;
    std::function<int(const QByteArray &, const QByteArray &)> Compare;
};

struct SortedListEntry
{
    QByteArray Text;
    int SourceRow = 0;
};

// The entries of the last sort, in sorted order (for SortedListValid / UndoSort).
using SortedList = std::vector<SortedListEntry>;

enum class MouseButton { Left, Right, Middle };

// The sortable grid of the score table, the summary grid and the work grids.
class SortGrid : public StringGrid
{
public:
    SortGrid(int colCount = 5, int rowCount = 5, int fixedCols = 1, int fixedRows = 1);
    ~SortGrid() override;

    // Virtual operations, in slot order.
    virtual void SortRows(int col, const SortOptions &options);
    virtual SortStyle DetectSortStyle(int col);
    virtual void UpdateScrollBars();
    virtual void RememberCell();
    virtual void MoveToCell(int col, int row);
    virtual void Clear();
    virtual void InsertRow(int index);
    virtual void InsertColumn(int index);
    virtual void DeleteRow(int index);
    virtual void DeleteColumn(int index);
    virtual void MoveRow(int from, int to);
    virtual void MoveColumn(int from, int to);
    virtual void SwapRows(int a, int b);
    virtual void SwapColumns(int a, int b);
    virtual void AutoSizeColumn(int col);
    virtual void AutoSizeColumns(bool includeFixed, int extraPixels);
    virtual void SortByColumn(int col, SortOptions options);
    virtual bool FindText(const QByteArray &text, int *col, int *row);
    // Raises FileOpenError("ファイル %s は開けません") when the file cannot be read, and a
    // SheetRefused (sheetlimits.h) for a file beyond the limits: more than maxLines lines,
    // MaxSheetFields fields on a line or MaxSheetFileBytes bytes. Either way the grid is
    // left untouched.
    virtual void LoadFromFile(const QString &fileName, char separator, int maxLines = MaxGridLines);
    // Replaces the file atomically: on failure ("ファイル %s を作成できません",
    // "ストリームへの書き込みエラー") the old file is left exactly as it was.
    virtual void SaveToFile(const QString &fileName, char separator);
    // The bytes SaveToFile writes.
    QByteArray fileContent(char separator) const;
    virtual bool SortedListValid();
    virtual void UndoSort();
    virtual void ValidateCell();

    const SortedList &sortedList() const { return m_sortedList; }

    // Header-click sorting, for the window layer: call on a mouse release over a cell.
    bool ClickSorting = true;
    void headerMouseUp(int col, int row, MouseButton button, bool modifiersHeld, bool hasFocus);

    std::function<void(SortGrid &sender, int col, SortOptions &options)> OnBeginSort;
    std::function<void(SortGrid &sender, int col)> OnEndSort;
    std::function<void(SortGrid &sender, int col, int row, SortOptions &options)> OnClickSort;
    std::function<void(SortGrid &sender, int index)> OnRowInsert;
    std::function<void(SortGrid &sender, int index)> OnRowDelete;
    std::function<void(SortGrid &sender, int index)> OnColumnInsert;
    std::function<void(SortGrid &sender, int index)> OnColumnDelete;
    std::function<void(SortGrid &sender, int col, int row, QByteArray &text)> OnCellValidate;
    // Busy cursor around a header-click sort (the window sets these).
    std::function<void()> OnBusyBegin;
    std::function<void()> OnBusyEnd;
    // Text width in pixels for AutoSizeColumn (the window sets it from its font).
    std::function<int(const QByteArray &)> TextWidth;

private:
    // Row fixedRows() + i receives the cells of row sources[i] (columns below colCount()).
    void permuteRows(const std::vector<int> &sources);
    int textWidth(const QByteArray &text) const;
    // Clear() from the given row on (cells, modified flag).
    void clearRows(int fromRow);

    SortedList m_sortedList;
    int m_rememberedCol = 0;
    int m_rememberedRow = 0;
    QByteArray m_rememberedText;
    bool m_modified = false;
};

// Splits one line of a sheet file on the separator byte; n separators give n + 1 fields.
QList<QByteArray> SplitLine(const QByteArray &line, char separator);
// Reads a sheet file whole, as LoadFromFile does; FileOpenError("ファイル %s は開けません") when
// it cannot be read, SheetFileTooLarge beyond MaxSheetFileBytes.
QByteArray ReadSheetFile(const QString &fileName);
// Cuts file content into lines, with no limit: NUL ends the content; CR LF, CR or LF end
// a line.
QList<QByteArray> SplitLines(const QByteArray &content);

} // namespace velquon
