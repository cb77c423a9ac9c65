#pragma once

#include "sharedatabase.h"

#include <QObject>

#include <functional>
#include <memory>

class QLabel;

namespace velquon {

class MainWindow;
class RecoveryStore;
class ShareStation;
class Sheet;
class SheetTitle;
class UserDialogs;

// The window's shared entry: 「大会を共有…」, 「共有大会に接続…」 and 「共有を終了」 under
// ファイル, the station while a tournament is shared, the status line's tournament and
// connection state ("shareStatus"), the title's tournament, and the conflict questions.
// Without a tournament nothing of it runs: the sheet file is all there is.
class SharedEntry : public QObject
{
    Q_OBJECT

public:
    SharedEntry(MainWindow &window, Sheet &sheet, UserDialogs &dialogs, SheetTitle &title);
    ~SharedEntry() override;

    // The queue of unsent changes goes beside the recovery copy from now on; a queue a
    // station that did not end left there is offered for sending.
    void useRecoveryStore(RecoveryStore &store);
    bool sharing() const { return m_station != nullptr; }
    ShareStation *station() const { return m_station.get(); }

    // The commands, for the menu items (and tests).
    void shareTournament();
    void joinTournament(const QByteArray &leftQueue = {});
    void endSharing();
    // The program ends: what can still be sent within a moment is sent.
    void finish();

    // The table was replaced or its labels changed: the window shows it all again.
    std::function<void()> onSheetShown;

private:
    bool connectDialog(bool share, ShareAddress &address, QString &tournament);
    void started(std::unique_ptr<ShareStation> station);
    void showState();
    void askConflicts();
    void offerLeftQueue();

    MainWindow &m_window;
    Sheet &m_sheet;
    UserDialogs &m_dialogs;
    SheetTitle &m_title;
    QLabel *m_status = nullptr;
    std::unique_ptr<ShareStation> m_station;
    QString m_queueFile;
    ShareAddress m_lastAddress;
    QString m_lastTournament;
    bool m_asking = false;
};

} // namespace velquon
