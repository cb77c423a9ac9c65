#pragma once

#include <QObject>

#include <functional>

class QLabel;
class QListWidget;
class QWidget;

namespace velquon {

class Sheet;
class UserDialogs;

// The file list pane on the entry panel's right: the sheet files of the program's folder,
// listed when the window is built and again after each save.
// Picking an entry switches the table to that sheet, asking to save the held one first; the
// entry of the sheet in the table is the one selected.
class FileListPane : public QObject
{
    Q_OBJECT

public:
    FileListPane(Sheet &sheet, UserDialogs &dialogs, const QString &folder, QWidget *panel);

    // Selects the list's entry of the sheet in the table, or none.
    void showHeldSheet();
    // Lists the folder again (a sheet was saved into it).
    void reload();
    // The screen modes without the pane hide it.
    void setShown(bool shown);

    // A pick was handled: switched (true), cancelled or failed.
    std::function<void(bool switched)> onPicked;

private:
    Sheet &m_sheet;
    UserDialogs &m_dialogs;
    QLabel *m_fileListLabel = nullptr;
    QListWidget *fileList = nullptr;
    QString m_folder;
    bool m_showingHeldSheet = false;
};

} // namespace velquon
