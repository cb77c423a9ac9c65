#pragma once

#include "platform/programmanager.h"

#include <QByteArray>

namespace velquon {

// The program manager of a Linux desktop, kept by the program itself under the desktop's
// applications folder (~/.local/share/applications): a group is a folder there, an item a
// desktop entry "<name>.desktop" in the group's folder, which the application menu lists.
//   [CreateGroup(G)]       makes the folder G and makes G the current group;
//   [ShowGroup(G,N)]       makes G the current group (the menu shows itself);
//   [AddItem("P","NAME")]  writes NAME.desktop into the current group, starting program P.
// A command of another form, a name that is not a plain folder or file name, a program path
// with a control character (no desktop entry can hold one), or a file that cannot be written
// fails the command.
class DesktopProgramManager : public ProgramManagerLink
{
public:
    // applicationsDir: empty when the desktop has none, and then nothing connects.
    // iconPng: the program's icon, written to <data home>/velquon/velquon.png (the folder
    // beside the applications folder) for the items to show; none when empty.
    explicit DesktopProgramManager(QString applicationsDir, QByteArray iconPng = {});

    // Connects when the applications folder is known and absolute and exists or can be made.
    bool connect() override;
    bool execute(const QString &command) override;
    void disconnect() override;

private:
    bool createGroup(const QString &group);
    bool addItem(const QString &programFile, const QString &name);

    QString m_applicationsDir;
    QByteArray m_iconPng;
    QString m_group;
    bool m_connected = false;
};

// Where the items' icon is kept for the applications folder `applicationsDir`:
// <data home>/velquon/velquon.png, beside that folder.
QString shortcutIconFile(const QString &applicationsDir);

// The program file as one Exec argument of a desktop entry, quoted by the Desktop Entry
// rules and then escaped as a string value, so a launcher starts exactly that file:
// /opt/a "b"/$x%1 gives "/opt/a \\"b\\"/\\$x%%1".
QString desktopExecArgument(const QString &programFile);

// A text as a desktop entry string value: backslash, newline, tab and carriage return
// escaped, a leading space as \s.
QString desktopStringValue(const QString &text);

} // namespace velquon
