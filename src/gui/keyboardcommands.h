#pragma once

#include <QObject>

class QAction;
class QKeySequence;
class QLineEdit;
class QTableView;

namespace velquon {

class EndGridWidget;
class MainWindow;
class Sheet;

// The window's keyboard commands: Ctrl+N, Ctrl+O and Ctrl+S on their menu items, Page Up and
// Page Down to the previous and next archer, Ctrl+G and the bib search field in the menu
// bar (a bib not found is said in the status line), Ctrl+B to the bib field, Enter on a row
// of the table, and where the keyboard goes after each command (the bib of a new archer,
// the ends of an opened sheet, the table after a ranking).
class KeyboardCommands : public QObject
{
    Q_OBJECT

public:
    // Made once the window's commands are connected, so the focus moves after they have run.
    KeyboardCommands(MainWindow &window,
                     Sheet &sheet,
                     QTableView *scoreTable,
                     EndGridWidget *endGrid);

private:
    QAction *addWindowAction(const char *name, const QKeySequence &key);
    void jumpToBib(bool typingDone);

    MainWindow &m_window;
    Sheet &m_sheet;
    EndGridWidget *endGrid;
    QLineEdit *bibSearchField = nullptr;
    bool m_notFoundShown = false;
};

} // namespace velquon
