/*
 * Runs the import verb. It reads an entry list and settles its column mapping, either given or
 * guessed, then previews the list into a fresh default sheet in Replace mode. It reports each
 * refused row and a summary. The sheet is written only when at least one row was taken, and the
 * preview drives both the report and writeImportedRows.
 */
#include "import.h"

#include "entrylistfile.h"
#include "exchange/importpreview.h"
#include "results/rankings.h"
#include "sheet/sheet.h"

#include <QCommandLineParser>

namespace velquon::cli {

namespace {

// "ゼッケン=1, 氏名=2, 所属=3": the columns as the list counts them.
QString describe(const ColumnMapping &mapping)
{
    // Columns are held 0-based, and a negative value marks an unmapped field. The text shows them
    // 1-based, so column 0 prints as "=1", and unmapped fields are left out.
    QStringList parts;
    for (int f = 0; f < EntryFieldCount; ++f) {
        if (mapping.columns[f] >= 0)
            parts << QStringLiteral("%1=%2")
                             .arg(entryFieldCaption(EntryField(f)))
                             .arg(mapping.columns[f] + 1);
    }
    return parts.join(QStringLiteral(", "));
}

} // namespace

int Import::execute(const QStringList &arguments, QTextStream &out, QTextStream &err) const
{
    QCommandLineParser parser;
    const QCommandLineOption mapOption(QStringLiteral("map"),
                                       QStringLiteral("columns of the fields"),
                                       QStringLiteral("FIELD=N,..."));
    const QCommandLineOption encodingOption(QStringLiteral("encoding"),
                                            QStringLiteral("the list's encoding"),
                                            QStringLiteral("NAME"));
    parser.addOption(mapOption);
    parser.addOption(encodingOption);
    if (!parse(parser, arguments, 2, err))
        return ExitUsage;
    std::optional<ColumnMapping> given;
    if (parser.isSet(mapOption)) {
        given = parseColumnMapping(parser.value(mapOption));
        // A mapping that parses but names no field is refused the same way as an unreadable one.
        if (!given || given->isEmpty())
            return usageError(QStringLiteral("unreadable --map '%1'").arg(parser.value(mapOption)),
                              err);
    }

    const QStringList files = parser.positionalArguments();
    return guarded(err, [&] {
        const EntryList list = readEntryListFile(files.at(0), parser.value(encodingOption));
        // For a mapping given with --map, headerRow is decided from the list by
        // looksLikeHeaderRow; a guessed mapping keeps the headerRow it came with.
        ColumnMapping mapping = given ? *given : guessColumnMapping(list);
        if (given)
            mapping.headerRow = looksLikeHeaderRow(list);
        // The sheet New makes, its archer rows replaced by the list's.
        Sheet sheet(ProgramSettings{});
        // The same archer count is passed to previewImport and to writeImportedRows, so the
        // preview and the write agree on the rows.
        const int archers = sheetArcherCount(sheet);
        const ImportPreview preview
                = previewImport(list, mapping, sheet.scoreTable, archers, ImportMode::Replace);
        // Each refused row goes to err on its own line with the list's row number, e.g. "3 行目: "
        // followed by the reason.
        for (const EntryRow &row : preview.rows) {
            if (!row.taken())
                err << QStringLiteral("%1 行目: %2").arg(row.listRow).arg(row.refusal) << '\n';
        }
        out << QStringLiteral("文字コード %1、列 %2").arg(list.encoding(), describe(mapping))
            << '\n'
            << importSummary(preview) << '\n';
        // This check comes after the report, so the summary prints even when nothing is saved.
        // Throwing makes guarded return ExitFailed before saveToFile runs.
        if (preview.takenCount == 0)
            throw Failure(QStringLiteral("読み込める行がありません"));
        writeImportedRows(sheet.scoreTable, preview, archers);
        sheet.scoreTable.saveToFile(files.at(1), ',');
    });
}

} // namespace velquon::cli
