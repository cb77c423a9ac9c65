/*
 * Manages the program's start-menu shortcut. createShortcut connects through a program manager
 * link, sends the commands from shortcutCommands one at a time, and reports the result in a
 * message box before disconnecting. removeShortcut deletes one desktop-entry file from the group
 * folder; when that was the only entry, it also deletes the items' icon and that icon's folder.
 * Both report through showMessage under the same caption.
 */
#include "shortcuts.h"

#include "platform/desktopprogrammanager.h"
#include "platform/programmanager.h"
#include "platform/userdialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace velquon {

namespace {

const QString kCaption = QStringLiteral("Velquon");
const QString kCreated = QStringLiteral("ショートカットを作成しました。");
const QString kCreateFailed = QStringLiteral("ショートカットの制作に失敗しました。");
const QString kRemoveFailed = QStringLiteral("ショートカットを削除することに失敗しました");

} // namespace

QStringList shortcutCommands(const QString &programFile)
{
    return {QStringLiteral("[CreateGroup(") + kShortcutGroup + QStringLiteral(")]"),
            QStringLiteral("[ShowGroup(") + kShortcutGroup + QStringLiteral(",1)]"),
            QStringLiteral("[AddItem(\"") + programFile + QStringLiteral("\",\"") + kShortcutItem
                    + QStringLiteral("\")]")};
}

void createShortcut(ProgramManagerLink &link, const QString &programFile, UserDialogs &dialogs)
{
    // When connect fails, the function returns at once, so disconnect is called only after a
    // successful connect.
    if (!link.connect()) {
        showMessage(dialogs, kCaption, kCreateFailed);
        return;
    }
    // The list always holds three commands. The loop stops at the first one that fails, and that
    // command's result decides which message is shown.
    bool done = true;
    for (const QString &command : shortcutCommands(programFile)) {
        done = link.execute(command);
        if (!done)
            break;
    }
    showMessage(dialogs, kCaption, done ? kCreated : kCreateFailed);
    link.disconnect();
}

void removeShortcut(const QString &programsDir, UserDialogs &dialogs)
{
    // An unknown programs folder must not turn the search into one from the root.
    bool removed = false;
    // An empty programsDir skips the search entirely and ends in the failure message.
    if (!programsDir.isEmpty()) {
        const QDir group(programsDir + QLatin1Char('/') + kShortcutGroup);
        const QStringList found
                = group.entryList({kShortcutPattern},
                                  QDir::Files | QDir::Hidden | QDir::System | QDir::CaseSensitive,
                                  QDir::Name);
        // The matches are sorted by name and only the first is deleted. CaseSensitive means a file
        // named "X.DESKTOP" does not match.
        removed = !found.isEmpty() && QFile::remove(group.filePath(found.first()));
        // The items' icon goes with the last of them.
        if (removed && found.size() == 1) {
            const QString icon = shortcutIconFile(programsDir);
            QFile::remove(icon);
            QDir().rmdir(QFileInfo(icon).path());
        }
    }
    if (!removed)
        showMessage(dialogs, kCaption, kRemoveFailed);
}

} // namespace velquon
