#pragma once

#include <QString>
#include <QStringList>

namespace velquon {

class Sheet;
class UserDialogs;

// The File menu's sheet commands, the file list and the exit prompt. Each is one call
// from the window; a failure they do not handle themselves (a sheet that cannot be
// written, a sheet beyond the file limits, a Hits/10s/Xs cell that is not a number) ends the
// command and propagates as Failure for the window's error box.

// The save step every command shares: the save dialog, then the table written to the
// chosen path, with ".csv" appended unless the name ends in exactly ".csv". sheetFileName
// becomes the chosen path (without an appended ".csv"); false when the dialog is cancelled.
// A file that exists under the appended name is replaced only after "… は既に存在します。
// 置き換えますか" is answered Yes; No shows the dialog again.
bool saveSheetAs(Sheet &sheet, UserDialogs &dialogs);
// The file a sheet saved under the chosen name is written to.
QString saveTarget(const QString &chosen);

// "点数シートの保存"; true when the sheet was written (false: the dialog was cancelled).
bool saveSheet(Sheet &sheet, UserDialogs &dialogs);

// "点数シートを開く": asks to save, then loads the chosen sheet (Retry/Cancel when it
// cannot be read); the caption becomes "Velquon - " + the file name of sheetFileName. True
// when a sheet was loaded.
bool openSheet(Sheet &sheet, UserDialogs &dialogs);

// After a sheet is loaded into the table (Open, the file list, a restored recovery copy):
// the archer count, the panel from the current row, the end cursor on its first empty
// end, the widths the load reset. rowBefore: the current row before the load.
void showLoadedSheet(Sheet &sheet, int rowBefore);

// A click on an entry of the file list (path: the entry's full path): saves the sheet to
// listSavePath without asking, or asks first when that is empty, then loads the entry;
// the caption becomes "Velquon - " + the full path. True when the entry was loaded.
bool switchToListedSheet(Sheet &sheet, UserDialogs &dialogs, const QString &path);

// "現在編集中のシートを保存しますか" with はい (the save dialog), いいえ and キャンセル before the
// table is replaced; false when the question or the save dialog is cancelled.
bool offerToSave(Sheet &sheet, UserDialogs &dialogs);

// "新規作成": asks "現在編集中のシートを保存しますか" first, with はい (the save dialog),
// いいえ and キャンセル, then newSheet(sheet). False, with the sheet kept, when the question
// or the save dialog is cancelled.
bool newSheet(Sheet &sheet, UserDialogs &dialogs);
// The empty sheet of New: the same number of archers, letter headers and the default
// thresholds, Hits and team size; no file name.
void newSheet(Sheet &sheet);

// The exit prompt, when the main window is about to close: true when it may close. After
// "はい" the window stays open when the save dialog is cancelled or the sheet cannot be
// written (the error box is shown here), so the sheet the user wants kept is never lost.
bool confirmClose(Sheet &sheet, UserDialogs &dialogs);

// The file list's entries: full paths of the files (not folders) named *.csv, in any case,
// in the folder, alphabetical ignoring case. Built once at start-up.
QStringList sheetFileList(const QString &folder);

} // namespace velquon
