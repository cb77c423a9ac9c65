/*
 * Builds and applies the preview of an entry-list import. previewImport walks the list rows
 * through a ColumnMapping, trims, checks and encodes each mapped field to code page 932, and
 * refuses a row for a bad field, a repeated bib or a full table. writeImportedRows writes only the
 * rows still taken, one after another, and applyImport wraps that with the save question, the
 * archer count and the selection.
 */
#include "importpreview.h"

#include "entrylist.h"
#include "files/rowoperations.h"
#include "files/sheetcommands.h"
#include "grid/sortgrid.h"
#include "platform/userdialogs.h"
#include "results/rankings.h"
#include "sheet/sheet.h"
#include "text/cp932.h"

#include <QHash>

namespace velquon {

namespace {

// The first character of the text that code page 932 cannot hold.
QString firstUnencodable(const QString &text, Cp932Converter &converter)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A surrogate pair is tried and reported as one character, never as half of a pair.
        const qsizetype length = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString character = text.mid(i, length);
        QByteArray bytes;
        if (!converter.encode(character, &bytes))
            return character;
        i += length - 1;
    }
    return {};
}

bool hasControl(const QString &text)
{
    // Code units below 0x20 and from 0x7F to 0x9F count as controls, so a tab or line end kept
    // inside a quoted field is refused.
    return std::any_of(text.begin(), text.end(), [](QChar c) {
        return c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() < 0xA0);
    });
}

// Why a field cannot be written into the sheet as it is, or nothing; its characters are
// tested against code page 932 apart.
QString fieldRefusal(const QString &text)
{
    // The order decides which fault is named: undecodable bytes first, then controls, length,
    // commas and formulas.
    if (text.contains(QChar::ReplacementCharacter))
        return QStringLiteral("読めないバイトがあります（文字コードを確かめてください）");
    if (hasControl(text))
        return QStringLiteral("改行などの制御文字があります");
    if (text.size() > MaxEntryFieldLength)
        return QStringLiteral("項目が長すぎます（最大%1文字）").arg(MaxEntryFieldLength);
    // The sheet file separates its cells with commas and knows no quoting.
    if (text.contains(u','))
        return QStringLiteral("カンマを含む項目があります: %1").arg(text);
    if (looksLikeFormula(text))
        return QStringLiteral("数式のような項目があります: %1").arg(text);
    return {};
}

// The last archer row that is not blank, 0 when all are.
int lastUsedRow(const StringGrid &table, int archers)
{
    // Searching down from the last archer row keeps blank rows between used ones in place: with
    // rows 1 and 3 used, the import starts at row 4.
    for (int row = archers; row >= 1; --row) {
        if (!isBlankArcherRow(table, row))
            return row;
    }
    return 0;
}

} // namespace

ImportPreview previewImport(const EntryList &list,
                            const ColumnMapping &mapping,
                            const StringGrid &table,
                            int archers,
                            ImportMode mode)
{
    ImportPreview preview;
    preview.mode = mode;
    // Append starts after the last non-blank row, with room for MaxArchers - used more rows;
    // Replace starts at row 1 with the whole table as room.
    const int used = mode == ImportMode::Append ? lastUsedRow(table, archers) : 0;
    preview.firstTableRow = used + 1;
    const int room = MaxArchers - used;

    // Table bibs are collected only in Append, since Replace clears the table; every bib is
    // compared as its encoded bytes.
    QHash<QByteArray, int> tableBibs;
    if (mode == ImportMode::Append) {
        for (int row = 1; row <= archers; ++row) {
            const QByteArray bib = table.cell(TableCol::Bib, row);
            if (!bib.isEmpty())
                tableBibs.insert(bib, row);
        }
    }
    QHash<QByteArray, int> listBibs; // bib -> list row of the taken row that has it
    Cp932Converter converter;

    for (int r = mapping.headerRow ? 1 : 0; r < list.rowCount(); ++r) {
        EntryRow row;
        // listRow counts from 1 and includes the header row, so it matches the row a spreadsheet
        // shows: the first data row under a header is 2.
        row.listRow = r + 1;
        bool blank = true;
        for (int f = 0; f < EntryFieldCount; ++f) {
            const int col = mapping.columns[f];
            if (col >= 0)
                row.texts[f] = list.field(r, col).trimmed().toString();
            blank = blank && row.texts[f].isEmpty();
        }
        // A row whose mapped fields are all empty after trimming is never added to preview.rows.
        if (blank)
            continue;

        // A row's own fault is named before the want of room: making room would not let
        // it in.
        for (int f = 0; f < EntryFieldCount && row.refusal.isEmpty(); ++f) {
            row.refusal = fieldRefusal(row.texts[f]);
            if (row.refusal.isEmpty() && !converter.encode(row.texts[f], &row.cells[f]))
                row.refusal = QStringLiteral("Shift-JISにない文字があります: %1")
                                      .arg(firstUnencodable(row.texts[f], converter));
        }
        const QByteArray &bib = row.cells[int(EntryField::Bib)];
        if (row.taken() && !bib.isEmpty()) {
            // The table is checked before the earlier list rows, so a bib found in both is
            // reported with its table row.
            if (const auto inTable = tableBibs.constFind(bib); inTable != tableBibs.cend())
                row.refusal = QStringLiteral("ゼッケン %1 は表の %2 行目に既にあります")
                                      .arg(row.texts[0])
                                      .arg(*inTable);
            else if (const auto inList = listBibs.constFind(bib); inList != listBibs.cend())
                row.refusal = QStringLiteral("ゼッケン %1 はリストの %2 行目と重なります")
                                      .arg(row.texts[0])
                                      .arg(*inList);
        }
        // Once takenCount reaches room, every later row that would be taken is refused; refused
        // rows never add to takenCount.
        if (row.taken() && preview.takenCount == room)
            row.refusal = QStringLiteral("表に入りません（最大%1名）").arg(MaxArchers);
        if (row.taken()) {
            ++preview.takenCount;
            if (!bib.isEmpty())
                listBibs.insert(bib, row.listRow);
        } else {
            row.cells = {};
        }
        preview.rows.push_back(std::move(row));
    }
    const int filled = used + preview.takenCount;
    // Append never lowers the archer count: with 30 archers, 12 rows used and 5 taken, filled is
    // 17 and the count stays 30. Replace with 5 taken gives 5, and with 0 taken still gives 1.
    preview.archersAfter
            = std::max(mode == ImportMode::Append ? std::max(archers, filled) : filled, 1);
    return preview;
}

void writeImportedRows(StringGrid &table, const ImportPreview &preview, int archers)
{
    if (preview.mode == ImportMode::Replace) {
        // Rows are cleared up to the larger of the archer count and the table's last row, so
        // Replace leaves no old text past the new count.
        for (int row = 1; row <= std::max(archers, table.rowCount() - 1); ++row)
            table.clearRowTexts(row);
    }
    table.setRowCount(preview.archersAfter + 1);
    // Indexed by EntryField, so row.cells[f] lands in that field's table column.
    static constexpr int kColumns[EntryFieldCount] = {TableCol::Bib,
                                                      TableCol::Name,
                                                      TableCol::Affiliation,
                                                      TableCol::Remark1,
                                                      TableCol::Remark2,
                                                      TableCol::Remark3};
    int tableRow = preview.firstTableRow;
    // Taken rows go into consecutive table rows; a refused row leaves no gap.
    for (const EntryRow &row : preview.rows) {
        if (!row.taken())
            continue;
        for (int f = 0; f < EntryFieldCount; ++f)
            table.setCell(kColumns[f], tableRow, row.cells[f]);
        ++tableRow;
    }
}

bool applyImport(Sheet &sheet, UserDialogs &dialogs, const ImportPreview &preview)
{
    if (preview.takenCount == 0)
        return false;
    // In Replace, answering Yes and then not completing the save stops the import before the table
    // changes; any other answer goes on.
    if (preview.mode == ImportMode::Replace
        && confirm(dialogs, QStringLiteral("現在編集中のシートを保存しますか")) == DialogButton::Yes
        && !saveSheetAs(sheet, dialogs))
        return false;
    SortGrid &table = sheet.scoreTable;
    writeImportedRows(table, preview, sheetArcherCount(sheet));
    // The count field gets archersAfter, matching setRowCount(archersAfter + 1) in
    // writeImportedRows.
    sheet.archerCountField.setValue(preview.archersAfter);
    // The first archer read is selected anew, so the panel shows it and its Hits, 10s and
    // Xs get their defaults as any newly selected archer's.
    if (table.row() != preview.firstTableRow)
        table.setRow(preview.firstTableRow);
    else
        sheet.loadArcher(preview.firstTableRow);
    return true;
}

QString importSummary(const ImportPreview &preview)
{
    return QStringLiteral("%1 名を読み込みます（読み込めない行 %2）")
            .arg(preview.takenCount)
            .arg(preview.refusedCount());
}

} // namespace velquon
