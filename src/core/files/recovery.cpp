#include "recovery.h"

#include "files/sheetcommands.h"
#include "files/sheetloader.h"
#include "io/atomicwrite.h"
#include "platform/locations.h"
#include "platform/userdialogs.h"
#include "sheet/sheet.h"
#include "text/failure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>

#include <algorithm>

namespace velquon {

namespace {

constexpr char kSeparator = ',';
// A record is a few hundred bytes; anything much larger is not one of ours.
constexpr qint64 kMaxRecordSize = 64 * 1024;

const QString kCopyName = QStringLiteral("sheet.csv");
const QString kRecordName = QStringLiteral("sheet.json");
const QString kLockName = QStringLiteral("lock");
const QString kOldFolder = QStringLiteral("old");

QString restoreQuestion()
{
    return QStringLiteral("前回終了時に保存されていない点数シートがあります。復元しますか");
}

QString writeFailure(const QString &reason)
{
    return QStringLiteral("復元用コピーを書き込めません（%1）。書き込めるまで繰り返します")
            .arg(reason);
}

// The file that holds the sheet saved under this name: the name itself where it is a
// file (an opened sheet), otherwise the file Save wrote for it.
QString sheetFilePath(const QString &sheetFileName)
{
    if (sheetFileName.isEmpty())
        return {};
    if (QFileInfo(sheetFileName).isFile())
        return sheetFileName;
    return saveTarget(sheetFileName);
}

// The file's bytes when it is a regular file of exactly `size` bytes: comparing a sheet
// with a file of another size needs no read, and a pipe or device is never opened.
std::optional<QByteArray> regularFileOfSize(const QString &path, qsizetype size)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile() || info.size() != size)
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.read(size + 1);
}

// A table that equals its sheet's file needs no copy.
bool equalsSheetFile(const RecoveryJob &job)
{
    const std::optional<QByteArray> file
            = regularFileOfSize(sheetFilePath(job.sheetFileName), job.content.size());
    return file && *file == job.content;
}

void removeFile(const QString &path)
{
    if (QFileInfo::exists(path) && !QFile::remove(path))
        throw Failure(QStringLiteral("ファイル %1 を削除できません").arg(path));
}

} // namespace

QString recoveryFolder(const ProgramLocations &locations)
{
    if (locations.appDataDir.isEmpty())
        return {};
    return QDir(locations.appDataDir).filePath(QStringLiteral("recovery"));
}

RecoveryStore::RecoveryStore(const QString &folder, Clock clock)
    : m_folder(folder)
    , m_clock(std::move(clock))
{}

RecoveryStore::~RecoveryStore() = default;

QString RecoveryStore::copyPath() const
{
    return QDir(m_folder).filePath(kCopyName);
}

QString RecoveryStore::recordPath() const
{
    return QDir(m_folder).filePath(kRecordName);
}

QString RecoveryStore::oldFolder() const
{
    return QDir(m_folder).filePath(kOldFolder);
}

bool RecoveryStore::claim()
{
    if (m_lock)
        return true;
    // A folder that cannot be made is no other program's: the writes will say what fails.
    if (!QDir().mkpath(m_folder))
        return true;
    auto lock = std::make_unique<QLockFile>(QDir(m_folder).filePath(kLockName));
    // A lock is stale only when its program is gone, never by age: a tournament runs all day.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0)) {
        m_lock = std::move(lock);
        return true;
    }
    return lock->error() != QLockFile::LockFailedError;
}

bool RecoveryStore::hasCopy() const
{
    return QFileInfo(copyPath()).isFile();
}

QByteArray RecoveryStore::readCopy() const
{
    return readSheetFile(copyPath());
}

RecoveryRecord RecoveryStore::record() const
{
    RecoveryRecord record;
    record.writtenAt = QFileInfo(copyPath()).lastModified().toUTC();
    QFile file(recordPath());
    if (QFileInfo(file).isFile() && file.size() <= kMaxRecordSize
        && file.open(QIODevice::ReadOnly)) {
        const QJsonObject json = QJsonDocument::fromJson(file.readAll()).object();
        record.sheetFileName = json.value(QStringLiteral("sheetFileName")).toString();
        const QDateTime writtenAt = QDateTime::fromString(
                json.value(QStringLiteral("writtenAt")).toString(), Qt::ISODateWithMs);
        if (writtenAt.isValid())
            record.writtenAt = writtenAt;
    }
    return record;
}

void RecoveryStore::write(const QByteArray &content, const QString &sheetFileName)
{
    if (!QDir().mkpath(m_folder))
        throw Failure(QStringLiteral("ファイル %1 を作成できません").arg(copyPath()));
    QJsonObject json;
    json.insert(QStringLiteral("sheetFileName"), sheetFileName);
    json.insert(QStringLiteral("writtenAt"), m_clock().toUTC().toString(Qt::ISODateWithMs));
    writeFileAtomically(copyPath(), content);
    writeFileAtomically(recordPath(), QJsonDocument(json).toJson());
}

void RecoveryStore::remove()
{
    // The copy first: a record without its copy is never offered.
    removeFile(copyPath());
    removeFile(recordPath());
}

QString RecoveryStore::moveAside()
{
    const QDir old(oldFolder());
    if (!old.mkpath(QStringLiteral(".")))
        throw Failure(QStringLiteral("ファイル %1 を作成できません").arg(oldFolder()));
    // Named after the time, with a counter for copies moved aside in the same millisecond,
    // so that the names sort in the order the copies were moved.
    const QString stamp = m_clock().toUTC().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    QString base;
    for (int n = 0; base.isEmpty() || QFileInfo::exists(old.filePath(base + ".csv")); ++n)
        base = stamp + QStringLiteral("-%1").arg(n, 3, 10, QLatin1Char('0'));
    const QString movedCopy = old.filePath(base + QStringLiteral(".csv"));
    if (!QFile::rename(copyPath(), movedCopy))
        throw Failure(QStringLiteral("ファイル %1 を作成できません").arg(movedCopy));
    if (QFileInfo::exists(recordPath()))
        QFile::rename(recordPath(), old.filePath(base + QStringLiteral(".json")));

    const QStringList copies = oldCopies();
    for (qsizetype i = 0; i + KeptOldCopies < copies.size(); ++i) {
        QFile::remove(copies[i]);
        QFile::remove(copies[i].chopped(4) + QStringLiteral(".json"));
    }
    return movedCopy;
}

QStringList RecoveryStore::oldCopies() const
{
    // The names start with the time, so their byte order is the order they were moved aside.
    const QDir old(oldFolder(), QStringLiteral("*.csv"), QDir::Unsorted, QDir::Files);
    QStringList names = old.entryList();
    std::sort(names.begin(), names.end());
    QStringList paths;
    for (const QString &name : names)
        paths.append(old.filePath(name));
    return paths;
}

RecoveryKeeper::RecoveryKeeper(Sheet &sheet, RecoveryStore &store)
    : m_sheet(sheet)
    , m_store(store)
{}

void RecoveryKeeper::sheetChanged()
{
    if (m_pending)
        return;
    m_pending = true;
    const QDateTime now = m_store.now();
    const QDateTime earliest = m_lastWriteAt.isValid() ? m_lastWriteAt.addMSecs(IntervalMs) : now;
    m_dueAt = std::max(now, earliest);
}

qint64 RecoveryKeeper::msUntilDue() const
{
    if (!m_pending)
        return -1;
    return std::max<qint64>(0, m_store.now().msecsTo(m_dueAt));
}

std::optional<QString> RecoveryKeeper::writeDue()
{
    const std::optional<RecoveryJob> job = takeDue();
    if (!job)
        return std::nullopt;
    return finish(*job, runRecoveryJob(m_store, *job));
}

std::optional<RecoveryJob> RecoveryKeeper::takeDue()
{
    if (!m_pending || m_store.now() < m_dueAt)
        return std::nullopt;
    m_pending = false;
    m_lastWriteAt = m_store.now();
    RecoveryJob job;
    job.content = m_sheet.scoreTable.fileContent(kSeparator);
    job.sheetFileName = m_sheet.sheetFileName;
    if (m_hasUntouched && job.content == m_untouched)
        job.kind = RecoveryJob::Kind::Remove;
    // A command that changed nothing (a ranking of a sorted table) writes nothing.
    job.sameAsWritten = job.content == m_written && job.sheetFileName == m_writtenName;
    return job;
}

std::optional<QString> RecoveryKeeper::finish(const RecoveryJob &job,
                                              const RecoveryOutcome &outcome)
{
    if (outcome.failure) {
        // Retried a second after the attempt, unless a change made it due already.
        const QDateTime retryAt = m_lastWriteAt.addMSecs(IntervalMs);
        m_dueAt = m_pending ? std::max(m_dueAt, retryAt) : retryAt;
        m_pending = true;
        if (m_failing)
            return std::nullopt;
        m_failing = true;
        return writeFailure(*outcome.failure);
    }
    if (outcome.done == RecoveryOutcome::Done::Removed) {
        m_written.clear();
        m_writtenName.clear();
    } else if (outcome.done == RecoveryOutcome::Done::Written) {
        m_written = job.content;
        m_writtenName = job.sheetFileName;
    }
    if (!m_failing)
        return std::nullopt;
    m_failing = false;
    return QString();
}

RecoveryOutcome runRecoveryJob(RecoveryStore &store, const RecoveryJob &job)
{
    RecoveryOutcome outcome;
    try {
        if (job.kind == RecoveryJob::Kind::Remove || equalsSheetFile(job)) {
            store.remove();
            outcome.done = RecoveryOutcome::Done::Removed;
        } else if (!job.sameAsWritten || !store.hasCopy()) {
            store.write(job.content, job.sheetFileName);
            outcome.done = RecoveryOutcome::Done::Written;
        }
    } catch (const Failure &error) {
        outcome.failure = error.message();
    }
    return outcome;
}

void RecoveryKeeper::markUntouched()
{
    m_untouched = m_sheet.scoreTable.fileContent(kSeparator);
    m_hasUntouched = true;
    sheetChanged();
}

void RecoveryKeeper::cleanEnd()
{
    m_pending = false;
    m_written.clear();
    m_store.remove();
}

bool offerRecovery(Sheet &sheet, UserDialogs &dialogs, RecoveryStore &store)
{
    if (!store.hasCopy())
        return false;
    const RecoveryRecord record = store.record();
    const QString filePath = sheetFilePath(record.sheetFileName);
    const QFileInfo file(filePath);
    bool newer = true;
    if (!filePath.isEmpty() && file.isFile()) {
        newer = file.lastModified() <= record.writtenAt;
        try {
            const QByteArray copy = store.readCopy();
            const std::optional<QByteArray> saved = regularFileOfSize(filePath, copy.size());
            newer = newer && !(saved && *saved == copy);
        } catch (const Failure &) {
            // Offered all the same: the load reports why it cannot be read.
        }
    }
    if (!newer || confirm(dialogs, restoreQuestion()) != DialogButton::Yes) {
        store.moveAside();
        return false;
    }

    const int rowBefore = sheet.scoreTable.row();
    try {
        loadSheetTable(sheet.scoreTable, store.copyPath());
    } catch (const Failure &) {
        store.moveAside();
        throw;
    }
    sheet.sheetFileName = record.sheetFileName;
    sheet.listSavePath = record.sheetFileName;
    showLoadedSheet(sheet, rowBefore);
    if (!record.sheetFileName.isEmpty())
        sheet.caption = QStringLiteral("Velquon - ") + QFileInfo(record.sheetFileName).fileName();
    return true;
}

} // namespace velquon
