#include "sheetfilefollower.h"

#include "files/sheetloader.h"
#include "grid/sortgrid.h"
#include "live/resultssnapshot.h"
#include "resultsserver.h"
#include "text/failure.h"

#include <QFileInfo>

namespace velquon {

SheetFileFollower::SheetFileFollower(const QString &fileName,
                                     int teamTopCount,
                                     bool hideNames,
                                     ResultsServer &server)
    : m_fileName(QFileInfo(fileName).absoluteFilePath())
    , m_teamTopCount(teamTopCount)
    , m_hideNames(hideNames)
    , m_server(server)
{
    m_settle.setSingleShot(true);
    m_settle.setInterval(50);
    connect(&m_settle, &QTimer::timeout, this, &SheetFileFollower::recheck);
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
    if (!m_watcher.files().contains(m_fileName) && QFileInfo::exists(m_fileName))
        m_watcher.addPath(m_fileName);
    const QString folder = QFileInfo(m_fileName).absolutePath();
    if (!m_watcher.directories().contains(folder))
        m_watcher.addPath(folder);
}

bool SheetFileFollower::recheck()
{
    watchAgain();
    QString problem;
    try {
        const QByteArray content = ReadSheetFile(m_fileName);
        if (!m_loaded || content != m_lastContent) {
            SortGrid table(TableCol::Count, 2, 0, 1);
            loadSheetTable(table, m_fileName);
            SnapshotSource source{table,
                                  table.rowCount() - 1,
                                  labelsFromHeaders(table),
                                  m_teamTopCount,
                                  QFileInfo(m_fileName).completeBaseName()};
            source.hideNames = m_hideNames;
            m_server.publish(buildResultsSnapshot(source, ++m_change));
            m_lastContent = content;
            m_loaded = true;
        }
    } catch (const Failure &failure) {
        problem = failure.message();
    }
    if (problem != m_lastProblem) {
        m_lastProblem = problem;
        if (onProblem)
            onProblem(problem);
    }
    return problem.isEmpty();
}

} // namespace velquon
