#include "keyboardcommands.h"

#include "commandrunner.h"
#include "endgridwidget.h"
#include "mainwindow.h"
#include "windowtexts.h"

#include "sheet/scannedbib.h"
#include "sheet/sheet.h"
#include "text/cp932.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QShortcut>
#include <QTableView>
#include <QToolButton>

namespace velquon {

KeyboardCommands::KeyboardCommands(MainWindow &window,
                                   Sheet &sheet,
                                   QTableView *scoreTable,
                                   EndGridWidget *endGrid)
    : QObject(&window)
    , m_window(window)
    , m_sheet(sheet)
    , endGrid(endGrid)
{
    auto *bibField = window.findChild<QLineEdit *>(QStringLiteral("bibField"));

    // After a command the keyboard goes where the operator types next: a new or inserted
    // archer's bib, an opened sheet's ends, a ranking's table.
    const std::pair<const char *, QWidget *> focusAfter[] = {
            {"actionNewSheet", bibField},
            {"actionOpenSheet", endGrid},
            {"actionInsertArcher", bibField},
            {"actionDeleteArcher", endGrid},
            {"actionInsertTeam", bibField},
            {"actionTeamTotals", scoreTable},
            {"actionRankByScore", scoreTable},
            {"actionRankByScoreWithRanks", scoreTable},
            {"actionRankByAffiliation", scoreTable},
            {"actionRankByBib", scoreTable},
            {"actionRankByName", scoreTable},
            {"actionRankByDistanceA", scoreTable},
            {"actionRankByDistanceB", scoreTable},
            {"actionRankByDistanceC", scoreTable},
            {"actionRankByDistanceD", scoreTable},
    };
    // Connected after the commands themselves, so the focus moves once they have run.
    for (const auto &[name, widget] : focusAfter)
        connect(window.action(name), &QAction::triggered, widget, [widget = widget] {
            widget->setFocus();
        });

    window.action("actionNewSheet")->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    window.action("actionOpenSheet")->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    window.action("actionSaveSheet")->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));

    // "↑" and "↓" from anywhere in the window; the chosen archer's ends are typed next.
    const std::tuple<const char *, Qt::Key, void (Sheet::*)()> archerMoves[]
            = {{"actionPreviousArcher", Qt::Key_PageUp, &Sheet::previousArcher},
               {"actionNextArcher", Qt::Key_PageDown, &Sheet::nextArcher}};
    for (const auto &[name, key, move] : archerMoves)
        connect(addWindowAction(name, QKeySequence(key)),
                &QAction::triggered,
                this,
                [this, move = move] {
                    runCommand(m_window.dialogs(), [&] { (m_sheet.*move)(); });
                    this->endGrid->setFocus();
                });
    window.findChild<QToolButton *>(QStringLiteral("previousArcherButton"))
            ->setToolTip(texts::kPreviousArcherTip);
    window.findChild<QToolButton *>(QStringLiteral("nextArcherButton"))
            ->setToolTip(texts::kNextArcherTip);

    bibSearchField = new QLineEdit(window.menuBar());
    bibSearchField->setObjectName(QStringLiteral("bibSearchField"));
    bibSearchField->setPlaceholderText(texts::kFieldLabels[0]);
    bibSearchField->setToolTip(texts::kBibSearchTip);
    bibSearchField->setFixedWidth(72);
    bibSearchField->setClearButtonEnabled(true);
    window.menuBar()->setCornerWidget(bibSearchField, Qt::TopRightCorner);
    connect(bibSearchField, &QLineEdit::textEdited, this, [this] { jumpToBib(false); });
    connect(bibSearchField, &QLineEdit::returnPressed, this, [this] { jumpToBib(true); });
    connect(addWindowAction("actionFindBib", QKeySequence(Qt::CTRL | Qt::Key_G)),
            &QAction::triggered,
            this,
            [this] {
                bibSearchField->setFocus(Qt::ShortcutFocusReason);
                bibSearchField->selectAll();
            });

    // Ctrl+B: the panel's first field, from anywhere (Tab from the end grid goes there too).
    connect(addWindowAction("actionFocusBib", QKeySequence(Qt::CTRL | Qt::Key_B)),
            &QAction::triggered,
            this,
            [bibField] {
                bibField->setFocus(Qt::ShortcutFocusReason);
                bibField->selectAll();
            });

    // Enter on a row of the table chooses that archer for scoring.
    for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto *choose = new QShortcut(
                QKeySequence(key), scoreTable, nullptr, nullptr, Qt::WidgetShortcut);
        connect(choose, &QShortcut::activated, this, [this] { this->endGrid->setFocus(); });
    }
}

QAction *KeyboardCommands::addWindowAction(const char *name, const QKeySequence &key)
{
    auto *item = new QAction(&m_window);
    item->setObjectName(QString::fromLatin1(name));
    item->setShortcut(key);
    m_window.addAction(item);
    return item;
}

// Each typed character jumps at once; Enter then hands the keyboard to the end grid.
void KeyboardCommands::jumpToBib(bool typingDone)
{
    QByteArray bib;
    bool found = false;
    if (toCp932(bibSearchField->text().trimmed(), &bib))
        runCommand(m_window.dialogs(), [&] { found = m_sheet.selectArcherByBib(bib); });
    if (found && m_notFoundShown) {
        m_notFoundShown = false;
        m_window.showStatus({});
    }
    if (!typingDone)
        return;
    if (found && rowsWithBib(m_sheet.scoreTable, bib).size() > 1) {
        // Two archers with the bib: the question lists them and the operator picks one.
        runCommand(m_window.dialogs(),
                   [&] { found = jumpToScannedBib(m_sheet, m_window.dialogs(), bib); });
        if (!found)
            return;
    }
    if (found) {
        endGrid->setFocus();
        return;
    }
    QApplication::beep();
    if (!bibSearchField->text().trimmed().isEmpty()) {
        m_window.showStatus(texts::kBibNotFound.arg(bibSearchField->text().trimmed()));
        m_notFoundShown = true;
    }
}

} // namespace velquon
