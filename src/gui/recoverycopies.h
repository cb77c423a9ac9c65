#pragma once

#include <QObject>
#include <QThread>

#include <functional>
#include <memory>

class QTimer;

namespace velquon {

class RecoveryKeeper;
struct RecoveryJob;
struct RecoveryOutcome;
class RecoveryStore;
class Sheet;
class UserDialogs;

// The recovery copy's timer and status: while the sheet has unsaved changes, a copy of it
// follows every change within a second (a precise single-shot timer, "recoveryTimer"); a
// failure to write it goes to the status line once, never to a box over the entry. The copy
// a program that did not end left behind is offered back first.
//
// The table's bytes are taken on the window's thread and written on a thread of their own
// ("recoveryWriter"): a disk that takes seconds to sync never holds up a key.
class RecoveryCopies : public QObject
{
    Q_OBJECT

public:
    RecoveryCopies(Sheet &sheet, UserDialogs &dialogs, QObject *parent);
    ~RecoveryCopies() override;

    // Keeps copies in the store's folder from now on, after offering the one left there.
    // Each running program has a slot of its own there; a lock another host left and this
    // program took over is said in the status line.
    void keep(RecoveryStore &store);
    // The score table changed (or a save made the copy unnecessary).
    void noteSheetChange();
    // The table as it will stand once the end grid is drawn is an untouched sheet.
    void markUntouchedWhenDrawn();
    // The program ends cleanly: a write under way is waited for, then the copy goes.
    void cleanEnd();

    // For tests: runs on the writing thread just before each write or removal.
    std::function<void()> beforeWrite;

    // The status line's new text.
    std::function<void(const QString &text)> onStatus;
    // The offered copy was answered (and maybe loaded): the window shows the sheet again.
    std::function<void()> onOffered;

private:
    void writeRecoveryCopy();
    void jobFinished(const RecoveryJob &job, const RecoveryOutcome &outcome);
    void scheduleDue();

    Sheet &m_sheet;
    UserDialogs &m_dialogs;
    RecoveryStore *m_recoveryStore = nullptr;
    std::unique_ptr<RecoveryKeeper> m_recovery;
    QTimer *m_recoveryTimer = nullptr;
    QThread m_writerThread;
    QObject *m_writer = nullptr; // lives on m_writerThread; its queue runs the jobs in order
    bool m_jobRunning = false;
    bool m_ended = false;
};

} // namespace velquon
