#pragma once

#include "columnmapping.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <vector>

namespace velquon {

class EntryList;
class Sheet;
class StringGrid;
class UserDialogs;

// Append puts the taken rows below the last archer the table holds; Replace empties the
// archer rows first.
enum class ImportMode { Append, Replace };

// The longest text an entry list may put into a cell, in characters.
inline constexpr int MaxEntryFieldLength = 200;

// One row of the list that is not blank, with its verdict.
struct EntryRow
{
    int listRow = 0; // the row's number in the list, from 1, as a spreadsheet counts it
    std::array<QString, EntryFieldCount> texts;    // the mapped fields, blanks trimmed
    std::array<QByteArray, EntryFieldCount> cells; // the same in code page 932, when taken
    QString refusal;                               // why it is not taken; empty when it is
    bool taken() const { return refusal.isEmpty(); }
};

// What an import would do, shown before the table is touched: every row taken or refused
// with its reason (a comma, a character Shift-JIS cannot hold, a bib already in the table
// or earlier in the list, a formula, unreadable bytes, no room left).
struct ImportPreview
{
    ImportMode mode = ImportMode::Append;
    std::vector<EntryRow> rows;
    int takenCount = 0;
    int firstTableRow = 1; // where the first taken row goes
    int archersAfter = 0;  // the archer count once the rows are in

    int refusedCount() const { return int(rows.size()) - takenCount; }
};

// The preview of the list under the mapping for a score table whose archer rows are rows
// 1 to `archers`. Blank rows (and the header row) are passed over. Linear in the list.
ImportPreview previewImport(const EntryList &list,
                            const ColumnMapping &mapping,
                            const StringGrid &table,
                            int archers,
                            ImportMode mode);

// Writes the taken rows into the table from firstTableRow on (emptying rows 1 to `archers`
// first when replacing) and sets the row count to archersAfter + 1.
void writeImportedRows(StringGrid &table, const ImportPreview &preview, int archers);

// The window's command once the operator has confirmed the preview: a replacement asks
// "現在編集中のシートを保存しますか" first (はい: the save dialog; a cancelled dialog ends
// the command with the table untouched). The first row read is then selected anew. False
// when nothing was changed.
bool applyImport(Sheet &sheet, UserDialogs &dialogs, const ImportPreview &preview);

// "N 名を読み込みます（読み込めない行 M）" for the preview's summary line.
QString importSummary(const ImportPreview &preview);

} // namespace velquon
