/*
 * Ties the share, join and end-sharing menu actions to at most one ShareStation, which m_station
 * owns. connectDialog asks for the server and tournament. A station then shares the sheet or joins
 * the tournament, and only after it succeeds does started adopt it and wire up its signals.
 * showState keeps the actions, the title and the status label in line with whether a station
 * exists. endSharing and finish give the station kFinishMs to send its pending changes. Changes
 * left in the queue file by an earlier run are offered once useRecoveryStore supplies the file's
 * path, and they are sent through joinTournament.
 */
#include "sharedentry.h"

#include "commandrunner.h"
#include "mainwindow.h"
#include "shareconnectdialog.h"
#include "sharestation.h"
#include "sheettitle.h"

#include "files/recovery.h"
#include "files/sheetcommands.h"
#include "platform/userdialogs.h"
#include "share/sharequestions.h"
#include "sheet/sheet.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QStatusBar>

namespace velquon {

namespace {

// How long the end of the program or of sharing waits for the last changes to be sent.
constexpr int kFinishMs = 3000;

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // At most 64 << 20 bytes (64 MiB) are read. A file that cannot be opened gives empty bytes,
    // which readLeftQueue then receives.
    return file.open(QIODevice::ReadOnly) ? file.read(64 << 20) : QByteArray();
}

} // namespace

SharedEntry::SharedEntry(MainWindow &window, Sheet &sheet, UserDialogs &dialogs, SheetTitle &title)
    : QObject(&window)
    , m_window(window)
    , m_sheet(sheet)
    , m_dialogs(dialogs)
    , m_title(title)
{
    setObjectName(QStringLiteral("sharedEntry"));
    // The status label stays hidden until sharing starts.
    m_status = new QLabel(&window);
    m_status->setObjectName(QStringLiteral("shareStatus"));
    m_status->hide();
    window.statusBar()->addPermanentWidget(m_status);
    // Each menu item runs through runCommand, so a failure inside it is reported through the
    // dialogs.
    const auto item = [&](const char *name, const std::function<void()> &command) {
        connect(window.action(name), &QAction::triggered, this, [this, command] {
            runCommand(m_dialogs, command);
        });
    };
    item("actionShareTournament", [this] { shareTournament(); });
    item("actionJoinTournament", [this] { joinTournament(); });
    item("actionEndSharing", [this] { endSharing(); });
    showState();
}

SharedEntry::~SharedEntry() = default;

void SharedEntry::useRecoveryStore(RecoveryStore &store)
{
    // The queue path comes from the recovery store, and any queue left there is offered at once.
    m_queueFile = store.shareQueuePath();
    offerLeftQueue();
}

bool SharedEntry::connectDialog(bool share, ShareAddress &address, QString &tournament)
{
    ShareConnectDialog dialog(
            share ? ShareConnectDialog::Mode::Share : ShareConnectDialog::Mode::Join, &m_window);
    dialog.preset(m_lastAddress, m_lastTournament);
    // Listing opens its own database connection at the address typed so far, and makes sure the
    // schema exists first. A ShareError from it shows in the dialog.
    dialog.listTournaments = [](const ShareAddress &at) {
        ShareDatabase db(at);
        db.ensureSchema();
        return db.tournaments();
    };
    if (dialog.exec() != QDialog::Accepted)
        return false;
    address = dialog.address();
    tournament = dialog.tournament();
    m_lastAddress = address;
    // The password is dropped before the address is kept, so preset never fills it in again.
    m_lastAddress.password.clear();
    m_lastTournament = tournament;
    return true;
}

void SharedEntry::shareTournament()
{
    if (sharing())
        return;
    ShareAddress address;
    QString tournament;
    if (!connectDialog(true, address, tournament))
        return;
    // If sharing fails, the station is destroyed on return and m_station is left unchanged.
    auto station = std::make_unique<ShareStation>(m_sheet, address, tournament, m_queueFile);
    try {
        // The wait cursor is restored on both the success path and the ShareError path.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        station->shareSheet();
        QApplication::restoreOverrideCursor();
    } catch (const ShareError &error) {
        QApplication::restoreOverrideCursor();
        showError(m_dialogs, error.message());
        return;
    }
    started(std::move(station));
}

void SharedEntry::joinTournament(const QByteArray &leftQueue)
{
    if (sharing())
        return;
    // A false answer from offerToSave cancels the join before any dialog opens.
    if (!offerToSave(m_sheet, m_dialogs))
        return;
    ShareAddress address;
    QString tournament;
    if (!connectDialog(false, address, tournament))
        return;
    auto station = std::make_unique<ShareStation>(m_sheet, address, tournament, m_queueFile);
    try {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        station->joinTournament(leftQueue);
        QApplication::restoreOverrideCursor();
    } catch (const ShareError &error) {
        QApplication::restoreOverrideCursor();
        showError(m_dialogs, error.message());
        return;
    }
    // After a successful join the sheet is no longer linked to the file or list path it had
    // before.
    m_sheet.sheetFileName.clear();
    m_sheet.listSavePath.clear();
    started(std::move(station));
}

void SharedEntry::started(std::unique_ptr<ShareStation> station)
{
    m_station = std::move(station);
    ShareStation *s = m_station.get();
    // Connections are made to the station only after it has shared or joined successfully.
    connect(s, &ShareStation::stateChanged, this, &SharedEntry::showState);
    connect(s, &ShareStation::currentArcherChanged, this, [this] { m_sheet.showArcherAgain(); });
    connect(s, &ShareStation::conflictsWaiting, this, &SharedEntry::askConflicts);
    // This shows a status message and then ends sharing; endSharing may still ask about unsent
    // changes.
    connect(s, &ShareStation::sheetReplaced, this, [this] {
        m_window.showStatus(QStringLiteral("別のシートにしたため、大会「%1」の共有を終了しました")
                                    .arg(m_station->tournament()));
        endSharing();
    });
    // Label changes from the session are passed on to whoever shows the sheet, and the sheet is
    // also shown once right away.
    s->session().onLabelsChanged = [this] {
        if (onSheetShown)
            onSheetShown();
    };
    if (onSheetShown)
        onSheetShown();
    showState();
}

void SharedEntry::endSharing()
{
    if (!m_station)
        return;
    // The question is asked only when settle did not finish within kFinishMs and changes are still
    // unsent. Any answer other than Yes keeps sharing going.
    if (!m_station->settle(kFinishMs) && m_station->session().unsent() > 0
        && confirm(m_dialogs,
                   QStringLiteral("まだ送信していない変更が %1 件あります。"
                                  "共有を終了しますか（変更は送信されません）")
                           .arg(m_station->session().unsent()))
                   != DialogButton::Yes)
        return;
    m_station.reset();
    showState();
}

void SharedEntry::finish()
{
    // Unsent changes stay in the queue file beside the recovery copy for the next start.
    if (m_station)
        m_station->settle(kFinishMs);
    // On the way out the station is dropped in every case, whether or not settle finished.
    m_station.reset();
}

void SharedEntry::showState()
{
    m_window.action("actionShareTournament")->setEnabled(!sharing());
    m_window.action("actionJoinTournament")->setEnabled(!sharing());
    m_window.action("actionEndSharing")->setEnabled(sharing());
    m_title.setShared(sharing() ? m_station->tournament() : QString());
    m_status->setText(sharing() ? QStringLiteral("共有: ") + m_station->stateText() : QString());
    m_status->setVisible(sharing());
    m_window.showStatus(m_window.statusBar()->currentMessage());
}

void SharedEntry::askConflicts()
{
    // A box is open: conflicts arriving meanwhile are asked in the same round.
    if (m_asking || !m_station)
        return;
    // Boxes run their own event loop, so conflictsWaiting can arrive again while one is open; the
    // flag makes that call return at once.
    m_asking = true;
    velquon::askConflicts(m_station->session(), m_sheet, m_dialogs);
    m_asking = false;
    // The station may have been reset while the boxes were open, so it is checked again before
    // poll.
    if (m_station)
        m_station->poll();
}

void SharedEntry::offerLeftQueue()
{
    // Without a queue path or a queue file, there is nothing to offer.
    if (m_queueFile.isEmpty() || !QFile::exists(m_queueFile))
        return;
    // A queue that cannot be read gives no optional value, and nothing is offered.
    const std::optional<LeftQueue> left = ShareStation::readLeftQueue(readFile(m_queueFile));
    if (!left)
        return;
    // The queue's server and tournament fill the next connect dialog, even if the offer below is
    // declined.
    m_lastAddress = left->address;
    m_lastTournament = left->tournament;
    // Yes runs joinTournament with the left changes. That join still offers to save first and
    // still shows the connect dialog.
    if (confirm(m_dialogs,
                QStringLiteral("共有大会「%1」に送信していない変更が %2 件残っています。"
                               "接続して送信しますか")
                        .arg(left->tournament)
                        .arg(left->count))
        == DialogButton::Yes)
        runCommand(m_dialogs, [&] { joinTournament(left->changes); });
}

} // namespace velquon
