/*
 * Lays out the entry panel at fixed pixel positions and ties each widget to a Sheet field or grid
 * in both directions. Operator edits reach the sheet through runCommand, so a Failure shows in the
 * error box. Sheet callbacks (onTextChanged, onCellWritten, onLayoutChanged,
 * onPositionTextChanged) push the sheet's changes back into the widgets. The panel also holds the
 * team summary, the previous/next archer buttons, the end grid and 61 score buttons. Text fields
 * pass through CP932 on the way to the sheet.
 */
#include "entrypanel.h"

#include "commandrunner.h"
#include "endgridwidget.h"
#include "gridmodel.h"
#include "headerclicksort.h"
#include "numberfieldbox.h"
#include "windowtexts.h"

#include "sheet/sheet.h"
#include "text/cp932.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProxyStyle>
#include <QStyleOptionComplex>
#include <QTableView>
#include <QToolButton>

namespace velquon {

namespace {

// Narrow arrows, so three digits stay readable in the designed 41-pixel fields.
class NarrowSpinStyle : public QProxyStyle
{
public:
    // Only spin boxes change: a 10-pixel arrow column sits inside a 2-pixel inset, up takes the
    // top half and down takes the rest. For a 41 × 21 field, the frame is 37 × 17, half is 8, up
    // is 10 × 8, down is 10 × 9, and the edit area is 27 wide.
    QRect subControlRect(ComplexControl control,
                         const QStyleOptionComplex *option,
                         SubControl sub,
                         const QWidget *widget) const override
    {
        if (control != CC_SpinBox)
            return QProxyStyle::subControlRect(control, option, sub, widget);
        const QRect frame = option->rect.adjusted(2, 2, -2, -2);
        constexpr int arrows = 10;
        const int half = frame.height() / 2;
        switch (sub) {
        case SC_SpinBoxUp:
            return QRect(frame.right() - arrows + 1, frame.top(), arrows, half);
        case SC_SpinBoxDown:
            return QRect(
                    frame.right() - arrows + 1, frame.top() + half, arrows, frame.height() - half);
        case SC_SpinBoxEditField:
            return QRect(frame.left(), frame.top(), frame.width() - arrows, frame.height());
        default:
            return QProxyStyle::subControlRect(control, option, sub, widget);
        }
    }
};

// A single style is made on first use and shared by every number field. It is parented to qApp, so
// it is deleted with the application and the application must exist before the first call.
QStyle *narrowSpinStyle()
{
    static NarrowSpinStyle *style = [] {
        auto *s = new NarrowSpinStyle;
        s->setParent(qApp);
        return s;
    }();
    return style;
}

} // namespace

EntryPanel::EntryPanel(Sheet &sheet, UserDialogs &dialogs, QWidget *parent)
    : QWidget(parent)
    , m_sheet(sheet)
    , m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("entryPanel"));
    resize(705, 281);

    // Row heights are fixed to the sheet grid's default height, and the vertical header is as wide
    // as the grid's column 0.
    teamSummary = new QTableView(this);
    teamSummary->setObjectName(QStringLiteral("teamSummary"));
    teamSummary->setGeometry(8, 4, 417, 81);
    m_summaryModel = new GridModel(m_sheet.teamSummary, this);
    teamSummary->setModel(m_summaryModel);
    teamSummary->setEditTriggers(QAbstractItemView::NoEditTriggers);
    teamSummary->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    teamSummary->verticalHeader()->setDefaultSectionSize(m_sheet.teamSummary.defaultRowHeight());
    teamSummary->verticalHeader()->setMinimumSectionSize(1);
    teamSummary->verticalHeader()->setFixedWidth(m_sheet.teamSummary.colWidth(0));
    teamSummary->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    teamSummary->horizontalHeader()->setSectionsClickable(false);
    applyColumnWidths(teamSummary, m_sheet.teamSummary);
    // HeaderClickSort gets the summary grid and a runner that shows a Failure in the error box.
    new HeaderClickSort(teamSummary, m_sheet.teamSummary, [this](const auto &command) {
        runCommand(m_dialogs, command);
    });
    // The model is told about every cell the sheet writes and every layout change, so the view
    // follows the sheet.
    m_sheet.teamSummary.onCellWritten
            = [this](int col, int row) { m_summaryModel->cellWritten(col, row); };
    m_sheet.teamSummary.onLayoutChanged = [this] { m_summaryModel->layoutChanged(); };

    positionText = addLabel(this, m_sheet.positionText(), 440, 16);
    positionText->setObjectName(QStringLiteral("positionText"));
    positionText->setMinimumWidth(130);
    m_sheet.onPositionTextChanged = [this] { positionText->setText(m_sheet.positionText()); };
    addLabel(this, texts::kArcherCountLabel, 440, 52);
    addNumberField(m_sheet.archerCountField, "archerCountField", QRect(496, 48, 57, 21), QString());

    // Ten label positions, one for each of the first ten entries of kFieldLabels, all on y = 88.
    const int xs[] = {72, 144, 216, 288, 328, 368, 408, 448, 488, 528};
    for (int i = 0; i < 10; ++i)
        addLabel(this, texts::kFieldLabels[i], xs[i], 88);
    addTextField(m_sheet.bibField, "bibField", 72, 73, QString());
    addTextField(m_sheet.nameField, "nameField", 144, 73, QString());
    addTextField(m_sheet.affiliationField, "affiliationField", 216, 73, QString());
    addNumberField(m_sheet.hitsField, "hitsField", QRect(288, 104, 41, 21), texts::kHitsTip);
    addNumberField(m_sheet.tensField, "tensField", QRect(328, 104, 41, 21), texts::kTensTip);
    addNumberField(m_sheet.xsField, "xsField", QRect(368, 104, 41, 21), texts::kXsTip);
    addTextField(m_sheet.totalField, "totalField", 408, 41, texts::kTotalTip);
    addTextField(m_sheet.remark1Field, "remark1Field", 448, 41, texts::kRemark1Tip);
    addTextField(m_sheet.remark2Field, "remark2Field", 488, 41, texts::kRemark2Tip);
    addTextField(m_sheet.remark3Field, "remark3Field", 528, 41, texts::kRemark3Tip);

    connect(addButton("previousArcherButton", texts::kUp, QRect(8, 96, 33, 25)),
            &QToolButton::clicked,
            this,
            [this] { runCommand(m_dialogs, [this] { m_sheet.previousArcher(); }); });
    connect(addButton("nextArcherButton", texts::kDown, QRect(40, 96, 33, 25)),
            &QToolButton::clicked,
            this,
            [this] { runCommand(m_dialogs, [this] { m_sheet.nextArcher(); }); });

    m_endGrid = new EndGridWidget(m_sheet, this);
    m_endGrid->setGeometry(8, 128, 301, 150);

    // Tab from the end grid goes straight to the bib, then along the panel's fields; the
    // read-only Total is skipped (a click still selects its text).
    setStyleSheet(texts::kFocusStyle);
    // Click focus keeps Total out of the tab chain. findChild relies on addTextField having made
    // "totalField" above.
    findChild<QLineEdit *>(QStringLiteral("totalField"))->setFocusPolicy(Qt::ClickFocus);
    // The chain runs from the end grid through the nine listed fields in order.
    QWidget *previous = m_endGrid;
    for (const char *name : {"bibField",
                             "nameField",
                             "affiliationField",
                             "hitsField",
                             "tensField",
                             "xsField",
                             "remark1Field",
                             "remark2Field",
                             "remark3Field"}) {
        QWidget *field = findChild<QWidget *>(QString::fromLatin1(name));
        setTabOrder(previous, field);
        previous = field;
    }

    // Button n carries the value n − 1. Value 0 stands alone at (309, 128); values 1–60 fill ten
    // columns on a 24-pixel pitch with 25-pixel buttons. For example, n = 12 gives (n − 2) = 10,
    // so column 0, row 1 at (333, 152), and n = 61 gives (549, 248).
    for (int n = 1; n <= 61; ++n) {
        const QRect where
                = n == 1 ? QRect(309, 128, 25, 25)
                         : QRect(333 + 24 * ((n - 2) % 10), 128 + 24 * ((n - 2) / 10), 25, 25);
        QToolButton *button
                = addButton(QByteArray("scoreButton" + QByteArray::number(n - 1)).constData(),
                            QString::number(n - 1),
                            where);
        // NoFocus means clicking a score button leaves the keyboard focus where it was, for
        // example in the end grid.
        button->setFocusPolicy(Qt::NoFocus);
    }
}

QToolButton *EntryPanel::scoreButton(int value) const
{
    // Only direct children are searched, so a value outside 0–60 gives nullptr.
    return findChild<QToolButton *>(QStringLiteral("scoreButton") + QString::number(value),
                                    Qt::FindDirectChildrenOnly);
}

QLabel *EntryPanel::addLabel(QWidget *parent, const QString &text, int x, int y)
{
    auto *label = new QLabel(text, parent);
    // Plain text is set so label texts are never read as rich text; the label is sized to its
    // text.
    label->setTextFormat(Qt::PlainText);
    label->move(x, y);
    label->adjustSize();
    return label;
}

QLineEdit *
EntryPanel::addTextField(TextField &field, const char *name, int x, int width, const QString &tip)
{
    auto *edit = new QLineEdit(this);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setGeometry(x, 104, width, 21);
    edit->setToolTip(tip);
    edit->setReadOnly(field.readOnly());
    edit->setText(fromCp932(field.text()));
    // textEdited fires only for the operator's edits, not for setText, so the write-backs below do
    // not loop. Text that cannot be encoded in CP932 restores the field's current text and shows a
    // message.
    connect(edit, &QLineEdit::textEdited, this, [this, edit, &field](const QString &text) {
        QByteArray bytes;
        if (!toCp932(text, &bytes)) {
            edit->setText(fromCp932(field.text()));
            showMessage(m_dialogs, texts::kTitle, texts::kNotCp932);
            return;
        }
        runCommand(m_dialogs, [&] { field.setText(bytes); });
        // A comma empties the field in the core; show what the field really holds.
        if (edit->text() != fromCp932(field.text()))
            edit->setText(fromCp932(field.text()));
    });
    // setText is skipped when the text is already equal, so the operator's cursor does not jump.
    field.onTextChanged = [edit, &field] {
        const QString text = fromCp932(field.text());
        if (edit->text() != text)
            edit->setText(text);
    };
    return edit;
}

NumberFieldBox *
EntryPanel::addNumberField(NumberField &field, const char *name, QRect geometry, const QString &tip)
{
    auto *box = new NumberFieldBox(this);
    box->setObjectName(QString::fromLatin1(name));
    box->setGeometry(geometry);
    box->setToolTip(tip);
    box->setStyle(narrowSpinStyle());
    box->showText(fromCp932(field.text()));
    // Number text is passed to the sheet as Latin-1 bytes.
    connect(box, &NumberFieldBox::textEdited, this, [this, &field](const QString &text) {
        runCommand(m_dialogs, [&] { field.setText(text.toLatin1()); });
    });
    connect(box, &NumberFieldBox::stepped, this, [this, &field](int steps) {
        // The sum is taken in 64 bits before clamping, so a step past INT_MAX cannot wrap. For
        // example, a value of 5 stepped by −10 with a minimum of 0 gives 0.
        const qint64 value = qint64(field.value()) + steps;
        runCommand(m_dialogs, [&] {
            field.setValue(int(std::clamp<qint64>(value, field.minValue(), field.maxValue())));
        });
    });
    connect(box, &NumberFieldBox::editingFinished, this, [this, &field] {
        // Leaving the box lets the field settle its value through leave(), with any Failure shown.
        runCommand(m_dialogs, [&] { field.leave(); });
    });
    field.onTextChanged = [box, &field] { box->showText(fromCp932(field.text())); };
    return box;
}

QToolButton *EntryPanel::addButton(const char *name, const QString &caption, QRect geometry)
{
    auto *button = new QToolButton(this);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(caption);
    button->setGeometry(geometry);
    // Without auto-raise the buttons always show their frame.
    button->setAutoRaise(false);
    return button;
}

} // namespace velquon
