#pragma once

#include <QDialog>

#include <functional>

class QFileSystemModel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTreeView;

namespace velquon {

class Sheet;
class Shell;
class UserDialogs;

// "HTML": the results page of the score table in one of eight layouts, written to the path
// in pathField and, with "ブラウザで表示", opened in the browser. Created once, so the
// title, the layout and the path stay for the whole run; closed with the close box.
class ResultsPageDialog : public QDialog
{
    Q_OBJECT

public:
    // programFolder: where the folder tree starts and kekka.html is written by default.
    ResultsPageDialog(Sheet &sheet,
                      UserDialogs &dialogs,
                      Shell &shell,
                      const QString &programFolder,
                      QWidget *parent = nullptr);

    // The folder the folder tree shows.
    QString folder() const { return m_folder; }
    // Moves the folder tree, as a click on a folder does.
    void showFolder(const QString &folder);

    // The page was written to this path.
    std::function<void(const QString &path)> onWritten;

private:
    // Builds and writes the page under the busy cursor; a failure is shown once the
    // cursor is back, and the browser is asked only after a complete write.
    void publish(bool openInBrowser);
    void folderChanged(const QString &folder);

    Sheet &m_sheet;
    UserDialogs &m_dialogs;
    Shell &m_shell;
    QString m_folder;
    QString m_acceptedTitle;
    QLineEdit *m_titleField = nullptr;
    QListWidget *m_layoutList = nullptr;
    QPushButton *m_createButton = nullptr;
    QPushButton *m_browserButton = nullptr;
    QLineEdit *m_pathField = nullptr;
    QTreeView *m_folderTree = nullptr;
    QFileSystemModel *m_folders = nullptr;
};

} // namespace velquon
