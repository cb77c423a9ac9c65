/*
 * Builds the main window around a Sheet: the menus, the score table over a GridModel, the entry
 * panel, and helper objects that add commands, keys, checks, ties, score cards, live results and
 * sharing. Menu commands run through runCommand with the dialog relay and are followed by
 * refreshFromSheet and noteSheetChange. The core grid's handlers push cell and layout changes into
 * the model, the title and the change notifiers. The view's current-row signal goes back through
 * the sheet's selectArcher, and showCurrentRow makes the view follow the grid's row, with
 * m_followingCore breaking the loop. Items are made disabled by createMenu and enabled only where
 * a command is connected, and a few pointers are checked for null because calls arrive before
 * their objects exist.
 */
#include "mainwindow.h"

#include "aboutbox.h"
#include "application.h"
#include "checkmarks.h"
#include "commandrunner.h"
#include "endgridwidget.h"
#include "entrypanel.h"
#include "exchangeitems.h"
#include "filelistpane.h"
#include "graphwindow.h"
#include "gridmodel.h"
#include "headerclicksort.h"
#include "keyboardcommands.h"
#include "liveresults.h"
#include "sharedentry.h"
#include "printitems.h"
#include "qtshell.h"
#include "qtuserdialogs.h"
#include "rankties.h"
#include "recoverycopies.h"
#include "resultspagedialog.h"
#include "scorecarditems.h"
#include "scoreentry.h"
#include "settingsdialog.h"
#include "sheettitle.h"
#include "teaminsertdialog.h"
#include "windowtexts.h"

#include "files/rowoperations.h"
#include "files/sheetcommands.h"
#include "graphs/teamgraphs.h"
#include "platform/desktopprogrammanager.h"
#include "publish/shortcuts.h"
#include "results/rankings.h"
#include "results/teams.h"
#include "settings/screenmode.h"
#include "settings/settingspages.h"
#include "sheet/sheet.h"
#include "text/cp932.h"

#include <QAction>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenuBar>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>

namespace velquon {

namespace {

// Qt places the menu bar inside the window and the frame outside it; the window sizes of
// the layout table are outer sizes with a single border and a caption.
constexpr int kFrameWidth = 8;
// The client size is the outer size less these: an outer 800 by 600 window gives 792 by 573.
constexpr int kFrameHeight = 27;
// The four distance rankings of the 集計 menu, captioned from the distance labels.
constexpr std::array<const char *, DistanceCount> kDistanceRankingActions{"actionRankByDistanceA",
                                                                          "actionRankByDistanceB",
                                                                          "actionRankByDistanceC",
                                                                          "actionRankByDistanceD"};

} // namespace

// The order of steps matters: createMenu comes before anything that looks items up by name,
// createTable before the objects that take scoreTable or m_tableModel, and connectCommands before
// KeyboardCommands, whose focus moves must run after the commands.
MainWindow::MainWindow(Sheet &sheet, const QString &sheetFolder, QWidget *parent)
    : QMainWindow(parent)
    , m_sheet(sheet)
    , m_qtDialogs(std::make_unique<QtUserDialogs>(this))
    , m_qtShell(std::make_unique<QtShell>())
    , m_sheetFolder(sheetFolder)
    , m_recoveryCopies(new RecoveryCopies(sheet, m_relay, this))
    , m_title(new SheetTitle(sheet, this))
{
    // Both relays start on the Qt implementations; setDialogs and setShell can redirect them and
    // restore them with null.
    m_relay.target = m_qtDialogs.get();
    m_shell.target = m_qtShell.get();
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(m_sheet.caption);
    // A fixed-size window with minimize and close buttons and no maximize button, matching the
    // setFixedSize in applyScreenMode.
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
    // showStatus brings the line back with its first message.
    statusBar()->hide();
    m_recoveryCopies->onStatus = [this](const QString &text) { showStatus(text); };
    m_recoveryCopies->onOffered = [this] { refreshFromSheet(); };
    createMenu();
    createTable();
    entryPanel = new EntryPanel(m_sheet, m_relay, m_central);
    new ScoreEntry(m_sheet, m_relay, *entryPanel, this);
    m_fileList = new FileListPane(m_sheet, m_relay, sheetFolder, entryPanel);
    m_fileList->onPicked = [this](bool switched) {
        if (switched)
            m_title->clean();
        refreshFromSheet();
        noteSheetChange();
    };
    m_teamInsertDialog = new TeamInsertDialog(m_relay, this);
    m_printItems = new PrintItems(m_sheet, m_relay, scoreTable, this);
    m_printItems->useRepeatNamesItem(action("actionRepeatNames"), m_sheet.settingsFileName);
    m_settingsDialog = new SettingsDialog(m_sheet.settingsFileName, m_relay, this);
    m_graphWindow = new GraphWindow(this);
    m_exchangeItems = new ExchangeItems(m_sheet, m_relay, this);
    // If the icon resource cannot be opened, readAll gives an empty array and the program manager
    // gets no icon bytes.
    registerResources();
    QFile icon(QStringLiteral(":/velquon.png"));
    icon.open(QIODevice::ReadOnly);
    m_programManager = std::make_unique<DesktopProgramManager>(m_sheet.programsDir, icon.readAll());
    connectCommands();
    m_checkMarks = new CheckMarks(*this, m_sheet, m_tableModel, entryPanel->endGrid());
    new KeyboardCommands(*this, m_sheet, scoreTable, entryPanel->endGrid());
    new RankTies(*this, m_sheet, scoreTable, m_tableModel);
    new ScoreCardItems(*this, m_sheet, entryPanel->endGrid());
    // Until this assignment, noteSheetChange and showStatus skip live results, since the pointer
    // is still null.
    m_liveResults = new LiveResults(*this, m_sheet);
    m_sharedEntry = new SharedEntry(*this, m_sheet, m_relay, *m_title);
    m_sharedEntry->onSheetShown = [this] { refreshFromSheet(); };
    // Needs scoreTable, entryPanel and m_fileList, all made above.
    applyScreenMode(m_sheet.settings.ScreenMode);
    refreshFromSheet();
    showCurrentRow();
    cleanWhenDrawn(); // the untouched sheet of the start

    // One second after start the table takes the keyboard focus, once.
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
    // findChild returns the first descendant with the name, or null when none has it, so each name
    // is set once, in createMenu or addWindowAction.
    return findChild<QAction *>(QString::fromLatin1(name));
}

void MainWindow::createTable()
{
    scoreTable = new QTableView(m_central);
    scoreTable->setObjectName(QStringLiteral("scoreTable"));
    // The model is parented to the window, and the view only reads from it.
    m_tableModel = new GridModel(m_sheet.scoreTable, this);
    scoreTable->setModel(m_tableModel);
    scoreTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    scoreTable->setSelectionMode(QAbstractItemView::SingleSelection);
    // The view never edits: cells change only through the core grid and the commands.
    scoreTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    scoreTable->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    scoreTable->verticalHeader()->hide();
    // Rows keep the grid's default height; the minimum section sizes of 1 let narrow grid widths
    // apply unchanged.
    scoreTable->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    scoreTable->verticalHeader()->setDefaultSectionSize(m_sheet.scoreTable.defaultRowHeight());
    scoreTable->verticalHeader()->setMinimumSectionSize(1);
    scoreTable->horizontalHeader()->setMinimumSectionSize(1);
    scoreTable->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Qt's own section clicks stay off; sorting comes only from HeaderClickSort on the release.
    scoreTable->horizontalHeader()->setSectionsClickable(false);
    scoreTable->setWordWrap(false);
    applyColumnWidths(scoreTable, m_sheet.scoreTable);
    new HeaderClickSort(scoreTable, m_sheet.scoreTable, [this](const auto &command) {
        runCommand(m_relay, command);
    });

    // The core grid is the source of truth: the view only follows it, and a row the user
    // picks goes through the grid's selection check (which loads the archer).
    SortGrid &grid = m_sheet.scoreTable;
    // Every write is collected by the model, marks the title changed, and reaches the recovery
    // copies and the live results.
    grid.onCellWritten = [this](int col, int row) {
        m_tableModel->cellWritten(col, row);
        m_title->changed();
        noteSheetChange();
    };
    grid.onLayoutChanged = [this] {
        m_tableModel->layoutChanged();
        m_title->changed();
        noteSheetChange();
    };
    grid.onCurrentChanged = [this] {
        showCurrentRow();
        showPanelChecks();
    };
    // After each model flush the widths are applied again and the view's row and the panel's
    // checks follow the grid.
    connect(m_tableModel, &GridModel::refreshed, this, [this] {
        applyColumnWidths(scoreTable, m_sheet.scoreTable);
        showCurrentRow();
        showPanelChecks();
    });
    // An archer chosen in the table is scored next.
    connect(scoreTable, &QAbstractItemView::clicked, this, [this] {
        entryPanel->endGrid()->setFocus();
    });
    connect(scoreTable->selectionModel(),
            &QItemSelectionModel::currentRowChanged,
            this,
            [this](const QModelIndex &current) {
                // While showCurrentRow moves the selection, the signal it causes must not be sent
                // back to the sheet as a choice.
                if (m_followingCore || !current.isValid())
                    return;
                // With one fixed row, model row 0 is grid row 1.
                const int row = m_tableModel->gridRow(current.row());
                // selectArcher may refuse the row, and showCurrentRow then puts the view back on
                // the grid's current row.
                runCommand(m_relay, [&] { m_sheet.selectArcher(row); });
                showCurrentRow();
                // A mouse press selects the pressed row after this signal; the view goes
                // back to the core's row once the press is handled, so a refused
                // selection never shows a row the panel does not hold.
                QTimer::singleShot(0, this, &MainWindow::showCurrentRow);
            });
}

void MainWindow::showCurrentRow()
{
    // The fixed row maps to -1, and any row outside the model is left unshown.
    const int row = m_tableModel->modelRow(m_sheet.scoreTable.row());
    if (row < 0 || row >= m_tableModel->rowCount())
        return;
    const QModelIndex index = m_tableModel->index(row, 0);
    QItemSelectionModel *selection = scoreTable->selectionModel();
    // When exactly this row is already current and the only one selected, nothing is set, so no
    // selection signal fires.
    if (selection->currentIndex().row() == row && selection->isRowSelected(row)
        && selection->selectedRows().size() == 1)
        return;
    m_followingCore = true;
    // ClearAndSelect with Rows replaces any selection with the whole row.
    selection->setCurrentIndex(index,
                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scoreTable->scrollTo(index);
    m_followingCore = false;
}

void MainWindow::applyScreenMode(int mode)
{
    m_screenMode = mode;
    const ScreenLayout layout = screenLayout(mode);
    // Client-area layouts give the inner size without the menu bar, so its height is added; the
    // others give outer sizes, so the frame is taken off.
    const QSize client = layout.clientArea
                                 ? QSize(layout.window.width(),
                                         layout.window.height() + menuBar()->sizeHint().height())
                                 : QSize(layout.window.width() - kFrameWidth,
                                         layout.window.height() - kFrameHeight);
    // The status line's height is counted only while it shows, which is why showStatus calls this
    // after showing or hiding it.
    const int statusHeight = statusBar()->isHidden() ? 0 : statusBar()->sizeHint().height();
    setFixedSize(client + QSize(0, statusHeight));
    scoreTable->setGeometry(0, 0, layout.table.width(), layout.table.height());
    entryPanel->move(-8, layout.panelTop);
    m_fileList->setShown(layout.fileListShown);
}

ResultsPageDialog &MainWindow::resultsPageDialog()
{
    // Its folder tree reads the disk from the root down and fetches an icon for every
    // folder: made at start-up, that work would delay the window's first paint.
    if (!m_resultsPageDialog) {
        // Made on first use and kept, so its folder tree is read only once.
        m_resultsPageDialog = new ResultsPageDialog(m_sheet, m_relay, m_shell, m_sheetFolder, this);
        m_resultsPageDialog->onWritten = [this](const QString &path) {
            showStatus(texts::kResultsPageWritten.arg(QFileInfo(path).fileName()));
        };
    }
    return *m_resultsPageDialog;
}

UserDialogs &MainWindow::dialogs()
{
    return m_relay;
}

void MainWindow::setDialogs(UserDialogs *dialogs)
{
    // Null restores the Qt dialogs made in the constructor.
    m_relay.target = dialogs ? dialogs : m_qtDialogs.get();
}

void MainWindow::setPrinter(Printer *printer)
{
    m_printItems->setPrinter(printer);
}

void MainWindow::setShell(Shell *shell)
{
    // Null restores the Qt shell made in the constructor.
    m_shell.target = shell ? shell : m_qtShell.get();
}

void MainWindow::onMenu(const char *name, const std::function<void()> &command)
{
    // The name must be one made in createMenu; the item becomes enabled only here, once a command
    // exists for it.
    QAction *item = action(name);
    item->setEnabled(true);
    connect(item, &QAction::triggered, this, [this, command] {
        runCommand(m_relay, command);
        // The window is refreshed after every command, whether or not the command went through.
        refreshFromSheet();
        // A save changes no cell, yet the copy it makes unnecessary goes.
        noteSheetChange();
    });
}

void MainWindow::connectCommands()
{
    onMenu("actionNewSheet", [this] {
        // A false result leaves the title and the recovery copies as they were.
        if (!newSheet(m_sheet, m_relay))
            return;
        // The recovery copies and the title both take the new sheet as untouched only after it has
        // been drawn.
        m_recoveryCopies->markUntouchedWhenDrawn();
        cleanWhenDrawn();
    });
    onMenu("actionOpenSheet", [this] {
        // Only a sheet actually opened clears the title's changed state.
        if (openSheet(m_sheet, m_relay))
            m_title->clean();
    });
    onMenu("actionSaveSheet", [this] {
        if (!saveSheet(m_sheet, m_relay))
            return;
        m_title->clean();
        // The file list is read again, so a newly saved file appears in it.
        m_fileList->reload();
        showStatus(texts::kSaved.arg(m_title->fileName()));
    });
    onMenu("actionInsertArcher", [this] { insertArcher(m_sheet, m_relay); });
    onMenu("actionDeleteArcher", [this] { deleteArcher(m_sheet); });
    onMenu("actionInsertTeam", [this] { insertTeam(m_sheet, m_relay, *m_teamInsertDialog); });
    onMenu("actionTeamTotals", [this] { teamTotals(m_sheet, m_relay); });
    onMenu("actionResultsPage", [this] { resultsPageDialog().exec(); });
    onMenu("actionImportEntries", [this] { m_exchangeItems->importEntries(); });
    onMenu("actionExportResults", [this] { m_exchangeItems->exportResults(); });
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
    onMenu("actionPrint", [this] { m_printItems->printTable(); });
    onMenu("actionPrintPreview", [this] { m_printItems->previewPrint(); });
    onMenu("actionPrintToPdf", [this] {
        if (const std::optional<QString> path = m_printItems->printToPdfFile())
            showStatus(texts::kPdfWritten.arg(QFileInfo(*path).fileName()));
    });
    onMenu("actionSettings", [this] {
        const auto layout = editSettings(
                m_sheet, m_settingsDialog->form(), [this] { return m_settingsDialog->runModal(); });
        // The window is resized only when editSettings returns a layout.
        if (layout)
            applyScreenMode(*layout);
    });
    onMenu("actionEndTotalGraph", [this] { endTotalGraph(m_sheet, *m_graphWindow, m_relay); });
    onMenu("actionEndAverageGraph", [this] { endAverageGraph(m_sheet, *m_graphWindow, m_relay); });
    onMenu("actionCumulativeGraph", [this] { cumulativeGraph(m_sheet, *m_graphWindow, m_relay); });
    onMenu("actionBestCumulativeGraph",
           [this] { bestCumulativeGraph(m_sheet, *m_graphWindow, m_relay); });
    // Exit and About bypass onMenu, so they get neither runCommand nor a refresh; closing still
    // goes through closeEvent.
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
    m_title->show();
    m_fileList->showHeldSheet();
    // Distance captions are stored as CP932 bytes in the sheet and converted each time the window
    // refreshes.
    for (int d = 0; d < DistanceCount; ++d)
        action(kDistanceRankingActions[d])->setText(fromCp932(m_sheet.rankingMenuCaptions[d]));
    // update only schedules a repaint of the end grid.
    entryPanel->endGrid()->update();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // A failed save keeps the window open, so the sheet is not lost.
    bool close = false;
    // close stays false unless confirmClose returns true.
    runCommand(m_relay, [&] { close = confirmClose(m_sheet, m_relay); });
    if (close) {
        // Sharing is finished and the recovery copies ended only once closing is certain.
        m_sharedEntry->finish();
        m_recoveryCopies->cleanEnd();
        event->accept();
    } else {
        event->ignore();
    }
}

void MainWindow::showStatus(const QString &text)
{
    statusBar()->showMessage(text);
    // The results server's URL and the shared tournament stay on the line while they run.
    statusBar()->setHidden(text.isEmpty() && !(m_liveResults && m_liveResults->isRunning())
                           && !(m_sharedEntry && m_sharedEntry->sharing()));
    // Resizes the window for the line's height, which can change with the line's visibility.
    applyScreenMode(m_screenMode);
}

void MainWindow::keepRecoveryCopies(RecoveryStore &store)
{
    m_recoveryCopies->keep(store);
    // The same store serves the recovery copies and the shared entry.
    m_sharedEntry->useRecoveryStore(store);
}

void MainWindow::noteSheetChange()
{
    m_recoveryCopies->noteSheetChange();
    if (m_liveResults) // null while the window is being built
        m_liveResults->noteSheetChange();
}

void MainWindow::cleanWhenDrawn()
{
    // After the end grid's drawing, which stores the fresh panel into row 1.
    if (m_sheet.endGridDirty())
        QTimer::singleShot(0, m_title, &SheetTitle::clean);
    else
        m_title->clean();
}

void MainWindow::showPanelChecks()
{
    if (m_checkMarks) // null while the window is being built
        m_checkMarks->showPanelChecks();
}

void MainWindow::createMenu()
{
    // Menus and items appear in the order added; each stays disabled until something enables it.
    QMenu *file = menuBar()->addMenu(QStringLiteral("ファイル"));
    addItem(file, "actionNewSheet", QStringLiteral("新規作成"));
    addItem(file, "actionOpenSheet", QStringLiteral("点数シートを開く"));
    addItem(file, "actionSaveSheet", QStringLiteral("点数シートの保存"));
    addItem(file, "actionResultsPage", QStringLiteral("HTMLファイルの作成"));
    addItem(file, "actionPrint", QStringLiteral("印刷"));
    addItem(file, "actionPrintPreview", QStringLiteral("印刷プレビュー"));
    addItem(file, "actionPrintToPdf", QStringLiteral("PDFファイルに出力"));
    addItem(file, "actionRepeatNames", QStringLiteral("ゼッケンと氏名を各ページに印刷"));
    addItem(file, "actionPrintScoreCards", QStringLiteral("記録用紙の印刷…"));
    addItem(file, "actionMissingEnds", QStringLiteral("未入力一覧"));
    addItem(file, "actionScannerJump", QStringLiteral("スキャナーで選手を選ぶ"));
    addItem(file, "actionImportEntries", QStringLiteral("参加者の読み込み…"));
    addItem(file, "actionExportResults", QStringLiteral("結果の書き出し…"));
    addItem(file, "actionShareTournament", QStringLiteral("大会を共有…"));
    addItem(file, "actionJoinTournament", QStringLiteral("共有大会に接続…"));
    addItem(file, "actionEndSharing", QStringLiteral("共有を終了"));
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
    // These four have no caption until refreshFromSheet sets them from the sheet.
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
    // LiveResults enables this item and connects it to its dialog.
    addItem(other, "actionLiveServer", QStringLiteral("速報サーバー…"));
    addItem(other, "actionAbout", QStringLiteral("バージョン情報"));
}

} // namespace velquon
