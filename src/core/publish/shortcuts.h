#pragma once

#include <QString>
#include <QStringList>

namespace velquon {

class ProgramManagerLink;
class UserDialogs;

// The program group in the start menu, also the name of its folder under the programs
// folder, and the program item in it.
inline const QString kShortcutGroup = QStringLiteral("direvo");
inline const QString kShortcutItem = QStringLiteral("Velquon");
// The files in the group folder that are shortcuts: desktop entries.
inline const QString kShortcutPattern = QStringLiteral("*.desktop");

// The three commands that put the program into the start menu, in the order they are
// sent: "[CreateGroup(direvo)]", "[ShowGroup(direvo,1)]" and
// "[AddItem("P","Velquon")]" with the program file P exactly as given.
QStringList shortcutCommands(const QString &programFile);

// "ショートカットを作る": opens the conversation, sends the three commands and says
// "ショートカットを作成しました。"; without a program manager it says
// "ショートカットの制作に失敗しました。" and sends nothing, and a command the program manager
// could not carry out stops there with the same message. Both in the "Velquon" message box.
// Nothing looks whether the group or the item is there already.
void createShortcut(ProgramManagerLink &link, const QString &programFile, UserDialogs &dialogs);

// "ショートカットをけす": deletes the first shortcut file (by name) in the group folder of
// `programsDir`, leaving the folder; with the last one goes the items' icon. No file to delete, an unknown (empty) programs folder
// or a file that cannot be deleted says "ショートカットを削除することに失敗しました".
void removeShortcut(const QString &programsDir, UserDialogs &dialogs);

} // namespace velquon
