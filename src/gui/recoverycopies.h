#pragma once

#include <QObject>

#include <functional>
#include <memory>

class QTimer;

namespace velquon {

class RecoveryKeeper;
class RecoveryStore;
class Sheet;
class UserDialogs;

// The recovery copy's timer and status: while the sheet has unsaved changes, a copy of it
// follows every change within a second (a precise single-shot timer, "recoveryTimer"); a
// failure to write it goes to the status line once, never to a box over the entry. The copy
// a program that did not end left behind is offered back first.
class RecoveryCopies : public QObject
{
    Q_OBJECT

public:
    RecoveryCopies(Sheet &sheet, UserDialogs &dialogs, QObject *parent);
    ~RecoveryCopies() override;

    // Keeps copies in the store's folder from now on, after offering the one left there.
    // Another running Velquon holding the folder is said in the status line, and no copy is
    // kept.
    void keep(RecoveryStore &store);
    // The score table changed (or a save made the copy unnecessary).
    void noteSheetChange();
    // The table as it will stand once the end grid is drawn is an untouched sheet.
    void markUntouchedWhenDrawn();
    // The program ends cleanly: the copy goes.
    void cleanEnd();

    // The status line's new text.
    std::function<void(const QString &text)> onStatus;
    // The offered copy was answered (and maybe loaded): the window shows the sheet again.
    std::function<void()> onOffered;

private:
    void writeRecoveryCopy();

    Sheet &m_sheet;
    UserDialogs &m_dialogs;
    RecoveryStore *m_recoveryStore = nullptr;
    std::unique_ptr<RecoveryKeeper> m_recovery;
    QTimer *m_recoveryTimer = nullptr;
};

} // namespace velquon
