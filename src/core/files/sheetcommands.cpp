#include "sheetcommands.h"

#include "files/sheetloader.h"
#include "files/sheetsidecar.h"
#include "platform/userdialogs.h"
#include "sheet/sheet.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace velquon {

namespace {

const char16_t kSaveQuestion[] = u"現在編集中のシートを保存しますか";
const char16_t kCaptionPrefix[] = u"Velquon - ";
constexpr char kSeparator = ',';
constexpr int kNameColumnWidth = 66;

QString saveQuestion()
{
    return QString::fromUtf16(kSaveQuestion);
}

// The file name of a path: the text after its last "/", "\" or ":".
QString fileNamePart(const QString &path)
{
    qsizetype i = path.size();
    while (i > 0 && path[i - 1] != u'/' && path[i - 1] != u'\\' && path[i - 1] != u':')
        --i;
    return path.mid(i);
}

// "X.csv は既に存在します。置き換えますか", with the file name of the path.
QString replaceQuestion(const QString &path)
{
    return QStringLiteral("%1 は既に存在します。置き換えますか").arg(fileNamePart(path));
}

// A file name's extension from its last ".", the dot included; empty without a dot.
QString extension(const QString &path)
{
    const QString name = fileNamePart(path);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot);
}

enum class LoadResult { Loaded, Retry, Cancel };

// Loads the sheet; a file that cannot be read is reported with Cancel and Retry, and the
// table keeps what it had. A sheet beyond the limits (too long, too wide, too large) ends
// the command: retrying could not change it.
LoadResult loadWithRetry(SortGrid &table, UserDialogs &dialogs, const QString &path)
{
    try {
        loadSheetTable(table, path);
        if (table.lastLoadEndedAtNul())
            showMessage(dialogs, QStringLiteral("Velquon"), endedAtNulWarning(path));
        return LoadResult::Loaded;
    } catch (const FileOpenError &error) {
        return retryError(dialogs, error.message()) ? LoadResult::Retry : LoadResult::Cancel;
    }
}

} // namespace

void showLoadedSheet(Sheet &sheet, int rowBefore)
{
    SortGrid &table = sheet.scoreTable;
    sheet.archerCountField.setValue(table.rowCount() - 1);
    // A load that moved the current row selected it while the row was still empty; the
    // archer the file put there is selected now, as any newly selected row is.
    if (table.row() != rowBefore)
        sheet.loadArcher(table.row());
    sheet.refreshPanel(table.row());
    // Typing goes on where entry stopped, never over an end already entered.
    sheet.moveToFirstEmptyEnd();
    for (int col : {TableCol::Bib, TableCol::Name, TableCol::Affiliation})
        table.setColWidth(col, kNameColumnWidth);
}

QString saveTarget(const QString &chosen)
{
    // Case-sensitive, as sheets have always been named: "X.CSV" is saved as "X.CSV.csv".
    return extension(chosen) == QLatin1String(".csv") ? chosen : chosen + QLatin1String(".csv");
}

bool saveSheetAs(Sheet &sheet, UserDialogs &dialogs)
{
    for (;;) {
        const std::optional<QString> chosen = chooseSheetToSave(dialogs, sheet.suggestedSaveName);
        if (!chosen)
            return false;
        const QString target = saveTarget(*chosen);
        // The save dialog asked about the name as typed; a file under the appended name
        // is replaced only after the same question, and No returns to the dialog.
        if (target != *chosen && QFileInfo::exists(target)
            && confirm(dialogs, replaceQuestion(target)) != DialogButton::Yes)
            continue;
        sheet.sheetFileName = *chosen;
        sheet.scoreTable.saveToFile(target, kSeparator);
        sheet.suggestedSaveName.clear();
        writeSheetSidecar(sheet, target);
        return true;
    }
}

bool saveSheet(Sheet &sheet, UserDialogs &dialogs)
{
    return saveSheetAs(sheet, dialogs);
}

bool openSheet(Sheet &sheet, UserDialogs &dialogs)
{
    if (confirm(dialogs, saveQuestion()) == DialogButton::Yes)
        saveSheetAs(sheet, dialogs);

    bool loaded = false;
    while (const std::optional<QString> path = chooseSheetToOpen(dialogs)) {
        const int rowBefore = sheet.scoreTable.row();
        const LoadResult result = loadWithRetry(sheet.scoreTable, dialogs, *path);
        if (result == LoadResult::Retry)
            continue;
        if (result == LoadResult::Loaded) {
            sheet.sheetFileName = *path;
            sheet.listSavePath = *path;
            readSheetSidecar(sheet, *path, dialogs);
            showLoadedSheet(sheet, rowBefore);
            loaded = true;
        }
        break;
    }

    sheet.listSavePath = sheet.sheetFileName;
    sheet.caption = QString::fromUtf16(kCaptionPrefix) + fileNamePart(sheet.sheetFileName);
    return loaded;
}

bool switchToListedSheet(Sheet &sheet, UserDialogs &dialogs, const QString &path)
{
    SortGrid &table = sheet.scoreTable;
    if (!sheet.listSavePath.isEmpty()) {
        table.saveToFile(sheet.listSavePath, kSeparator);
        writeSheetSidecar(sheet, sheet.listSavePath);
    } else {
        const DialogButton answer = confirm(dialogs, saveQuestion(), true);
        if (answer == DialogButton::Cancel)
            return false;
        if (answer == DialogButton::Yes && !saveSheetAs(sheet, dialogs))
            return false;
    }

    const QString savedTo = sheet.listSavePath;
    sheet.listSavePath = path;
    LoadResult result = LoadResult::Retry;
    try {
        while (result == LoadResult::Retry) {
            table.setRow(1);
            result = loadWithRetry(table, dialogs, path);
        }
    } catch (const Failure &) {
        // The table still holds the earlier sheet: the next click must not save it
        // silently over the entry that was not loaded.
        sheet.listSavePath = savedTo;
        throw;
    }
    if (result == LoadResult::Loaded) {
        sheet.sheetFileName = sheet.listSavePath;
        readSheetSidecar(sheet, path, dialogs);
        showLoadedSheet(sheet, 1);
    } else {
        sheet.listSavePath = sheet.sheetFileName;
    }
    sheet.caption = QString::fromUtf16(kCaptionPrefix) + sheet.sheetFileName;
    return result == LoadResult::Loaded;
}

bool offerToSave(Sheet &sheet, UserDialogs &dialogs)
{
    const DialogButton answer = confirm(dialogs, saveQuestion(), true);
    if (answer == DialogButton::Cancel)
        return false;
    return answer == DialogButton::No || saveSheetAs(sheet, dialogs);
}

bool newSheet(Sheet &sheet, UserDialogs &dialogs)
{
    // New empties the table: a cancelled question or save dialog keeps the sheet, as at
    // the exit.
    if (!offerToSave(sheet, dialogs))
        return false;
    newSheet(sheet);
    return true;
}

void newSheet(Sheet &sheet)
{
    ProgramSettings &settings = sheet.settings;
    const ProgramSettings defaults;
    settings.TeamTopCount = defaults.TeamTopCount;
    settings.DefaultHits = defaults.DefaultHits;
    settings.RedThreshold = defaults.RedThreshold;

    SortGrid &table = sheet.scoreTable;
    // Every archer row, also where the table and the count field disagree (at start-up).
    const int archers = std::max(sheet.archerCountField.value(), table.rowCount() - 1);
    // A new sheet holds none of the archers the old one did (a shared tournament's among them).
    for (int row = 1; row <= archers; ++row) {
        table.clearRowTexts(row);
        table.setRowTag(row, 0);
    }
    sheet.buildTableHeaders({"A", "B", "C", "D"}, settings.TeamTopCount);
    sheet.sheetFileName.clear();
    sheet.listSavePath.clear();
    sheet.shootOffs.clear();

    if (table.rowCount() > 2) {
        table.deleteRow(1);
        table.insertRow(1);
    } else {
        // Deleting the only archer row first would leave the header row current.
        table.insertRow(1);
        table.deleteRow(2);
    }
    if (table.fixedRows() < 1)
        table.setFixedRows(1);
}

bool confirmClose(Sheet &sheet, UserDialogs &dialogs)
{
    if (confirm(dialogs, saveQuestion()) != DialogButton::Yes)
        return true;
    try {
        return saveSheetAs(sheet, dialogs);
    } catch (const Failure &error) {
        showError(dialogs, error.message());
        return false;
    }
}

QStringList sheetFileList(const QString &folder)
{
    const QDir dir(folder, QStringLiteral("*.csv"), QDir::Name | QDir::IgnoreCase, QDir::Files);
    QStringList paths;
    for (const QFileInfo &info : dir.entryInfoList())
        paths.append(info.filePath());
    return paths;
}

} // namespace velquon
