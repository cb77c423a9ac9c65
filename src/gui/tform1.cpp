/*
 * Builds the main window around the core Sheet. The score table and the summary grid are views
 * over GridModel wrappers of the core grids. Below them sit a panel of text and number fields
 * bound to the sheet's fields, the end grid, the score buttons, the sheet file list and the menus.
 * Binding runs in both directions through callbacks: the core's onCellWritten, onLayoutChanged,
 * onTextChanged and onCurrentChanged hooks push changes into the widgets, and widget signals call
 * core methods inside runCommand, which turns a Failure into an error dialog. m_followingCore
 * marks updates that come from the core, so the widget signals they raise are not sent back.
 * Dialogs go through m_relay, whose target is the Qt dialogs unless setDialogs swaps it.
 */
#include "tform1.h"

#include "endgridwidget.h"
#include "gridmodel.h"
#include "headerclicksort.h"
#include "qtuserdialogs.h"
#include "windowtexts.h"

#include "files/rowoperations.h"
#include "files/sheetcommands.h"
#include "platform/userdialogs.h"
#include "results/rankings.h"
#include "results/teams.h"
#include "settings/screenmode.h"
#include "sheet/sheet.h"
#include "taboutbox.h"
#include "text/cp932.h"
#include "text/failure.h"
#include "tform4.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QProxyStyle>
#include <QSpinBox>
#include <QStyleOptionComplex>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

namespace velquon {

namespace {

// Qt places the menu bar inside the window and the frame outside it; the window sizes of
// the layout table are outer sizes with a single border and a caption.
constexpr int kFrameWidth = 8;
constexpr int kFrameHeight = 27;

// Narrow arrows, so three digits stay readable in the designed 41-pixel fields.
class NarrowSpinStyle : public QProxyStyle
{
public:
    // The inner rect, 2 pixels inside the frame, is split into a 10-pixel column of arrows on the
    // right and an edit field to its left. The up arrow takes the top half and the down arrow the
    // rest. For example, a 41 by 21 box gives a 37 by 17 frame, arrows 8 and 9 pixels high, and a
    // 27-pixel edit field.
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
            // QRect::right() is left + width - 1, so the + 1 makes the 10 arrow columns end
            // exactly at the frame's right edge.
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

QStyle *narrowSpinStyle()
{
    // Every spin box shares one style object, created on first use. It is parented to the
    // application object, so it is deleted with the application and not with any spin box.
    static NarrowSpinStyle *style = [] {
        auto *s = new NarrowSpinStyle;
        s->setParent(qApp);
        return s;
    }();
    return style;
}

} // namespace

TForm1::TForm1(Sheet &sheet, const QString &sheetFolder, QWidget *parent)
    : QMainWindow(parent)
    , m_sheet(sheet)
    , m_qtDialogs(std::make_unique<QtUserDialogs>(this))
{
    // Commands receive m_relay rather than the Qt dialogs directly, which lets setDialogs redirect
    // them later.
    m_relay.target = m_qtDialogs.get();
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(m_sheet.Caption);
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint);
    m_qtDialogs->setDirectory(sheetFolder);
    m_central = new QWidget(this);
    setCentralWidget(m_central);
    // The order matters. connectCommands and refreshFromSheet look up actions that createMenu
    // creates, and refreshFromSheet uses the end grid that createPanel creates. createFileList
    // adds to Panel1, and ApplyScreenMode needs the table, the panel and the file list to exist
    // already.
    createMenu();
    createTable();
    createPanel();
    createFileList(sheetFolder);
    Form4 = new TForm4(m_relay, this);
    connectCommands();
    ApplyScreenMode(m_sheet.Settings.ScreenMode);
    refreshFromSheet();
    showCurrentRow();

    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setSingleShot(true);
    Timer2->setInterval(1000);
    // One second after construction, keyboard focus moves to the score table.
    connect(Timer2, &QTimer::timeout, this, [this] { StrSortGrid1->setFocus(); });
    Timer2->start();
}

TForm1::~TForm1() = default;

QAction *TForm1::addItem(QMenu *menu, const char *name, const QString &caption)
{
    // Disabled until a command is connected to it.
    QAction *item = menu->addAction(caption);
    item->setObjectName(QString::fromLatin1(name));
    item->setEnabled(false);
    return item;
}

QAction *TForm1::action(const char *name) const
{
    // This returns null for a name that addItem never created, and the callers dereference the
    // result, so every name they pass must be one from createMenu.
    return findChild<QAction *>(QString::fromLatin1(name));
}

void TForm1::runCommand(const std::function<void()> &command)
{
    // Only Failure is caught, and its message is shown as an error through m_relay; any other
    // exception passes on.
    try {
        command();
    } catch (const Failure &e) {
        showError(m_relay, e.message());
    }
}

void TForm1::createTable()
{
    StrSortGrid1 = new QTableView(m_central);
    StrSortGrid1->setObjectName(QStringLiteral("StrSortGrid1"));
    m_tableModel = new GridModel(m_sheet.StrSortGrid1, this);
    StrSortGrid1->setModel(m_tableModel);
    StrSortGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    StrSortGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    // The view never edits cells itself; it only shows what the core grid holds.
    StrSortGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StrSortGrid1->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    StrSortGrid1->verticalHeader()->hide();
    // Rows keep the core grid's default height instead of fitting their contents.
    StrSortGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    StrSortGrid1->verticalHeader()->setDefaultSectionSize(m_sheet.StrSortGrid1.defaultRowHeight());
    StrSortGrid1->verticalHeader()->setMinimumSectionSize(1);
    StrSortGrid1->horizontalHeader()->setMinimumSectionSize(1);
    StrSortGrid1->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    StrSortGrid1->horizontalHeader()->setSectionsClickable(false);
    StrSortGrid1->setWordWrap(false);
    applyColumnWidths(StrSortGrid1, m_sheet.StrSortGrid1);
    new HeaderClickSort(StrSortGrid1, m_sheet.StrSortGrid1, [this](const auto &command) {
        runCommand(command);
    });

    // The core grid is the source of truth: the view only follows it, and a row the user
    // picks goes through the grid's selection check (which loads the archer).
    TSortGrid &grid = m_sheet.StrSortGrid1;
    // The core reports each written cell and each layout change, and the model turns them into
    // view updates.
    grid.onCellWritten = [this](int col, int row) { m_tableModel->cellWritten(col, row); };
    grid.onLayoutChanged = [this] { m_tableModel->layoutChanged(); };
    grid.onCurrentChanged = [this] { showCurrentRow(); };
    // After the model's refreshed signal, the column widths and the current row are taken from the
    // core grid again.
    connect(m_tableModel, &GridModel::refreshed, this, [this] {
        applyColumnWidths(StrSortGrid1, m_sheet.StrSortGrid1);
        showCurrentRow();
    });
    connect(StrSortGrid1->selectionModel(),
            &QItemSelectionModel::currentRowChanged,
            this,
            [this](const QModelIndex &current) {
                // A row change that showCurrentRow made itself is skipped, so the core's own row
                // is not written back into it.
                if (m_followingCore || !current.isValid())
                    return;
                // The view's row is mapped to the core's row numbering before setRow.
                const int row = m_tableModel->gridRow(current.row());
                runCommand([&] { m_sheet.StrSortGrid1.setRow(row); });
                // If setRow failed or settled on a different row, this moves the view back to the
                // core's current row.
                showCurrentRow();
            });
}

void TForm1::applyColumnWidths(QTableView *view, const TStringGrid &grid)
{
    // The core's fixed columns are not model columns, so view column c shows core column c +
    // fixedCols. For example, with one fixed column, core column 3 is view column 2.
    const int fixed = grid.fixedCols();
    for (int col = fixed; col < grid.colCount(); ++col)
        if (view->columnWidth(col - fixed) != grid.colWidth(col))
            view->setColumnWidth(col - fixed, grid.colWidth(col));
}

void TForm1::showCurrentRow()
{
    const int row = m_tableModel->modelRow(m_sheet.StrSortGrid1.row());
    // A core row the model does not show, such as a negative result from modelRow, leaves the
    // selection untouched.
    if (row < 0 || row >= m_tableModel->rowCount())
        return;
    const QModelIndex index = m_tableModel->index(row, 0);
    // When the row is already current, nothing is reselected or scrolled.
    if (StrSortGrid1->selectionModel()->currentIndex().row() == row)
        return;
    // The flag lets the currentRowChanged handler ignore the change made next.
    m_followingCore = true;
    StrSortGrid1->selectionModel()->setCurrentIndex(
            index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    StrSortGrid1->scrollTo(index);
    m_followingCore = false;
}

QLabel *TForm1::addLabel(QWidget *parent, const QString &text, int x, int y)
{
    auto *label = new QLabel(text, parent);
    label->move(x, y);
    label->adjustSize();
    return label;
}

QLineEdit *
TForm1::addTextField(TextField &field, const char *name, int x, int width, const QString &tip)
{
    auto *edit = new QLineEdit(Panel1);
    edit->setObjectName(QString::fromLatin1(name));
    // All text fields sit on one line of the panel, at y 104 and 21 pixels high.
    edit->setGeometry(x, 104, width, 21);
    edit->setToolTip(tip);
    edit->setReadOnly(field.readOnly());
    edit->setText(fromCp932(field.text()));
    // If any character has no code page 932 form, the whole edit is rejected and the field goes
    // back to the core's text.
    connect(edit, &QLineEdit::textEdited, this, [this, edit, &field](const QString &text) {
        QByteArray bytes;
        if (!toCp932(text, &bytes)) {
            edit->setText(fromCp932(field.text()));
            showMessage(m_relay, texts::kTitle, texts::kNotCp932);
            return;
        }
        runCommand([&] { field.setText(bytes); });
        // A comma empties the field in the core; show what the field really holds.
        if (edit->text() != fromCp932(field.text()))
            edit->setText(fromCp932(field.text()));
    });
    // Text changes made in the core reach the edit. setText is skipped when the text already
    // matches, so the cursor stays where the user left it.
    field.onTextChanged = [edit, &field] {
        const QString text = fromCp932(field.text());
        if (edit->text() != text)
            edit->setText(text);
    };
    return edit;
}

QSpinBox *TForm1::addNumberField(
        NumberField &field, const char *name, QWidget *parent, QRect geometry, const QString &tip)
{
    auto *spin = new QSpinBox(parent);
    spin->setObjectName(QString::fromLatin1(name));
    spin->setGeometry(geometry);
    spin->setToolTip(tip);
    spin->setRange(field.minValue(), field.maxValue());
    spin->setValue(field.value());
    // With keyboard tracking on, each keystroke emits textChanged, so the core sees every partial
    // entry.
    spin->setKeyboardTracking(true);
    spin->setStyle(narrowSpinStyle());
    // The raw text goes to the core, not the clamped value, so an empty or partly typed entry
    // reaches field.setText exactly as typed.
    connect(spin, &QSpinBox::textChanged, this, [this, &field](const QString &text) {
        if (m_followingCore)
            return;
        runCommand([&] { field.setText(text.toLatin1()); });
    });
    connect(spin, &QSpinBox::editingFinished, this, [this, &field] {
        // editingFinished, raised on Enter or when focus leaves, calls field.leave().
        runCommand([&] { field.leave(); });
    });
    // Core changes update the spin box with m_followingCore set, so the textChanged this raises is
    // not sent back to the core.
    field.onTextChanged = [this, spin, &field] {
        if (spin->text() == fromCp932(field.text()))
            return;
        m_followingCore = true;
        // An empty core text clears the box instead of showing the minimum value.
        if (field.text().isEmpty())
            spin->clear();
        else
            spin->setValue(field.value());
        m_followingCore = false;
    };
    return spin;
}

void TForm1::createPanel()
{
    Panel1 = new QWidget(m_central);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->resize(705, 281);

    SortGrid4 = new QTableView(Panel1);
    SortGrid4->setObjectName(QStringLiteral("SortGrid4"));
    SortGrid4->setGeometry(8, 4, 417, 81);
    m_summaryModel = new GridModel(m_sheet.SortGrid4, this);
    SortGrid4->setModel(m_summaryModel);
    SortGrid4->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SortGrid4->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    SortGrid4->verticalHeader()->setDefaultSectionSize(m_sheet.SortGrid4.defaultRowHeight());
    SortGrid4->verticalHeader()->setMinimumSectionSize(1);
    SortGrid4->verticalHeader()->setFixedWidth(m_sheet.SortGrid4.colWidth(0));
    SortGrid4->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    SortGrid4->horizontalHeader()->setSectionsClickable(false);
    applyColumnWidths(SortGrid4, m_sheet.SortGrid4);
    new HeaderClickSort(
            SortGrid4, m_sheet.SortGrid4, [this](const auto &command) { runCommand(command); });
    m_sheet.SortGrid4.onCellWritten
            = [this](int col, int row) { m_summaryModel->cellWritten(col, row); };
    m_sheet.SortGrid4.onLayoutChanged = [this] { m_summaryModel->layoutChanged(); };

    Label9 = addLabel(Panel1, m_sheet.Label9(), 440, 16);
    Label9->setObjectName(QStringLiteral("Label9"));
    Label9->setMinimumWidth(130);
    // Label9 takes its text from the core each time the core reports a change.
    m_sheet.onLabel9Changed = [this] { Label9->setText(m_sheet.Label9()); };
    addLabel(Panel1, texts::kArcherCountLabel, 440, 52);
    addNumberField(m_sheet.SpinEdit4, "SpinEdit4", Panel1, QRect(496, 48, 57, 21), QString());

    // The label positions match the fields added below: 72, 144 and 216 for the first three text
    // fields, 288 to 368 for the three spin boxes, and 408 to 528 for the last four text fields.
    const int xs[] = {72, 144, 216, 288, 328, 368, 408, 448, 488, 528};
    for (int i = 0; i < 10; ++i)
        addLabel(Panel1, texts::kFieldLabels[i], xs[i], 88);
    addTextField(m_sheet.Edit2, "Edit2", 72, 73, QString());
    addTextField(m_sheet.Edit1, "Edit1", 144, 73, QString());
    addTextField(m_sheet.Edit3, "Edit3", 216, 73, QString());
    addNumberField(
            m_sheet.SpinEdit1, "SpinEdit1", Panel1, QRect(288, 104, 41, 21), texts::kHitsTip);
    addNumberField(
            m_sheet.SpinEdit2, "SpinEdit2", Panel1, QRect(328, 104, 41, 21), texts::kTensTip);
    addNumberField(m_sheet.SpinEdit3, "SpinEdit3", Panel1, QRect(368, 104, 41, 21), texts::kXsTip);
    addTextField(m_sheet.Edit4, "Edit4", 408, 41, texts::kTotalTip);
    addTextField(m_sheet.Edit5, "Edit5", 448, 41, texts::kRemark1Tip);
    addTextField(m_sheet.Edit6, "Edit6", 488, 41, texts::kRemark2Tip);
    addTextField(m_sheet.Edit7, "Edit7", 528, 41, texts::kRemark3Tip);

    connect(addButton("SpeedButton62", texts::kUp, QRect(8, 96, 33, 25)),
            &QToolButton::clicked,
            this,
            [this] { runCommand([this] { m_sheet.SpeedButton62Click(); }); });
    connect(addButton("SpeedButton63", texts::kDown, QRect(40, 96, 33, 25)),
            &QToolButton::clicked,
            this,
            [this] { runCommand([this] { m_sheet.SpeedButton63Click(); }); });

    StringGrid1 = new EndGridWidget(m_sheet, Panel1);
    StringGrid1->setGeometry(8, 128, 301, 150);
    connect(StringGrid1, &EndGridWidget::scoreChosen, this, &TForm1::enterScore);
    connect(StringGrid1, &EndGridWidget::paintFailed, this, &TForm1::reportPaintFailure);
    // A grid that was already dirty before this callback was set is queued at once, since no
    // callback will report it.
    m_sheet.onEndGridDirty = [this] { scheduleEndGridDrawing(); };
    if (m_sheet.endGridDirty())
        scheduleEndGridDrawing();

    // Buttons 1 to 61 enter scores 0 to 60. Button 1 stands alone at x 309, and the rest fill rows
    // of ten from x 333 in 24-pixel steps. For example, button 12 starts the second row at (333,
    // 152).
    for (int n = 1; n <= 61; ++n) {
        const QRect where
                = n == 1 ? QRect(309, 128, 25, 25)
                         : QRect(333 + 24 * ((n - 2) % 10), 128 + 24 * ((n - 2) / 10), 25, 25);
        QToolButton *button
                = addButton(QByteArray("SpeedButton" + QByteArray::number(n)).constData(),
                            QString::number(n - 1),
                            where);
        // Score buttons take no focus, so clicking one leaves focus in the field or table where it
        // was.
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, &QToolButton::clicked, this, [this, n] { enterScore(n - 1); });
    }
}

QToolButton *TForm1::addButton(const char *name, const QString &caption, QRect geometry)
{
    auto *button = new QToolButton(Panel1);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(caption);
    button->setGeometry(geometry);
    button->setAutoRaise(false);
    return button;
}

void TForm1::enterScore(int value)
{
    // The end grid is repainted even when the command failed.
    runCommand([&] { m_sheet.enterScore(value); });
    StringGrid1->update();
}

void TForm1::scheduleEndGridDrawing()
{
    // New grid content gets a fresh chance to report a paint failure.
    m_paintFailureShown = false;
    StringGrid1->update();
    // Several dirty reports made before the event loop runs share a single endGridDrawn call.
    if (m_drawQueued)
        return;
    m_drawQueued = true;
    // The zero-delay timer runs endGridDrawn after the current event has finished, outside the
    // core callback that asked for it.
    QTimer::singleShot(0, this, [this] {
        m_drawQueued = false;
        runCommand([this] { m_sheet.endGridDrawn(); });
        StringGrid1->update();
    });
}

void TForm1::reportPaintFailure(const QString &message)
{
    // A cell that cannot be drawn is reported once, not at every repaint of the grid.
    if (m_paintFailureShown)
        return;
    m_paintFailureShown = true;
    // The error is shown from a zero-delay timer, after the paint event that failed has ended.
    QTimer::singleShot(0, this, [this, message] { showError(m_relay, message); });
}

void TForm1::createFileList(const QString &folder)
{
    m_fileListLabel = addLabel(Panel1, texts::kFileListLabel, 576, 8);
    fileListBox1 = new QListWidget(Panel1);
    fileListBox1->setObjectName(QStringLiteral("fileListBox1"));
    fileListBox1->setGeometry(576, 24, 121, 257);
    // Built once, when the folder is set: a sheet saved later is listed from the next start.
    QFileIconProvider icons;
    for (const QString &path : sheetFileList(folder)) {
        const QFileInfo info(path);
        auto *item = new QListWidgetItem(icons.icon(info), info.fileName(), fileListBox1);
        // The item keeps the full path, while its text shows only the file name.
        item->setData(Qt::UserRole, path);
    }
    // A null item does nothing. Any other newly current item passes its path to fileListBox1Click,
    // and then the sheet is shown again.
    connect(fileListBox1, &QListWidget::currentItemChanged, this, [this](QListWidgetItem *item) {
        if (!item)
            return;
        const QString path = item->data(Qt::UserRole).toString();
        runCommand([&] { fileListBox1Click(m_sheet, m_relay, path); });
        refreshFromSheet();
    });
}

void TForm1::ApplyScreenMode(int mode)
{
    const ScreenLayout layout = screenLayout(mode);
    // When layout.clientArea is set, the layout sizes describe the client area and the menu bar's
    // height is added. Otherwise they are outer sizes and the frame is taken off. For example, an
    // outer size of 800 by 600 becomes 792 by 573.
    const QSize client = layout.clientArea
                                 ? QSize(layout.window.width(),
                                         layout.window.height() + menuBar()->sizeHint().height())
                                 : QSize(layout.window.width() - kFrameWidth,
                                         layout.window.height() - kFrameHeight);
    setFixedSize(client);
    StrSortGrid1->setGeometry(0, 0, layout.table.width(), layout.table.height());
    Panel1->move(-8, layout.panelTop);
    m_fileListLabel->setVisible(layout.fileListShown);
    fileListBox1->setVisible(layout.fileListShown);
}

UserDialogs &TForm1::dialogs()
{
    return m_relay;
}

void TForm1::setDialogs(UserDialogs *dialogs)
{
    // A null pointer puts the Qt dialogs back as the target.
    m_relay.target = dialogs ? dialogs : m_qtDialogs.get();
}

void TForm1::onMenu(const char *name, const std::function<void()> &command)
{
    QAction *item = action(name);
    // Items get enabled here only when a command is connected; any other item keeps the disabled
    // state addItem gave it.
    item->setEnabled(true);
    connect(item, &QAction::triggered, this, [this, command] {
        runCommand(command);
        // The sheet is shown again after every command, whether it failed or not, so the title and
        // ranking captions follow whatever it changed.
        refreshFromSheet();
    });
}

void TForm1::connectCommands()
{
    onMenu("New1", [this] { New1Click(m_sheet); });
    onMenu("N2", [this] { Button2Click(m_sheet, m_relay); });
    onMenu("N1", [this] { Button1Click(m_sheet, m_relay); });
    onMenu("N13", [this] { N13Click(m_sheet, m_relay); });
    onMenu("N14", [this] { N14Click(m_sheet); });
    onMenu("N24", [this] { N24Click(m_sheet, m_relay, *Form4); });
    onMenu("N4", [this] { SpeedButton65Click(m_sheet, m_relay); });
    onMenu("N5", [this] { SpeedButton64Click(m_sheet); });
    onMenu("N112", [this] { N112Click(m_sheet); });
    onMenu("N6", [this] { N6Click(m_sheet); });
    onMenu("N7", [this] { N7Click(m_sheet); });
    onMenu("N8", [this] { N8Click(m_sheet); });
    onMenu("N20", [this] { N20Click(m_sheet); });
    onMenu("N21", [this] { N21Click(m_sheet); });
    onMenu("N22", [this] { N22Click(m_sheet); });
    onMenu("N23", [this] { N23Click(m_sheet); });
    // Exit closes the window, so closeEvent's check through FormClose runs as well.
    action("Exit1")->setEnabled(true);
    connect(action("Exit1"), &QAction::triggered, this, &QWidget::close);
    action("About1")->setEnabled(true);
    connect(action("About1"), &QAction::triggered, this, [this] {
        // The about box is modal and exists only while exec runs.
        TAboutBox about(this);
        about.exec();
    });
}

void TForm1::refreshFromSheet()
{
    setWindowTitle(m_sheet.Caption);
    // Items N20 to N23 take their captions from the sheet's four ranking captions, converted from
    // code page 932.
    for (int d = 0; d < 4; ++d)
        action(QByteArray("N2" + QByteArray::number(d)).constData())
                ->setText(fromCp932(m_sheet.RankingMenuCaptions[d]));
    StringGrid1->update();
}

void TForm1::closeEvent(QCloseEvent *event)
{
    // A failed save keeps the window open, so the sheet is not lost.
    bool close = false;
    // A Failure thrown inside FormClose leaves close false, so the window stays open.
    runCommand([&] { close = FormClose(m_sheet, m_relay); });
    if (close)
        event->accept();
    else
        event->ignore();
}

void TForm1::createMenu()
{
    // The object names given here are the keys that action(), onMenu and refreshFromSheet use to
    // find the items.
    QMenu *file = menuBar()->addMenu(QStringLiteral("ファイル"));
    addItem(file, "New1", QStringLiteral("新規作成"));
    addItem(file, "N2", QStringLiteral("点数シートを開く"));
    addItem(file, "N1", QStringLiteral("点数シートの保存"));
    addItem(file, "HTML1", QStringLiteral("HTMLファイルの作成"));
    addItem(file, "N3", QStringLiteral("印刷"));
    addItem(file, "Exit1", QStringLiteral("終了"));

    QMenu *results = menuBar()->addMenu(QStringLiteral("集計"));
    addItem(results, "N4", QStringLiteral("チーム点数"));
    addItem(results, "N5", QStringLiteral("個人点数順"));
    addItem(results, "N112", QStringLiteral("個人点数順（備考-1に順位掃き出し）"));
    addItem(results, "N6", QStringLiteral("個人所属別点数順"));
    addItem(results, "N7", QStringLiteral("個人ゼッケン順"));
    addItem(results, "N8", QStringLiteral("個人氏名順"));
    // The four ranking items start without text until refreshFromSheet fills them in.
    for (const char *name : {"N20", "N21", "N22", "N23"})
        addItem(results, name, QString());

    QMenu *graphs = menuBar()->addMenu(QStringLiteral("グラフ"));
    addItem(graphs, "N16", QStringLiteral("チームエンド毎合計点"));
    addItem(graphs, "N17", QStringLiteral("チームエンド毎平均点"));
    addItem(graphs, "N18", QStringLiteral("チーム累計合計点"));
    addItem(graphs, "N19", QStringLiteral("チーム上位者累計合計点"));

    QMenu *settings = menuBar()->addMenu(QStringLiteral("設定"));
    addItem(settings, "N10", QStringLiteral("設定"));

    QMenu *table = menuBar()->addMenu(QStringLiteral("表操作"));
    addItem(table, "N13", QStringLiteral("列挿入"));
    addItem(table, "N14", QStringLiteral("列削除"));
    addItem(table, "N24", QStringLiteral("列挿入（団体）"));

    QMenu *other = menuBar()->addMenu(QStringLiteral("その他"));
    addItem(other, "N26", QStringLiteral("ショートカットを作る"));
    addItem(other, "N27", QStringLiteral("ショートカットをけす"));
    addItem(other, "About1", QStringLiteral("バージョン情報"));
}

} // namespace velquon
