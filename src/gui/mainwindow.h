#pragma once

#include "platform/shell.h"
#include "platform/userdialogs.h"

#include <QMainWindow>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class QTableView;
class QTimer;

namespace velquon {

class CheckMarks;
class DesktopProgramManager;
class EntryPanel;
class ExchangeItems;
class FileListPane;
class GraphWindow;
class GridModel;
class LiveResults;
class SharedEntry;
class PrintItems;
class Printer;
class QtShell;
class QtUserDialogs;
class RecoveryCopies;
class RecoveryStore;
class ResultsPageDialog;
class SettingsDialog;
class Sheet;
class SheetTitle;
class TeamInsertDialog;
class UserDialogs;

// The score sheet window: builds the frame (menus, the score table, the entry panel), holds
// the widgets and wires the menu items to the core's commands. Failures are shown in the
// error box and the program goes on. Each further concern is a part of its own beside it:
// EntryPanel (the panel's widgets), ScoreEntry (the end grid's entry), KeyboardCommands,
// CheckMarks, RecoveryCopies, PrintItems, FileListPane, ExchangeItems, LiveResults and SharedEntry.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    // sheetFolder: the program's folder, listed in the file list pane.
    MainWindow(Sheet &sheet, const QString &sheetFolder, QWidget *parent = nullptr);
    ~MainWindow() override;

    QAction *action(const char *name) const;
    // The "HTML" dialog, made at its first use and kept for the whole run.
    ResultsPageDialog &resultsPageDialog();
    UserDialogs &dialogs();
    // Tests replace the desktop's dialogs with a scripted double.
    void setDialogs(UserDialogs *dialogs);
    // Tests replace the desktop's default printer with a double; null gives it back.
    void setPrinter(Printer *printer);
    // Tests replace the desktop's shell (the browser open) with a recording double.
    void setShell(Shell *shell);
    void applyScreenMode(int mode);
    // Keeps a recovery copy of the score table in the store's folder from now on, after
    // offering the one a program that did not end left there. Another running Velquon
    // holding the folder is said in the status line, and no copy is kept.
    void keepRecoveryCopies(RecoveryStore &store);
    // The status line's text; an empty text hides the line.
    void showStatus(const QString &text);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void createMenu();
    void createTable();
    void connectCommands();
    QAction *addItem(QMenu *menu, const char *name, const QString &caption);
    void onMenu(const char *name, const std::function<void()> &command);
    void refreshFromSheet();
    void showCurrentRow();
    void showPanelChecks();
    void noteSheetChange();
    void cleanWhenDrawn();

    Sheet &m_sheet;
    // Every window of the program asks through the relay, so tests can swap the dialogs.
    struct RelayDialogs : UserDialogs
    {
        UserDialogs *target = nullptr;
        DialogButton ask(const DialogRequest &request) override { return target->ask(request); }
        std::optional<QString> chooseFile(const DialogRequest &request) override
        {
            return target->chooseFile(request);
        }
    };
    std::unique_ptr<QtUserDialogs> m_qtDialogs;
    RelayDialogs m_relay;
    TeamInsertDialog *m_teamInsertDialog = nullptr;
    SettingsDialog *m_settingsDialog = nullptr;
    GraphWindow *m_graphWindow = nullptr;
    ExchangeItems *m_exchangeItems = nullptr;
    struct RelayShell : Shell
    {
        Shell *target = nullptr;
        void openDocument(const QString &path) override { target->openDocument(path); }
    };
    std::unique_ptr<QtShell> m_qtShell;
    RelayShell m_shell;
    QString m_sheetFolder;
    ResultsPageDialog *m_resultsPageDialog = nullptr;
    std::unique_ptr<DesktopProgramManager> m_programManager;
    QWidget *m_central = nullptr;
    QTableView *scoreTable = nullptr;
    GridModel *m_tableModel = nullptr;
    EntryPanel *entryPanel = nullptr;
    QTimer *focusTimer = nullptr;
    int m_screenMode = 0;
    bool m_followingCore = false;
    // The window's parts, children of the window; ScoreEntry and KeyboardCommands need no
    // calls after they are made, so only these are held.
    RecoveryCopies *m_recoveryCopies = nullptr;
    SheetTitle *m_title = nullptr;
    FileListPane *m_fileList = nullptr;
    PrintItems *m_printItems = nullptr;
    CheckMarks *m_checkMarks = nullptr;
    LiveResults *m_liveResults = nullptr;
    SharedEntry *m_sharedEntry = nullptr;
};

} // namespace velquon
