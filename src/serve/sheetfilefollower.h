#pragma once

#include "results/tiebreak.h"

#include <QByteArray>
#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>

#include <functional>

namespace velquon {

class ResultsServer;

// How a sheet file is served: its teams' top count, whether names are left out, and the
// tie-break rule its archers are ranked by (the shoot-offs come from the sheet's sidecar).
struct ServedSheet
{
    QString fileName;
    int teamTopCount = 6;
    bool hideNames = false;
    TieBreakRule tieBreak = TieBreakRule::HitsTensXs;
};

// Serves a sheet file and follows it on disk: whenever its bytes or its sidecar's change (a
// save from any program, which may replace the file by a new one through a rename) the
// results are built anew and published as the next change. The watcher reports most saves
// at once and is set again on the new file after a rename; a check every second catches the
// rest. The files are only read.
class SheetFileFollower : public QObject
{
    Q_OBJECT
public:
    SheetFileFollower(const ServedSheet &sheet, ResultsServer &server);

    // Reads the files and publishes them if their bytes changed; a sheet that cannot be read
    // now keeps the last results on the screens and reports why. False when it could not be
    // read.
    bool recheck();

    quint64 change() const { return m_change; }
    // Why the last read failed; empty after one that worked.
    const QString &problem() const { return m_lastProblem; }

    // A read that failed ("ファイル %s は開けません", …), or empty after one that worked again.
    std::function<void(const QString &message)> onProblem;

private:
    void watchAgain();

    ServedSheet m_sheet;
    ResultsServer &m_server;
    QFileSystemWatcher m_watcher;
    QTimer m_settle;  // a save often comes in several writes: read once they are done
    QTimer m_recheck; // the fallback when no notification comes
    QByteArray m_lastContent;
    bool m_loaded = false;
    QString m_lastProblem;
    quint64 m_change = 0;
};

} // namespace velquon
