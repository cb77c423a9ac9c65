/*
 * Exports a sheet's results to a workbook, CSV or JSON file, picking the format from the file
 * name's extension. exportResults asks the operator for a path, builds a SnapshotSource from the
 * sheet and passes it to writeResultFile. writeResultFile hands the bytes of each format to
 * writeFileAtomically. For the workbook, xlsxWorkbook has libxlsxwriter write the archers' and
 * teams' tables as two sheets into a temporary folder, then reads the finished file back as bytes.
 * Every library error becomes a Failure that carries the library's own message.
 */
#include "resultfiles.h"

#include "io/atomicwrite.h"
#include "platform/userdialogs.h"
#include "results/rankings.h"
#include "sheet/sheet.h"
#include "text/failure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <xlsxwriter.h>

namespace velquon {

namespace {

// Turns a libxlsxwriter error code into a Failure with lxw_strerror's text. Being noreturn, it
// lets callers use it after a null check without a return path.
[[noreturn]] void workbookFailed(lxw_error error)
{
    throw Failure(QStringLiteral("ブックを作成できません（%1）")
                          .arg(QString::fromUtf8(lxw_strerror(error))));
}

void check(lxw_error error)
{
    if (error != LXW_NO_ERROR)
        workbookFailed(error);
}

// Adds one worksheet per ExportTable. Row 0 is the bold header, and a cell whose kind is neither
// Number nor Text is left empty.
void writeSheet(lxw_workbook *book, const ExportTable &table)
{
    // A null worksheet is reported as a memory failure, because the library gives no error code
    // here.
    lxw_worksheet *sheet = workbook_add_worksheet(book, table.name.toUtf8().constData());
    if (!sheet)
        workbookFailed(LXW_ERROR_MEMORY_MALLOC_FAILED);
    lxw_format *header = workbook_add_format(book);
    format_set_bold(header);
    // Text formatted as text: a spreadsheet keeps it a text also when the cell is edited.
    lxw_format *asText = workbook_add_format(book);
    format_set_num_format(asText, "@");

    for (size_t r = 0; r < table.rows.size(); ++r) {
        const std::vector<ExportCell> &row = table.rows[r];
        for (size_t c = 0; c < row.size(); ++c) {
            const ExportCell &cell = row[c];
            const auto rowIndex = lxw_row_t(r);
            const auto colIndex = lxw_col_t(c);
            if (cell.kind == ExportCell::Kind::Number) {
                check(worksheet_write_number(sheet, rowIndex, colIndex, cell.number, nullptr));
            } else if (cell.kind == ExportCell::Kind::Text) {
                // The header row is always bold. Other texts get the "@" text format only when
                // spreadsheetText would change them; the stored string is still the original
                // cell.text.
                lxw_format *format = r == 0                                    ? header
                                     : spreadsheetText(cell.text) != cell.text ? asText
                                                                               : nullptr;
                check(worksheet_write_string(
                        sheet, rowIndex, colIndex, cell.text.toUtf8().constData(), format));
            }
        }
    }
    // Widths go by column index; columns past the end of widths keep the library's default width.
    for (size_t c = 0; c < table.widths.size(); ++c)
        check(worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), table.widths[c], nullptr));
    // One frozen row and no frozen columns, so the header stays in view while scrolling.
    worksheet_freeze_panes(sheet, 1, 0);
}

} // namespace

// Matching is case-insensitive through lowercasing, so "Ergebnis.XLSX" gives Xlsx. "a.txt", or a
// name with no extension, gives nullopt.
std::optional<ResultFormat> resultFormatFor(const QString &fileName)
{
    const QString lower = fileName.toLower();
    if (lower.endsWith(QLatin1String(".xlsx")))
        return ResultFormat::Xlsx;
    if (lower.endsWith(QLatin1String(".csv")))
        return ResultFormat::Csv;
    if (lower.endsWith(QLatin1String(".json")))
        return ResultFormat::Json;
    return std::nullopt;
}

QByteArray xlsxWorkbook(const ResultExport &results)
{
    // The library writes a file of its own; it is made in a private folder and its bytes
    // then go through the atomic writer like every other file.
    QTemporaryDir dir;
    if (!dir.isValid())
        workbookFailed(LXW_ERROR_CREATING_TMPFILE);
    // The library's scratch files go into the same private folder. options keeps a raw pointer
    // into folder, so folder must outlive workbook_close; it lives until the function returns. The
    // const_cast only fits the char* field.
    const QByteArray folder = QFile::encodeName(dir.path());
    const QString path = dir.filePath(QStringLiteral("results.xlsx"));
    lxw_workbook_options options{};
    options.tmpdir = const_cast<char *>(folder.constData());
    lxw_workbook *book = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    if (!book)
        workbookFailed(LXW_ERROR_MEMORY_MALLOC_FAILED);
    // If a sheet fails, the book is still closed to free it, and the close result is ignored so
    // that the first Failure is the one rethrown.
    try {
        writeSheet(book, results.archers);
        writeSheet(book, results.teams);
    } catch (...) {
        workbook_close(book);
        throw;
    }
    // The file is written only on workbook_close, so its error code is the one that reports a
    // failed save.
    check(workbook_close(book));
    // The bytes are read back before return; after that QTemporaryDir removes the folder and the
    // file with it.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        workbookFailed(LXW_ERROR_CREATING_XLSX_FILE);
    return file.readAll();
}

void writeResultFile(const QString &fileName, const SnapshotSource &source)
{
    const std::optional<ResultFormat> format = resultFormatFor(fileName);
    if (!format)
        throw Failure(QStringLiteral("書き出せるのは .xlsx、.csv、.json のファイルです"));
    // A lambda, so the ResultExport tables are built only for the workbook and CSV; JSON takes the
    // source as it is.
    const auto tables = [&] {
        return ResultExport::fromTable(source.table, source.archers, source.teamTopCount);
    };
    switch (*format) {
    case ResultFormat::Xlsx:
        writeFileAtomically(fileName, xlsxWorkbook(tables()));
        break;
    case ResultFormat::Csv:
        writeFileAtomically(fileName, resultsCsv(tables()));
        break;
    case ResultFormat::Json:
        writeFileAtomically(fileName, resultsJson(source));
        break;
    }
}

std::optional<QString> exportResults(const Sheet &sheet, UserDialogs &dialogs)
{
    DialogRequest request;
    request.kind = DialogRequest::Kind::SaveFile;
    request.caption = QStringLiteral("結果の書き出し");
    request.filter = kResultFileFilter;
    std::optional<QString> path = dialogs.chooseFile(request);
    if (!path)
        return std::nullopt;
    // Only a name with no suffix is completed: "kekka" becomes "kekka.xlsx". "kekka.txt" keeps its
    // suffix, and writeResultFile then refuses it.
    if (QFileInfo(*path).suffix().isEmpty())
        *path += QStringLiteral(".xlsx");
    const ProgramSettings &settings = sheet.settings;
    // The last field is the sheet file's name without its folder or last extension. An unsaved
    // sheet's empty name gives an empty text here.
    SnapshotSource source{sheet.scoreTable,
                          sheetArcherCount(sheet),
                          settings.DistanceLabel,
                          settings.TeamTopCount,
                          QFileInfo(sheet.sheetFileName).completeBaseName()};
    source.tieBreak = settings.TieBreak;
    source.shootOffs = sheet.shootOffs;
    // Failures from writing are not caught here; they reach the caller's command runner.
    writeResultFile(*path, source);
    return path;
}

} // namespace velquon
