#pragma once

#include "publish/scorecard.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QListWidget;
class QTableView;

namespace velquon {

class EndGridWidget;
class MainWindow;
class Sheet;
class UserDialogs;

// 「記録用紙の印刷…」: the score cards of all archers, or of those still lacking ends, 1, 2 or 4
// to a page, on the default printer, in a preview or into a PDF file, as the score table is
// printed.
class ScoreCardDialog : public QDialog
{
    Q_OBJECT

public:
    ScoreCardDialog(Sheet &sheet, UserDialogs &dialogs, QWidget *parent);

    // Opens the dialog, with the missing-ends choice set or not.
    void openFor(bool missingOnly);

private:
    std::vector<ScoreCard> chosenCards() const;
    ScoreCardLayout layout() const;
    void print();
    void preview();
    void printToPdfFile();

    Sheet &m_sheet;
    UserDialogs &m_dialogs;
    QComboBox *perPageBox = nullptr;
    QCheckBox *missingOnlyBox = nullptr;
};

// 「未入力一覧」: the archers still lacking ends, by distance; clicking one selects him with the
// end grid on his first empty end, and their cards can be printed from here.
class MissingEndsDialog : public QDialog
{
    Q_OBJECT

public:
    MissingEndsDialog(Sheet &sheet, std::function<void(int row)> select, QWidget *parent);
    // Lists the archers as the table stands now.
    void refresh();

    std::function<void()> onPrintCards;

private:
    Sheet &m_sheet;
    std::function<void(int row)> m_select;
    QListWidget *missingList = nullptr;
};

// The score card items of the File menu, and the hand scanner: a burst of characters faster
// than a person types, ended by Enter, anywhere in the window but the bib search field (which
// jumps by itself), selects the archer with that bib ready for his next end. Keys that turn
// out to be a person's are delivered a moment later, in order.
class ScoreCardItems : public QObject
{
    Q_OBJECT

public:
    ScoreCardItems(MainWindow &window, Sheet &sheet, EndGridWidget *endGrid);
    ~ScoreCardItems() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void selectForEntry(int row);
    void deliverHeldKeys();

    MainWindow &m_window;
    Sheet &m_sheet;
    EndGridWidget *endGrid;
    ScoreCardDialog *m_cardDialog = nullptr;
    MissingEndsDialog *m_missingDialog = nullptr;
    struct Scanner;
    std::unique_ptr<Scanner> m_scanner;
};

} // namespace velquon
