#include "recoverycopies.h"

#include "commandrunner.h"

#include "files/recovery.h"
#include "sheet/sheet.h"

#include <QTimer>

namespace velquon {

RecoveryCopies::RecoveryCopies(Sheet &sheet, UserDialogs &dialogs, QObject *parent)
    : QObject(parent)
    , m_sheet(sheet)
    , m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("recoveryCopies"));
}

RecoveryCopies::~RecoveryCopies()
{
    m_writerThread.quit();
    m_writerThread.wait();
    delete m_writer;
}

void RecoveryCopies::keep(RecoveryStore &store)
{
    // Each running program keeps its own copy; a take-over worth saying goes to the status line.
    if (const QString note = store.claim(); !note.isEmpty())
        onStatus(note);
    m_recoveryStore = &store;
    m_writerThread.setObjectName(QStringLiteral("recoveryWriter"));
    m_writer = new QObject;
    m_writer->moveToThread(&m_writerThread);
    m_writerThread.start();
    m_recoveryTimer = new QTimer(this);
    m_recoveryTimer->setObjectName(QStringLiteral("recoveryTimer"));
    m_recoveryTimer->setSingleShot(true);
    m_recoveryTimer->setTimerType(Qt::PreciseTimer);
    connect(m_recoveryTimer, &QTimer::timeout, this, &RecoveryCopies::writeRecoveryCopy);
    // After the window is shown and the start-up sheet drawn: the question comes over the
    // window, and the untouched sheet is the one the operator sees.
    QTimer::singleShot(0, this, [this] {
        runCommand(m_dialogs, [this] { offerRecovery(m_sheet, m_dialogs, *m_recoveryStore); });
        onOffered();
        m_recovery = std::make_unique<RecoveryKeeper>(m_sheet, *m_recoveryStore);
        // A restored sheet keeps its copy until it is saved.
        if (m_recoveryStore->hasCopy())
            noteSheetChange();
        else
            markUntouchedWhenDrawn();
    });
}

void RecoveryCopies::markUntouchedWhenDrawn()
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

void RecoveryCopies::noteSheetChange()
{
    if (!m_recovery)
        return;
    m_recovery->sheetChanged();
    if (!m_recoveryTimer->isActive() && !m_jobRunning && !m_ended)
        m_recoveryTimer->start(int(m_recovery->msUntilDue()));
}

void RecoveryCopies::cleanEnd()
{
    if (!m_recovery)
        return;
    m_ended = true;
    m_recoveryTimer->stop();
    // The write under way finishes first, so the removal is the last word on the copy.
    QMetaObject::invokeMethod(
            m_writer, [] {}, Qt::BlockingQueuedConnection);
    runCommand(m_dialogs, [this] { m_recovery->cleanEnd(); });
}

void RecoveryCopies::writeRecoveryCopy()
{
    // One job at a time: a change meanwhile is written once this one is finished.
    if (m_jobRunning || m_ended)
        return;
    std::optional<RecoveryJob> job;
    runCommand(m_dialogs, [&] { job = m_recovery->takeDue(); });
    if (!job) {
        scheduleDue();
        return;
    }
    m_jobRunning = true;
    RecoveryStore *store = m_recoveryStore;
    QMetaObject::invokeMethod(m_writer, [this, store, job = *job] {
        if (beforeWrite)
            beforeWrite();
        const RecoveryOutcome outcome = runRecoveryJob(*store, job);
        QMetaObject::invokeMethod(this, [this, job, outcome] { jobFinished(job, outcome); });
    });
}

void RecoveryCopies::jobFinished(const RecoveryJob &job, const RecoveryOutcome &outcome)
{
    m_jobRunning = false;
    if (m_ended)
        return;
    // Failures never interrupt entry with a box: they go to the status line, once.
    if (const std::optional<QString> status = m_recovery->finish(job, outcome))
        onStatus(*status);
    scheduleDue();
}

void RecoveryCopies::scheduleDue()
{
    const qint64 due = m_recovery->msUntilDue();
    if (due >= 0)
        m_recoveryTimer->start(int(due));
}

} // namespace velquon
