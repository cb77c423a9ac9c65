/*
 * Follows one sheet file so the server always holds its latest results. A watch on the file and on
 * its folder starts a short single-shot timer, and a one-second timer runs recheck() as well.
 * recheck() reads the sheet and its sidecar, and only when those bytes differ from the last ones
 * loaded does it rebuild the table and publish a snapshot with a new change number. A failure
 * keeps the last published results, and each change of problem text goes once to onProblem.
 */
#include "sheetfilefollower.h"

#include "files/sheetloader.h"
#include "files/sheetsidecar.h"
#include "grid/sortgrid.h"
#include "live/resultssnapshot.h"
#include "resultsserver.h"
#include "text/failure.h"

#include <QFile>
#include <QFileInfo>

namespace velquon {

namespace {

// The sidecar's bytes, bounded as the program reads them; empty when there is none.
QByteArray sidecarBytes(const QString &sheetFile)
{
    QFile file(sidecarPath(sheetFile));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // At most MaxSidecarBytes + 1 bytes are read, so a larger sidecar comes back longer than the
    // bound instead of whole.
    return file.read(MaxSidecarBytes + 1);
}

} // namespace

SheetFileFollower::SheetFileFollower(const ServedSheet &sheet, ResultsServer &server)
    : m_sheet(sheet)
    , m_server(server)
{
    // An absolute path, so the comparisons with the watcher's own path lists in watchAgain()
    // match.
    m_sheet.fileName = QFileInfo(sheet.fileName).absoluteFilePath();
    m_settle.setSingleShot(true);
    // Each change signal restarts this timer, so a save that fires several signals is read once,
    // 50 ms after the last.
    m_settle.setInterval(50);
    connect(&m_settle, &QTimer::timeout, this, &SheetFileFollower::recheck);
    // The poll catches changes the watcher misses.
    m_recheck.setInterval(1000);
    connect(&m_recheck, &QTimer::timeout, this, &SheetFileFollower::recheck);
    const auto changed = [this] { m_settle.start(); };
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, changed);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, changed);
    watchAgain();
    m_recheck.start();
}

void SheetFileFollower::watchAgain()
{
    // A file replaced by a rename is a new file: the old watch went with the old one.
    if (!m_watcher.files().contains(m_sheet.fileName) && QFileInfo::exists(m_sheet.fileName))
        m_watcher.addPath(m_sheet.fileName);
    const QString folder = QFileInfo(m_sheet.fileName).absolutePath();
    if (!m_watcher.directories().contains(folder))
        m_watcher.addPath(folder);
}

bool SheetFileFollower::recheck()
{
    watchAgain();
    QString problem;
    try {
        const QByteArray sidecar = sidecarBytes(m_sheet.fileName);
        // Joining both files means a change to either one reloads the sheet.
        const QByteArray content = readSheetFile(m_sheet.fileName) + '\0' + sidecar;
        if (!m_loaded || content != m_lastContent) {
            SortGrid table(TableCol::Count, 2, 0, 1);
            loadSheetTable(table, m_sheet.fileName);
            SnapshotSource source{table,
                                  table.rowCount() - 1,
                                  labelsFromHeaders(table),
                                  m_sheet.teamTopCount,
                                  QFileInfo(m_sheet.fileName).completeBaseName(),
                                  m_sheet.hideNames};
            source.tieBreak = m_sheet.tieBreak;
            // A broken sidecar ranks without shoot-offs, as the program does.
            if (const std::optional<SheetSidecar> parsed = parseSidecar(sidecar))
                source.shootOffs = parsed->shootOffs;
            m_server.publish(buildResultsSnapshot(source, ++m_change));
            m_lastContent = content;
            m_loaded = true;
        }
    } catch (const Failure &failure) {
        problem = failure.message();
    }
    // Reported only when it changes, so a lasting failure is not repeated each second; an empty
    // text tells that reading works again.
    if (problem != m_lastProblem) {
        m_lastProblem = problem;
        if (onProblem)
            onProblem(problem);
    }
    return problem.isEmpty();
}

} // namespace velquon
