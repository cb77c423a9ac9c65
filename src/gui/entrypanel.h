#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QTableView;
class QToolButton;

namespace velquon {

class EndGridWidget;
class GridModel;
class NumberField;
class NumberFieldBox;
class Sheet;
class TextField;
class UserDialogs;

// The entry panel under the score table: the team summary, the archer's position and the
// archer count, the archer's fields, the ↑/↓ buttons, the end grid and its 61 score
// buttons. Each field shows its core field and hands what is typed to it; the score buttons
// and the end grid's input are wired by ScoreEntry, and the file list pane sits on the
// panel's right.
class EntryPanel : public QWidget
{
    Q_OBJECT

public:
    EntryPanel(Sheet &sheet, UserDialogs &dialogs, QWidget *parent);

    EndGridWidget *endGrid() const { return m_endGrid; }
    // The button that enters `value` (0 to 60).
    QToolButton *scoreButton(int value) const;

    static QLabel *addLabel(QWidget *parent, const QString &text, int x, int y);

private:
    QLineEdit *
    addTextField(TextField &field, const char *name, int x, int width, const QString &tip);
    NumberFieldBox *
    addNumberField(NumberField &field, const char *name, QRect geometry, const QString &tip);
    QToolButton *addButton(const char *name, const QString &caption, QRect geometry);

    Sheet &m_sheet;
    UserDialogs &m_dialogs;
    QTableView *teamSummary = nullptr;
    GridModel *m_summaryModel = nullptr;
    QLabel *positionText = nullptr;
    EndGridWidget *m_endGrid = nullptr;
};

} // namespace velquon
