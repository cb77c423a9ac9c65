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
{}

RecoveryCopies::~RecoveryCopies() = default;

void RecoveryCopies::keep(RecoveryStore &store)
{
    if (!store.claim()) {
        onStatus(QStringLiteral(
                "別のVelquonが実行中のため、このウィンドウの復元用コピーは作られません"));
        return;
    }
    m_recoveryStore = &store;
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
    if (!m_recoveryTimer->isActive())
        m_recoveryTimer->start(int(m_recovery->msUntilDue()));
}

void RecoveryCopies::cleanEnd()
{
    if (m_recovery)
        runCommand(m_dialogs, [this] { m_recovery->cleanEnd(); });
}

void RecoveryCopies::writeRecoveryCopy()
{
    // Failures never interrupt entry with a box: they go to the status line, once.
    if (const std::optional<QString> status = m_recovery->writeDue())
        onStatus(*status);
    const qint64 due = m_recovery->msUntilDue();
    if (due >= 0)
        m_recoveryTimer->start(int(due));
}

} // namespace velquon
