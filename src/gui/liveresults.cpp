/*
 * Keeps the live results server fed with snapshots of the sheet. noteSheetChange starts a short
 * single-shot timer. Its timeout copies the score table on the window's thread and hands the copy
 * to a one-thread pool, which builds the snapshot and sends it back to this object's thread to be
 * published. m_building and m_changedMeanwhile allow one build at a time, plus one more after it
 * when changes came in meanwhile. A second timer polls the count of connected screens every second
 * for the status label and the dialog.
 */
#include "liveresults.h"

#include "liveserverdialog.h"
#include "mainwindow.h"

#include "live/resultssnapshot.h"
#include "results/rankings.h"
#include "sheet/sheet.h"

#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QStatusBar>
#include <QTimer>

#include <memory>

namespace velquon {

namespace {

// Keys pressed within this time reach the screens as one change.
constexpr int kGatherMs = 100;

} // namespace

LiveResults::LiveResults(MainWindow &window, Sheet &sheet)
    : QObject(&window)
    , m_window(window)
    , m_sheet(sheet)
{
    setObjectName(QStringLiteral("liveResults"));
    // With one thread, builds finish in the order they were started.
    m_builder.setMaxThreadCount(1);
    m_gather = new QTimer(this);
    m_gather->setObjectName(QStringLiteral("liveGatherTimer"));
    m_gather->setSingleShot(true);
    // The timer is started only when it is inactive, never restarted: keys at 0, 40 and 90 ms give
    // one build at 100 ms.
    m_gather->setInterval(kGatherMs);
    connect(m_gather, &QTimer::timeout, this, &LiveResults::buildNow);
    m_screens = new QTimer(this);
    m_screens->setInterval(1000);
    connect(m_screens, &QTimer::timeout, this, &LiveResults::showState);
    m_status = new QLabel(&window);
    m_status->setObjectName(QStringLiteral("liveStatus"));
    m_status->hide();
    window.statusBar()->addPermanentWidget(m_status);
    QAction *item = window.action("actionLiveServer");
    item->setEnabled(true);
    connect(item, &QAction::triggered, this, &LiveResults::openDialog);
}

LiveResults::~LiveResults()
{
    // The build task captures this, so it is waited for before the server and the other members
    // go.
    m_builder.waitForDone();
    m_server.stop();
}

QString LiveResults::start(const QHostAddress &address, quint16 port)
{
    const QString problem = m_server.start(address, port);
    if (problem.isEmpty()) {
        // The screens get the sheet as it stands now, not as it stood at the last start.
        m_gather->stop();
        buildNow();
        m_screens->start();
    }
    showState();
    return problem;
}

void LiveResults::stop()
{
    m_server.stop();
    m_screens->stop();
    showState();
}

void LiveResults::setNamesHidden(bool hidden)
{
    if (m_namesHidden == hidden)
        return;
    m_namesHidden = hidden;
    noteSheetChange();
}

void LiveResults::noteSheetChange()
{
    // A stopped server builds nothing: it is given the sheet as it stands when it starts.
    if (!m_server.isRunning())
        return;
    // During a build the change is only noted, and published() starts the gather timer once that
    // build is done.
    if (m_building)
        m_changedMeanwhile = true;
    else if (!m_gather->isActive())
        m_gather->start();
}

void LiveResults::buildNow()
{
    // The timer can fire while a build runs; the change then waits for published() like any other.
    if (m_building) {
        m_changedMeanwhile = true;
        return;
    }
    m_building = true;
    // The copy is the only work on the window's thread: the rows' buffers, without the
    // sheet's handlers, which belong to the window.
    auto table = std::make_shared<StringGrid>(m_sheet.scoreTable);
    table->onSelectCell = nullptr;
    table->onCellWritten = nullptr;
    table->onLayoutChanged = nullptr;
    table->onCurrentChanged = nullptr;
    const ProgramSettings &settings = m_sheet.settings;
    SnapshotSource source{*table,
                          sheetArcherCount(m_sheet),
                          settings.DistanceLabel,
                          settings.TeamTopCount,
                          QFileInfo(m_sheet.sheetFileName).completeBaseName(),
                          m_namesHidden};
    source.tieBreak = settings.TieBreak;
    source.shootOffs = m_sheet.shootOffs;
    // Builds are numbered from 1 upward, and the number is passed into the snapshot.
    const quint64 change = ++m_change;
    // The shared pointer keeps the copied table alive for as long as the task runs.
    m_builder.start([this, table, source = std::move(source), change] {
        auto snapshot = std::make_shared<ResultsSnapshot>(buildResultsSnapshot(source, change));
        // With this as context, the lambda runs queued on this object's thread, so publishing and
        // clearing m_building happen there, not on the pool thread.
        QMetaObject::invokeMethod(this, [this, snapshot] {
            m_server.publish(std::move(*snapshot));
            published();
        });
    });
}

void LiveResults::published()
{
    m_building = false;
    // noteSheetChange starts a fresh gather only if the server still runs, so a stop during a
    // build ends the chain.
    if (m_changedMeanwhile) {
        m_changedMeanwhile = false;
        noteSheetChange();
    }
}

void LiveResults::showState()
{
    // -1 stands for a stopped server, so a running server with 0 screens still differs from the
    // initial value and gets shown.
    const int screens = m_server.isRunning() ? m_server.screenCount() : -1;
    // Skips only when the count is unchanged and the label is already hidden exactly when the
    // server is stopped.
    if (screens == m_shownScreens && m_status->isHidden() != m_server.isRunning())
        return;
    m_shownScreens = screens;
    m_status->setText(QStringLiteral("速報 %1　接続中の画面 %2").arg(m_server.url()).arg(screens));
    m_status->setVisible(m_server.isRunning());
    // The status line stays shown while the server runs.
    m_window.showStatus(m_window.statusBar()->currentMessage());
    // The dialog exists only after its first opening.
    if (m_dialog)
        m_dialog->showState();
}

void LiveResults::openDialog()
{
    // Made on the first opening and kept, parented to the window, so its fields keep their values
    // between openings.
    if (!m_dialog)
        m_dialog = new LiveServerDialog(*this, &m_window);
    m_dialog->showState();
    m_dialog->show();
    m_dialog->raise();
    m_dialog->activateWindow();
}

} // namespace velquon
