#include "mainwindow.h"

#include "application.h"
#include "endgridwidget.h"
#include "gridmodel.h"
#include "headerclicksort.h"
#include "numberfieldbox.h"
#include "qtshell.h"
#include "qtuserdialogs.h"
#include "resultspagedialog.h"
#include "windowtexts.h"

#include "aboutbox.h"
#include "desktopprinter.h"
#include "files/recovery.h"
#include "files/rowoperations.h"
#include "files/sheetcommands.h"
#include "graphs/teamgraphs.h"
#include "graphwindow.h"
#include "paintercanvas.h"
#include "pdfoutput.h"
#include "platform/desktopprogrammanager.h"
#include "platform/userdialogs.h"
#include "publish/pdfexport.h"
#include "publish/shortcuts.h"
#include "results/rankings.h"
#include "results/teams.h"
#include "settings/screenmode.h"
#include "settings/settingspages.h"
#include "settingsdialog.h"
#include "sheet/archerchecks.h"
#include "sheet/sheet.h"
#include "teaminsertdialog.h"
#include "text/cp932.h"
#include "text/failure.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProxyStyle>
#include <QShortcut>
#include <QSpinBox>
#include <QStatusBar>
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
// The four distance rankings of the 集計 menu, captioned from the distance labels.
constexpr std::array<const char *, DistanceCount> kDistanceRankingActions{"actionRankByDistanceA",
                                                                          "actionRankByDistanceB",
                                                                          "actionRankByDistanceC",
                                                                          "actionRankByDistanceD"};

// Narrow arrows, so three digits stay readable in the designed 41-pixel fields.
class NarrowSpinStyle : public QProxyStyle
{
public:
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

MainWindow::MainWindow(Sheet &sheet, const QString &sheetFolder, QWidget *parent)
    : QMainWindow(parent)
    , m_sheet(sheet)
    , m_qtDialogs(std::make_unique<QtUserDialogs>(this))
    , m_qtShell(std::make_unique<QtShell>())
    , m_sheetFolder(sheetFolder)
{
    m_relay.target = m_qtDialogs.get();
    m_shell.target = m_qtShell.get();
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(m_sheet.caption);
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint);
    m_qtDialogs->setDirectory(sheetFolder);
    m_central = new QWidget(this);
    setCentralWidget(m_central);
    // The status line shows only while it has something to say, so the window keeps its
    // designed size otherwise.
    statusBar()->setObjectName(QStringLiteral("statusLine"));
    statusBar()->setSizeGripEnabled(false);
    statusBar()->hide();
    createMenu();
    createTable();
    createPanel();
    createFileList(sheetFolder);
    m_teamInsertDialog = new TeamInsertDialog(m_relay, this);
    m_gridPrinter.targetGrid = &m_sheet.scoreTable;
    m_settingsDialog = new SettingsDialog(m_sheet.settingsFileName, m_relay, this);
    m_graphWindow = new GraphWindow(this);
    registerResources();
    QFile icon(QStringLiteral(":/velquon.png"));
    icon.open(QIODevice::ReadOnly);
    m_programManager = std::make_unique<DesktopProgramManager>(m_sheet.programsDir, icon.readAll());
    connectCommands();
    createKeyboardCommands();
    applyScreenMode(m_sheet.settings.ScreenMode);
    refreshFromSheet();
    showCurrentRow();

    focusTimer = new QTimer(this);
    focusTimer->setObjectName(QStringLiteral("focusTimer"));
    focusTimer->setSingleShot(true);
    focusTimer->setInterval(1000);
    connect(focusTimer, &QTimer::timeout, this, [this] { scoreTable->setFocus(); });
    focusTimer->start();
}

MainWindow::~MainWindow() = default;

QAction *MainWindow::addItem(QMenu *menu, const char *name, const QString &caption)
{
    // Disabled until a command is connected to it.
    QAction *item = menu->addAction(caption);
    item->setObjectName(QString::fromLatin1(name));
    item->setEnabled(false);
    return item;
}

QAction *MainWindow::action(const char *name) const
{
    return findChild<QAction *>(QString::fromLatin1(name));
}

void MainWindow::runCommand(const std::function<void()> &command)
{
    try {
        command();
    } catch (const Failure &e) {
        showError(m_relay, e.message());
    }
}

void MainWindow::createTable()
{
    scoreTable = new QTableView(m_central);
    scoreTable->setObjectName(QStringLiteral("scoreTable"));
    m_tableModel = new GridModel(m_sheet.scoreTable, this);
    scoreTable->setModel(m_tableModel);
    scoreTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    scoreTable->setSelectionMode(QAbstractItemView::SingleSelection);
    scoreTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    scoreTable->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    scoreTable->verticalHeader()->hide();
    scoreTable->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    scoreTable->verticalHeader()->setDefaultSectionSize(m_sheet.scoreTable.defaultRowHeight());
    scoreTable->verticalHeader()->setMinimumSectionSize(1);
    scoreTable->horizontalHeader()->setMinimumSectionSize(1);
    scoreTable->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    scoreTable->horizontalHeader()->setSectionsClickable(false);
    scoreTable->setWordWrap(false);
    applyColumnWidths(scoreTable, m_sheet.scoreTable);
    new HeaderClickSort(
            scoreTable, m_sheet.scoreTable, [this](const auto &command) { runCommand(command); });

    // The core grid is the source of truth: the view only follows it, and a row the user
    // picks goes through the grid's selection check (which loads the archer).
    SortGrid &grid = m_sheet.scoreTable;
    grid.onCellWritten = [this](int col, int row) {
        m_tableModel->cellWritten(col, row);
        noteSheetChange();
    };
    grid.onLayoutChanged = [this] {
        m_tableModel->layoutChanged();
        noteSheetChange();
    };
    grid.onCurrentChanged = [this] {
        showCurrentRow();
        showPanelChecks();
    };
    connect(m_tableModel, &GridModel::refreshed, this, [this] {
        applyColumnWidths(scoreTable, m_sheet.scoreTable);
        showCurrentRow();
        showPanelChecks();
    });
    m_tableModel->setRowNotes([this](int row) {
        return problemsText(checkArcher(m_sheet.scoreTable, row, m_sheet.settings.DefaultHits));
    });
    // An archer chosen in the table is scored next.
    connect(scoreTable, &QAbstractItemView::clicked, this, [this] { endGrid->setFocus(); });
    connect(scoreTable->selectionModel(),
            &QItemSelectionModel::currentRowChanged,
            this,
            [this](const QModelIndex &current) {
                if (m_followingCore || !current.isValid())
                    return;
                const int row = m_tableModel->gridRow(current.row());
                runCommand([&] { m_sheet.selectArcher(row); });
                showCurrentRow();
                // A mouse press selects the pressed row after this signal; the view goes
                // back to the core's row once the press is handled, so a refused
                // selection never shows a row the panel does not hold.
                QTimer::singleShot(0, this, &MainWindow::showCurrentRow);
            });
}

void MainWindow::applyColumnWidths(QTableView *view, const StringGrid &grid)
{
    const int fixed = grid.fixedCols();
    for (int col = fixed; col < grid.colCount(); ++col)
        if (view->columnWidth(col - fixed) != grid.colWidth(col))
            view->setColumnWidth(col - fixed, grid.colWidth(col));
}

void MainWindow::showCurrentRow()
{
    const int row = m_tableModel->modelRow(m_sheet.scoreTable.row());
    if (row < 0 || row >= m_tableModel->rowCount())
        return;
    const QModelIndex index = m_tableModel->index(row, 0);
    QItemSelectionModel *selection = scoreTable->selectionModel();
    if (selection->currentIndex().row() == row && selection->isRowSelected(row)
        && selection->selectedRows().size() == 1)
        return;
    m_followingCore = true;
    selection->setCurrentIndex(index,
                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scoreTable->scrollTo(index);
    m_followingCore = false;
}

QLabel *MainWindow::addLabel(QWidget *parent, const QString &text, int x, int y)
{
    auto *label = new QLabel(text, parent);
    label->move(x, y);
    label->adjustSize();
    return label;
}

QLineEdit *
MainWindow::addTextField(TextField &field, const char *name, int x, int width, const QString &tip)
{
    auto *edit = new QLineEdit(entryPanel);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setGeometry(x, 104, width, 21);
    edit->setToolTip(tip);
    edit->setReadOnly(field.readOnly());
    edit->setText(fromCp932(field.text()));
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
    field.onTextChanged = [edit, &field] {
        const QString text = fromCp932(field.text());
        if (edit->text() != text)
            edit->setText(text);
    };
    return edit;
}

NumberFieldBox *MainWindow::addNumberField(
        NumberField &field, const char *name, QWidget *parent, QRect geometry, const QString &tip)
{
    auto *box = new NumberFieldBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setGeometry(geometry);
    box->setToolTip(tip);
    box->setStyle(narrowSpinStyle());
    box->showText(fromCp932(field.text()));
    connect(box, &NumberFieldBox::textEdited, this, [this, &field](const QString &text) {
        runCommand([&] { field.setText(text.toLatin1()); });
    });
    connect(box, &NumberFieldBox::stepped, this, [this, &field](int steps) {
        const qint64 value = qint64(field.value()) + steps;
        runCommand([&] {
            field.setValue(int(std::clamp<qint64>(value, field.minValue(), field.maxValue())));
        });
    });
    connect(box, &NumberFieldBox::editingFinished, this, [this, &field] {
        runCommand([&] { field.leave(); });
    });
    field.onTextChanged = [box, &field] { box->showText(fromCp932(field.text())); };
    return box;
}

void MainWindow::createPanel()
{
    entryPanel = new QWidget(m_central);
    entryPanel->setObjectName(QStringLiteral("entryPanel"));
    entryPanel->resize(705, 281);

    teamSummary = new QTableView(entryPanel);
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
    new HeaderClickSort(
            teamSummary, m_sheet.teamSummary, [this](const auto &command) { runCommand(command); });
    m_sheet.teamSummary.onCellWritten
            = [this](int col, int row) { m_summaryModel->cellWritten(col, row); };
    m_sheet.teamSummary.onLayoutChanged = [this] { m_summaryModel->layoutChanged(); };

    positionText = addLabel(entryPanel, m_sheet.positionText(), 440, 16);
    positionText->setObjectName(QStringLiteral("positionText"));
    positionText->setMinimumWidth(130);
    m_sheet.onPositionTextChanged = [this] { positionText->setText(m_sheet.positionText()); };
    addLabel(entryPanel, texts::kArcherCountLabel, 440, 52);
    addNumberField(m_sheet.archerCountField,
                   "archerCountField",
                   entryPanel,
                   QRect(496, 48, 57, 21),
                   QString());

    const int xs[] = {72, 144, 216, 288, 328, 368, 408, 448, 488, 528};
    for (int i = 0; i < 10; ++i)
        addLabel(entryPanel, texts::kFieldLabels[i], xs[i], 88);
    addTextField(m_sheet.bibField, "bibField", 72, 73, QString());
    addTextField(m_sheet.nameField, "nameField", 144, 73, QString());
    addTextField(m_sheet.affiliationField, "affiliationField", 216, 73, QString());
    addNumberField(
            m_sheet.hitsField, "hitsField", entryPanel, QRect(288, 104, 41, 21), texts::kHitsTip);
    addNumberField(
            m_sheet.tensField, "tensField", entryPanel, QRect(328, 104, 41, 21), texts::kTensTip);
    addNumberField(m_sheet.xsField, "xsField", entryPanel, QRect(368, 104, 41, 21), texts::kXsTip);
    addTextField(m_sheet.totalField, "totalField", 408, 41, texts::kTotalTip);
    addTextField(m_sheet.remark1Field, "remark1Field", 448, 41, texts::kRemark1Tip);
    addTextField(m_sheet.remark2Field, "remark2Field", 488, 41, texts::kRemark2Tip);
    addTextField(m_sheet.remark3Field, "remark3Field", 528, 41, texts::kRemark3Tip);

    connect(addButton("previousArcherButton", texts::kUp, QRect(8, 96, 33, 25)),
            &QToolButton::clicked,
            this,
            [this] { runCommand([this] { m_sheet.previousArcher(); }); });
    connect(addButton("nextArcherButton", texts::kDown, QRect(40, 96, 33, 25)),
            &QToolButton::clicked,
            this,
            [this] { runCommand([this] { m_sheet.nextArcher(); }); });

    endGrid = new EndGridWidget(m_sheet, entryPanel);
    endGrid->setGeometry(8, 128, 301, 150);
    connect(endGrid, &EndGridWidget::scoreChosen, this, &MainWindow::enterScore);
    connect(endGrid, &EndGridWidget::endCleared, this, [this] {
        runCommand([this] { m_sheet.clearEnd(); });
        endGrid->update();
    });
    connect(endGrid, &EndGridWidget::paintFailed, this, &MainWindow::reportPaintFailure);
    m_sheet.onEndGridDirty = [this] { scheduleEndGridDrawing(); };
    if (m_sheet.endGridDirty())
        scheduleEndGridDrawing();

    for (int n = 1; n <= 61; ++n) {
        const QRect where
                = n == 1 ? QRect(309, 128, 25, 25)
                         : QRect(333 + 24 * ((n - 2) % 10), 128 + 24 * ((n - 2) / 10), 25, 25);
        QToolButton *button
                = addButton(QByteArray("scoreButton" + QByteArray::number(n - 1)).constData(),
                            QString::number(n - 1),
                            where);
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, &QToolButton::clicked, this, [this, n] { enterScore(n - 1); });
    }
}

QToolButton *MainWindow::addButton(const char *name, const QString &caption, QRect geometry)
{
    auto *button = new QToolButton(entryPanel);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(caption);
    button->setGeometry(geometry);
    button->setAutoRaise(false);
    return button;
}

void MainWindow::enterScore(int value)
{
    runCommand([&] { m_sheet.enterScore(value); });
    endGrid->update();
}

void MainWindow::scheduleEndGridDrawing()
{
    m_paintFailureShown = false;
    endGrid->update();
    if (m_drawQueued)
        return;
    m_drawQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_drawQueued = false;
        runCommand([this] { m_sheet.endGridDrawn(); });
        endGrid->update();
    });
}

void MainWindow::reportPaintFailure(const QString &message)
{
    // A cell that cannot be drawn is reported once, not at every repaint of the grid.
    if (m_paintFailureShown)
        return;
    m_paintFailureShown = true;
    QTimer::singleShot(0, this, [this, message] { showError(m_relay, message); });
}

void MainWindow::createFileList(const QString &folder)
{
    m_fileListLabel = addLabel(entryPanel, texts::kFileListLabel, 576, 8);
    fileList = new QListWidget(entryPanel);
    fileList->setObjectName(QStringLiteral("fileList"));
    fileList->setGeometry(576, 24, 121, 257);
    // Built once, when the folder is set: a sheet saved later is listed from the next start.
    QFileIconProvider icons;
    for (const QString &path : sheetFileList(folder)) {
        const QFileInfo info(path);
        auto *item = new QListWidgetItem(icons.icon(info), info.fileName(), fileList);
        item->setData(Qt::UserRole, path);
    }
    // A pick is a selection by mouse or arrow keys. Keyboard focus alone only makes an
    // entry current, which selects nothing.
    connect(fileList, &QListWidget::itemSelectionChanged, this, [this] {
        const QList<QListWidgetItem *> picked = fileList->selectedItems();
        if (m_showingHeldSheet || picked.isEmpty())
            return;
        const QString path = picked.first()->data(Qt::UserRole).toString();
        runCommand([&] { switchToListedSheet(m_sheet, m_relay, path); });
        refreshFromSheet();
        noteSheetChange();
    });
}

void MainWindow::showHeldSheetInFileList()
{
    // After a cancelled or failed switch the picked entry must not stay selected: it could
    // not be picked again, and it does not name the sheet in the table.
    QListWidgetItem *held = nullptr;
    for (int i = 0; i < fileList->count() && !held; ++i) {
        if (fileList->item(i)->data(Qt::UserRole).toString() == m_sheet.sheetFileName)
            held = fileList->item(i);
    }
    m_showingHeldSheet = true;
    if (held)
        fileList->setCurrentItem(held);
    else
        fileList->clearSelection();
    m_showingHeldSheet = false;
}

void MainWindow::applyScreenMode(int mode)
{
    m_screenMode = mode;
    const ScreenLayout layout = screenLayout(mode);
    const QSize client = layout.clientArea
                                 ? QSize(layout.window.width(),
                                         layout.window.height() + menuBar()->sizeHint().height())
                                 : QSize(layout.window.width() - kFrameWidth,
                                         layout.window.height() - kFrameHeight);
    const int statusHeight = statusBar()->isHidden() ? 0 : statusBar()->sizeHint().height();
    setFixedSize(client + QSize(0, statusHeight));
    scoreTable->setGeometry(0, 0, layout.table.width(), layout.table.height());
    entryPanel->move(-8, layout.panelTop);
    m_fileListLabel->setVisible(layout.fileListShown);
    fileList->setVisible(layout.fileListShown);
}

ResultsPageDialog &MainWindow::resultsPageDialog()
{
    // Its folder tree reads the disk from the root down and fetches an icon for every
    // folder: made at start-up, that work would delay the window's first paint.
    if (!m_resultsPageDialog)
        m_resultsPageDialog = new ResultsPageDialog(m_sheet, m_relay, m_shell, m_sheetFolder, this);
    return *m_resultsPageDialog;
}

UserDialogs &MainWindow::dialogs()
{
    return m_relay;
}

void MainWindow::setDialogs(UserDialogs *dialogs)
{
    m_relay.target = dialogs ? dialogs : m_qtDialogs.get();
}

void MainWindow::setPrinter(Printer *printer)
{
    m_printer = printer;
}

QSize MainWindow::tableDpi() const
{
    return QSize(scoreTable->logicalDpiX(), scoreTable->logicalDpiY());
}

void MainWindow::printTable()
{
    if (m_printer) {
        printScoreTable(m_gridPrinter, *m_printer);
        return;
    }
    DesktopPrinter printer(tableDpi(), scoreTable->font());
    printScoreTable(m_gridPrinter, printer);
}

void MainWindow::previewPrint()
{
    // The default printer's page when there is one; the user may print from the preview.
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    const auto printer = info.isNull() ? std::make_unique<QPrinter>(QPrinter::HighResolution)
                                       : std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    printer->setDocName(QString());
    QPrintPreviewDialog preview(printer.get(), this);
    preview.setObjectName(QStringLiteral("printPreview"));
    preview.setWindowTitle(QStringLiteral("印刷プレビュー"));
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter *target) {
        runCommand([&] {
            PainterCanvas canvas(*target, tableDpi(), scoreTable->font());
            m_gridPrinter.print(canvas);
            canvas.finish();
        });
    });
    preview.exec();
}

void MainWindow::setShell(Shell *shell)
{
    m_shell.target = shell ? shell : m_qtShell.get();
}

void MainWindow::onMenu(const char *name, const std::function<void()> &command)
{
    QAction *item = action(name);
    item->setEnabled(true);
    connect(item, &QAction::triggered, this, [this, command] {
        runCommand(command);
        refreshFromSheet();
        // A save changes no cell, yet the copy it makes unnecessary goes.
        noteSheetChange();
    });
}

QAction *MainWindow::addWindowAction(const char *name, const QKeySequence &key)
{
    auto *item = new QAction(this);
    item->setObjectName(QString::fromLatin1(name));
    item->setShortcut(key);
    addAction(item);
    return item;
}

void MainWindow::createKeyboardCommands()
{
    auto *bibField = findChild<QLineEdit *>(QStringLiteral("bibField"));
    const std::pair<int, const char *> checkedFields[] = {{TableCol::Hits, "hitsField"},
                                                          {TableCol::Tens, "tensField"},
                                                          {TableCol::Xs, "xsField"},
                                                          {TableCol::Total, "totalField"}};
    for (const auto &[col, name] : checkedFields) {
        auto *field = findChild<QWidget *>(QString::fromLatin1(name));
        m_checkedFields.insert(col, field);
        m_plainTips.insert(field, field->toolTip());
    }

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
        connect(action(name), &QAction::triggered, widget, [widget = widget] {
            widget->setFocus();
        });

    // The checks compare Hits with DefaultHits, which the settings dialog can change.
    connect(action("actionSettings"), &QAction::triggered, this, [this] {
        m_tableModel->refreshRowNotes();
        showPanelChecks();
    });

    action("actionNewSheet")->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    action("actionOpenSheet")->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    action("actionSaveSheet")->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));

    // "↑" and "↓" from anywhere in the window; the chosen archer's ends are typed next.
    const std::tuple<const char *, Qt::Key, void (Sheet::*)()> archerMoves[]
            = {{"actionPreviousArcher", Qt::Key_PageUp, &Sheet::previousArcher},
               {"actionNextArcher", Qt::Key_PageDown, &Sheet::nextArcher}};
    for (const auto &[name, key, move] : archerMoves)
        connect(addWindowAction(name, QKeySequence(key)),
                &QAction::triggered,
                this,
                [this, move = move] {
                    runCommand([&] { (m_sheet.*move)(); });
                    endGrid->setFocus();
                });
    findChild<QToolButton *>(QStringLiteral("previousArcherButton"))
            ->setToolTip(texts::kPreviousArcherTip);
    findChild<QToolButton *>(QStringLiteral("nextArcherButton"))->setToolTip(texts::kNextArcherTip);

    bibSearchField = new QLineEdit(menuBar());
    bibSearchField->setObjectName(QStringLiteral("bibSearchField"));
    bibSearchField->setPlaceholderText(texts::kFieldLabels[0]);
    bibSearchField->setToolTip(texts::kBibSearchTip);
    bibSearchField->setFixedWidth(72);
    bibSearchField->setClearButtonEnabled(true);
    menuBar()->setCornerWidget(bibSearchField, Qt::TopRightCorner);
    connect(bibSearchField, &QLineEdit::textEdited, this, [this] { jumpToBib(false); });
    connect(bibSearchField, &QLineEdit::returnPressed, this, [this] { jumpToBib(true); });
    connect(addWindowAction("actionFindBib", QKeySequence(Qt::CTRL | Qt::Key_G)),
            &QAction::triggered,
            this,
            [this] {
                bibSearchField->setFocus(Qt::ShortcutFocusReason);
                bibSearchField->selectAll();
            });

    // Enter on a row of the table chooses that archer for scoring.
    for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto *choose = new QShortcut(
                QKeySequence(key), scoreTable, nullptr, nullptr, Qt::WidgetShortcut);
        connect(choose, &QShortcut::activated, this, [this] { endGrid->setFocus(); });
    }
}

// Each typed character jumps at once; Enter then hands the keyboard to the end grid.
void MainWindow::jumpToBib(bool typingDone)
{
    QByteArray bib;
    bool found = false;
    if (toCp932(bibSearchField->text().trimmed(), &bib))
        runCommand([&] { found = m_sheet.selectArcherByBib(bib); });
    if (!typingDone)
        return;
    if (found)
        endGrid->setFocus();
    else
        QApplication::beep();
}

// The current archer's checks, shown on the panel fields and end grid cells concerned.
void MainWindow::showPanelChecks()
{
    if (!endGrid)
        return; // still being built
    const QList<ArcherProblem> problems = checkArcher(
            m_sheet.scoreTable, m_sheet.scoreTable.row(), m_sheet.settings.DefaultHits);
    QHash<QWidget *, QStringList> fieldNotes;
    QMap<std::pair<int, int>, QString> cellNotes;
    for (const ArcherProblem &problem : problems) {
        for (const int col : problem.columns) {
            if (QWidget *field = m_checkedFields.value(col)) {
                fieldNotes[field].append(problem.message);
                continue;
            }
            for (int d = 1; d <= DistanceCount; ++d) {
                std::pair<int, int> cell{0, 0};
                if (col == TableCol::subtotal(d))
                    cell = {EndGrid::SubtotalCol, d};
                for (int e = 1; e <= EndsPerDistance; ++e)
                    if (col == TableCol::end(d, e))
                        cell = {e, d};
                if (cell.first == 0)
                    continue;
                QString &note = cellNotes[cell];
                note += (note.isEmpty() ? QString() : QStringLiteral("\n")) + problem.message;
            }
        }
    }
    for (QWidget *field : std::as_const(m_checkedFields)) {
        const QStringList notes = fieldNotes.value(field);
        QStringList tip{m_plainTips.value(field)};
        tip.removeAll(QString());
        const QString newTip = (tip + notes).join(QLatin1Char('\n'));
        if (field->toolTip() == newTip)
            continue;
        field->setToolTip(newTip);
        QPalette palette;
        if (!notes.isEmpty())
            palette.setColor(QPalette::Base, texts::kMarkedBackground);
        field->setPalette(palette);
    }
    endGrid->setMarkedCells(cellNotes);
}

void MainWindow::connectCommands()
{
    onMenu("actionNewSheet", [this] {
        if (newSheet(m_sheet, m_relay))
            markUntouchedWhenDrawn();
    });
    onMenu("actionOpenSheet", [this] { openSheet(m_sheet, m_relay); });
    onMenu("actionSaveSheet", [this] { saveSheet(m_sheet, m_relay); });
    onMenu("actionInsertArcher", [this] { insertArcher(m_sheet, m_relay); });
    onMenu("actionDeleteArcher", [this] { deleteArcher(m_sheet); });
    onMenu("actionInsertTeam", [this] { insertTeam(m_sheet, m_relay, *m_teamInsertDialog); });
    onMenu("actionTeamTotals", [this] { teamTotals(m_sheet, m_relay); });
    onMenu("actionResultsPage", [this] { resultsPageDialog().exec(); });
    onMenu("actionCreateShortcut", [this] {
        createShortcut(*m_programManager, QCoreApplication::applicationFilePath(), m_relay);
    });
    onMenu("actionRemoveShortcut", [this] { removeShortcut(m_sheet.programsDir, m_relay); });
    onMenu("actionRankByScore", [this] { rankByScore(m_sheet); });
    onMenu("actionRankByScoreWithRanks", [this] { rankByScoreWithRanks(m_sheet); });
    onMenu("actionRankByAffiliation", [this] { rankByAffiliation(m_sheet); });
    onMenu("actionRankByBib", [this] { rankByBib(m_sheet); });
    onMenu("actionRankByName", [this] { rankByName(m_sheet); });
    onMenu("actionRankByDistanceA", [this] { rankByDistanceA(m_sheet); });
    onMenu("actionRankByDistanceB", [this] { rankByDistanceB(m_sheet); });
    onMenu("actionRankByDistanceC", [this] { rankByDistanceC(m_sheet); });
    onMenu("actionRankByDistanceD", [this] { rankByDistanceD(m_sheet); });
    onMenu("actionPrint", [this] { printTable(); });
    onMenu("actionPrintPreview", [this] { previewPrint(); });
    onMenu("actionPrintToPdf", [this] {
        exportPdf(m_relay, [this] {
            return printToPdf(
                    m_gridPrinter, tableDpi(), scoreTable->font(), pdfPageLayout(), kPdfDpi);
        });
    });
    onMenu("actionSettings", [this] {
        const auto layout = editSettings(
                m_sheet, m_settingsDialog->form(), [this] { return m_settingsDialog->runModal(); });
        if (layout)
            applyScreenMode(*layout);
    });
    onMenu("actionEndTotalGraph", [this] { endTotalGraph(m_sheet, *m_graphWindow, m_relay); });
    onMenu("actionEndAverageGraph", [this] { endAverageGraph(m_sheet, *m_graphWindow, m_relay); });
    onMenu("actionCumulativeGraph", [this] { cumulativeGraph(m_sheet, *m_graphWindow, m_relay); });
    onMenu("actionBestCumulativeGraph",
           [this] { bestCumulativeGraph(m_sheet, *m_graphWindow, m_relay); });
    action("actionExit")->setEnabled(true);
    connect(action("actionExit"), &QAction::triggered, this, &QWidget::close);
    action("actionAbout")->setEnabled(true);
    connect(action("actionAbout"), &QAction::triggered, this, [this] {
        AboutBox about(this);
        about.exec();
    });
}

void MainWindow::refreshFromSheet()
{
    setWindowTitle(m_sheet.caption);
    showHeldSheetInFileList();
    for (int d = 0; d < DistanceCount; ++d)
        action(kDistanceRankingActions[d])->setText(fromCp932(m_sheet.rankingMenuCaptions[d]));
    endGrid->update();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // A failed save keeps the window open, so the sheet is not lost.
    bool close = false;
    runCommand([&] { close = confirmClose(m_sheet, m_relay); });
    if (close) {
        if (m_recovery)
            runCommand([this] { m_recovery->cleanEnd(); });
        event->accept();
    } else {
        event->ignore();
    }
}

void MainWindow::showStatus(const QString &text)
{
    statusBar()->showMessage(text);
    statusBar()->setHidden(text.isEmpty());
    applyScreenMode(m_screenMode);
}

void MainWindow::keepRecoveryCopies(RecoveryStore &store)
{
    if (!store.claim()) {
        showStatus(QStringLiteral(
                "別のVelquonが実行中のため、このウィンドウの復元用コピーは作られません"));
        return;
    }
    m_recoveryStore = &store;
    m_recoveryTimer = new QTimer(this);
    m_recoveryTimer->setObjectName(QStringLiteral("recoveryTimer"));
    m_recoveryTimer->setSingleShot(true);
    m_recoveryTimer->setTimerType(Qt::PreciseTimer);
    connect(m_recoveryTimer, &QTimer::timeout, this, &MainWindow::writeRecoveryCopy);
    // After the window is shown and the start-up sheet drawn: the question comes over the
    // window, and the untouched sheet is the one the operator sees.
    QTimer::singleShot(0, this, [this] {
        runCommand([this] { offerRecovery(m_sheet, m_relay, *m_recoveryStore); });
        refreshFromSheet();
        m_recovery = std::make_unique<RecoveryKeeper>(m_sheet, *m_recoveryStore);
        // A restored sheet keeps its copy until it is saved.
        if (m_recoveryStore->hasCopy())
            noteSheetChange();
        else
            markUntouchedWhenDrawn();
    });
}

void MainWindow::markUntouchedWhenDrawn()
{
    // After the end grid's drawing, which stores the fresh panel into row 1.
    const auto mark = [this] {
        if (!m_recovery)
            return;
        m_recovery->markUntouched();
        noteSheetChange();
    };
    if (m_sheet.endGridDirty())
        QTimer::singleShot(0, this, mark);
    else
        mark();
}

void MainWindow::noteSheetChange()
{
    if (!m_recovery)
        return;
    m_recovery->sheetChanged();
    if (!m_recoveryTimer->isActive())
        m_recoveryTimer->start(int(m_recovery->msUntilDue()));
}

void MainWindow::writeRecoveryCopy()
{
    // Failures never interrupt entry with a box: they go to the status line, once.
    if (const std::optional<QString> status = m_recovery->writeDue())
        showStatus(*status);
    const qint64 due = m_recovery->msUntilDue();
    if (due >= 0)
        m_recoveryTimer->start(int(due));
}

void MainWindow::createMenu()
{
    QMenu *file = menuBar()->addMenu(QStringLiteral("ファイル"));
    addItem(file, "actionNewSheet", QStringLiteral("新規作成"));
    addItem(file, "actionOpenSheet", QStringLiteral("点数シートを開く"));
    addItem(file, "actionSaveSheet", QStringLiteral("点数シートの保存"));
    addItem(file, "actionResultsPage", QStringLiteral("HTMLファイルの作成"));
    addItem(file, "actionPrint", QStringLiteral("印刷"));
    addItem(file, "actionPrintPreview", QStringLiteral("印刷プレビュー"));
    addItem(file, "actionPrintToPdf", QStringLiteral("PDFファイルに出力"));
    addItem(file, "actionExit", QStringLiteral("終了"));

    QMenu *results = menuBar()->addMenu(QStringLiteral("集計"));
    addItem(results, "actionTeamTotals", QStringLiteral("チーム点数"));
    addItem(results, "actionRankByScore", QStringLiteral("個人点数順"));
    addItem(results,
            "actionRankByScoreWithRanks",
            QStringLiteral("個人点数順（備考-1に順位掃き出し）"));
    addItem(results, "actionRankByAffiliation", QStringLiteral("個人所属別点数順"));
    addItem(results, "actionRankByBib", QStringLiteral("個人ゼッケン順"));
    addItem(results, "actionRankByName", QStringLiteral("個人氏名順"));
    for (const char *name : kDistanceRankingActions)
        addItem(results, name, QString());

    QMenu *graphs = menuBar()->addMenu(QStringLiteral("グラフ"));
    addItem(graphs, "actionEndTotalGraph", QStringLiteral("チームエンド毎合計点"));
    addItem(graphs, "actionEndAverageGraph", QStringLiteral("チームエンド毎平均点"));
    addItem(graphs, "actionCumulativeGraph", QStringLiteral("チーム累計合計点"));
    addItem(graphs, "actionBestCumulativeGraph", QStringLiteral("チーム上位者累計合計点"));

    QMenu *settings = menuBar()->addMenu(QStringLiteral("設定"));
    addItem(settings, "actionSettings", QStringLiteral("設定"));

    QMenu *table = menuBar()->addMenu(QStringLiteral("表操作"));
    addItem(table, "actionInsertArcher", QStringLiteral("列挿入"));
    addItem(table, "actionDeleteArcher", QStringLiteral("列削除"));
    addItem(table, "actionInsertTeam", QStringLiteral("列挿入（団体）"));

    QMenu *other = menuBar()->addMenu(QStringLiteral("その他"));
    addItem(other, "actionCreateShortcut", QStringLiteral("ショートカットを作る"));
    addItem(other, "actionRemoveShortcut", QStringLiteral("ショートカットをけす"));
    addItem(other, "actionAbout", QStringLiteral("バージョン情報"));
}

} // namespace velquon
