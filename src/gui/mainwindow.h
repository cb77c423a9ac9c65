#pragma once

#include "platform/shell.h"
#include "platform/userdialogs.h"
#include "publish/gridprinter.h"

#include <QHash>
#include <QMainWindow>

#include <functional>
#include <memory>

class QAction;
class QKeySequence;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QTableView;
class QTimer;
class QToolButton;

namespace velquon {

class EndGridWidget;
class GraphWindow;
class GridModel;
class NumberField;
class NumberFieldBox;
class Printer;
class DesktopProgramManager;
class QtShell;
class QtUserDialogs;
class RecoveryKeeper;
class RecoveryStore;
class ResultsPageDialog;
class Sheet;
class TextField;
class TeamInsertDialog;
class SettingsDialog;
class StringGrid;
class UserDialogs;

// The score sheet window: shows the sheet document and forwards the operator's input to
// the core's commands. Failures are shown in the error box and the program goes on.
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
    void createPanel();
    void createFileList(const QString &folder);
    void connectCommands();
    QAction *addItem(QMenu *menu, const char *name, const QString &caption);
    QLabel *addLabel(QWidget *parent, const QString &text, int x, int y);
    QLineEdit *
    addTextField(TextField &field, const char *name, int x, int width, const QString &tip);
    NumberFieldBox *addNumberField(NumberField &field,
                                   const char *name,
                                   QWidget *parent,
                                   QRect geometry,
                                   const QString &tip);
    QToolButton *addButton(const char *name, const QString &caption, QRect geometry);
    void applyColumnWidths(QTableView *view, const StringGrid &grid);

    void runCommand(const std::function<void()> &command);
    void onMenu(const char *name, const std::function<void()> &command);
    void createKeyboardCommands();
    QAction *addWindowAction(const char *name, const QKeySequence &key);
    void jumpToBib(bool typingDone);
    void showPanelChecks();
    void refreshFromSheet();
    // Selects the file list's entry of the sheet in the table, or none.
    void showHeldSheetInFileList();
    void showCurrentRow();
    void enterScore(int value);
    void scheduleEndGridDrawing();
    void reportPaintFailure(const QString &message);
    void noteSheetChange();
    void writeRecoveryCopy();
    void markUntouchedWhenDrawn();
    void printTable();
    void previewPrint();
    QSize tableDpi() const;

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
    // Prints the score table with its defaults and no handlers attached.
    GridPrinter m_gridPrinter;
    Printer *m_printer = nullptr;
    SettingsDialog *m_settingsDialog = nullptr;
    GraphWindow *m_graphWindow = nullptr;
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
    QWidget *entryPanel = nullptr;
    QTableView *teamSummary = nullptr;
    GridModel *m_summaryModel = nullptr;
    QLabel *positionText = nullptr;
    EndGridWidget *endGrid = nullptr;
    QLabel *m_fileListLabel = nullptr;
    QListWidget *fileList = nullptr;
    QTimer *focusTimer = nullptr;
    QLineEdit *bibSearchField = nullptr;
    // Panel fields that show a check's mark, by score table column, with their own tooltips.
    QHash<int, QWidget *> m_checkedFields;
    QHash<QWidget *, QString> m_plainTips;
    RecoveryStore *m_recoveryStore = nullptr;
    std::unique_ptr<RecoveryKeeper> m_recovery;
    QTimer *m_recoveryTimer = nullptr;
    int m_screenMode = 0;
    bool m_followingCore = false;
    bool m_showingHeldSheet = false;
    bool m_drawQueued = false;
    bool m_paintFailureShown = false;
};

} // namespace velquon
