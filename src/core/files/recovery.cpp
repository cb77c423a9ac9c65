#include "recovery.h"

#include "files/sheetcommands.h"
#include "files/sheetloader.h"
#include "files/sheetsidecar.h"
#include "io/atomicwrite.h"
#include "io/filelock.h"
#include "platform/locations.h"
#include "platform/userdialogs.h"
#include "sheet/sheet.h"
#include "text/failure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <sys/stat.h>

#include <cstdlib>

#include <algorithm>

namespace velquon {

namespace {

constexpr char kSeparator = ',';
// A record is a few hundred bytes; anything much larger is not one of ours.
constexpr qint64 kMaxRecordSize = MaxSidecarBytes + 64 * 1024; // a name, a time, shoot-offs

const QString kCopyName = QStringLiteral("sheet.csv");
const QString kRecordName = QStringLiteral("sheet.json");
const QString kLockName = QStringLiteral("lock");
const QString kOldFolder = QStringLiteral("old");
const QString kSlotPrefix = QStringLiteral("slot-");
// Recovery files are the owner's alone and never written through a link.
const WriteOptions kOwnFile{.followLinks = false, .permissions = 0600};

QString restoreQuestion(const QString &sheetFileName)
{
    if (sheetFileName.isEmpty())
        return QStringLiteral("前回終了時に保存されていない点数シートがあります。復元しますか");
    return QStringLiteral("前回終了時に保存されていない点数シート（%1）があります。復元しますか")
            .arg(sheetFileName);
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

// A table that equals its sheet's file, with the shoot-offs its sidecar holds, needs no copy.
bool equalsSheetFile(const RecoveryJob &job)
{
    const QString path = sheetFilePath(job.sheetFileName);
    const std::optional<QByteArray> file = regularFileOfSize(path, job.content.size());
    return file && *file == job.content && savedShootOffs(path) == job.shootOffs;
}

void removeFile(const QString &path)
{
    if (QFileInfo::exists(path) && !QFile::remove(path))
        throw Failure(QStringLiteral("ファイル %1 を削除できません").arg(path));
}

// Makes the folder (and those it is in) with owner-only rights; a folder already there is
// made the owner's alone. Anything else in its place (a file, a link) is refused.
bool makeOwnerFolder(const QString &path)
{
    const QFileInfo info(path);
    // A link in its place goes (never what it points to): nothing is written through it.
    if (info.isSymLink() && !QFile::remove(path))
        return false;
    if (!QFileInfo::exists(path)) {
        const QString parent = info.absolutePath();
        if (!QDir().mkpath(parent))
            return false;
        return ::mkdir(QFile::encodeName(path).constData(), 0700) == 0 || QFileInfo(path).isDir();
    }
    return info.isDir() && ::chmod(QFile::encodeName(path).constData(), 0700) == 0;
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

RecoveryStore::~RecoveryStore()
{
    // A slot without a copy has nothing to leave behind.
    if (m_lock && !hasCopy()) {
        QFile::remove(recordPath({}));
        QFile::remove(QDir(m_slot).filePath(kLockName));
        m_lock.reset();
        QDir().rmdir(m_slot);
    }
}

QString RecoveryStore::slotFolder(const QString &slot) const
{
    return slot.isEmpty() ? m_slot : slot;
}

QString RecoveryStore::copyPath(const QString &slot) const
{
    return QDir(slotFolder(slot)).filePath(kCopyName);
}

QString RecoveryStore::shareQueuePath(const QString &slot) const
{
    return QDir(slotFolder(slot)).filePath(QStringLiteral("share.json"));
}

QString RecoveryStore::recordPath(const QString &slot) const
{
    return QDir(slotFolder(slot)).filePath(kRecordName);
}

QString RecoveryStore::oldFolder() const
{
    return QDir(m_folder).filePath(kOldFolder);
}

QString RecoveryStore::claim()
{
    if (!m_lock && !makeSlot())
        return {};
    return takeOverOrphans();
}

bool RecoveryStore::makeSlot()
{
    if (!makeOwnerFolder(m_folder))
        return false;
    // Made under another name and locked before it is named a slot, so no other program
    // starting at the same moment takes it for one left behind.
    QByteArray made = QFile::encodeName(QDir(m_folder).filePath(QStringLiteral(".new-XXXXXX")));
    if (!::mkdtemp(made.data()))
        return false;
    FileLock::Outcome outcome;
    m_lock = FileLock::take(QDir(QFile::decodeName(made)).filePath(kLockName), outcome);
    const QString slot = QDir(m_folder).filePath(kSlotPrefix + QFile::decodeName(made.right(6)));
    if (!m_lock || QFileInfo(slot).exists() || QFileInfo(slot).isSymLink()
        || ::rename(made.constData(), QFile::encodeName(slot).constData()) != 0) {
        m_lock.reset();
        QDir(QFile::decodeName(made)).removeRecursively();
        return false;
    }
    m_slot = slot;
    return true;
}

QString RecoveryStore::takeOverOrphans()
{
    // The folder itself is the slot of programs from before there were slots.
    QStringList candidates{m_folder};
    const QDir root(m_folder, kSlotPrefix + "*", QDir::Name, QDir::Dirs | QDir::NoSymLinks);
    for (const QString &name : root.entryList())
        candidates.append(root.filePath(name));
    QStringList hosts;
    for (const QString &candidate : candidates) {
        const bool held = std::any_of(m_orphans.begin(), m_orphans.end(), [&](const auto &o) {
            return o.first == candidate;
        });
        if (held || candidate == m_slot || QFileInfo(candidate).isSymLink())
            continue;
        FileLock::Outcome outcome;
        std::unique_ptr<FileLock> lock
                = FileLock::take(QDir(candidate).filePath(kLockName), outcome);
        if (!lock)
            continue;
        if (!lock->previousHost().isEmpty() && !hosts.contains(lock->previousHost()))
            hosts.append(lock->previousHost());
        m_orphans.emplace_back(candidate, std::move(lock));
        // A slot left with nothing to offer just goes.
        if (!hasCopy(candidate))
            removeSlot(candidate);
    }
    std::sort(m_orphans.begin(), m_orphans.end(), [this](const auto &a, const auto &b) {
        return record(a.first).writtenAt > record(b.first).writtenAt;
    });
    if (hosts.isEmpty())
        return {};
    return QStringLiteral("別のコンピュータ（%1）のVelquonが残した復元用のロックを引き継ぎました")
            .arg(hosts.join(QStringLiteral("、")));
}

QStringList RecoveryStore::orphanedSlots() const
{
    QStringList found;
    for (const auto &orphan : m_orphans)
        found.append(orphan.first);
    return found;
}

void RecoveryStore::releaseOrphans()
{
    m_orphans.clear();
}

void RecoveryStore::adopt(const QString &slot)
{
    // Record first, copy last: the copy is what makes a slot count.
    ::rename(QFile::encodeName(shareQueuePath(slot)).constData(),
             QFile::encodeName(shareQueuePath({})).constData());
    ::rename(QFile::encodeName(recordPath(slot)).constData(),
             QFile::encodeName(recordPath({})).constData());
    if (::rename(QFile::encodeName(copyPath(slot)).constData(),
                 QFile::encodeName(copyPath({})).constData())
        == 0)
        removeSlot(slot);
}

void RecoveryStore::removeSlot(const QString &slot)
{
    const auto orphan = std::find_if(
            m_orphans.begin(), m_orphans.end(), [&](const auto &o) { return o.first == slot; });
    if (orphan == m_orphans.end())
        return;
    QFile::remove(recordPath(slot));
    orphan->second->removeFile();
    // The folder of the slots itself stays; a slot's own folder goes once it is empty.
    if (slot != m_folder)
        QDir().rmdir(slot);
    m_orphans.erase(orphan);
}

bool RecoveryStore::hasCopy(const QString &slot) const
{
    const QFileInfo copy(copyPath(slot));
    return !slotFolder(slot).isEmpty() && copy.isFile() && !copy.isSymLink();
}

QByteArray RecoveryStore::readCopy(const QString &slot) const
{
    return readSheetFile(copyPath(slot));
}

RecoveryRecord RecoveryStore::record(const QString &slot) const
{
    RecoveryRecord record;
    record.writtenAt = QFileInfo(copyPath(slot)).lastModified().toUTC();
    QFile file(recordPath(slot));
    const QFileInfo info(file);
    if (info.isFile() && !info.isSymLink() && file.size() <= kMaxRecordSize
        && file.open(QIODevice::ReadOnly)) {
        const QJsonObject json = QJsonDocument::fromJson(file.readAll()).object();
        record.sheetFileName = json.value(QStringLiteral("sheetFileName")).toString();
        const QDateTime writtenAt = QDateTime::fromString(
                json.value(QStringLiteral("writtenAt")).toString(), Qt::ISODateWithMs);
        if (writtenAt.isValid())
            record.writtenAt = writtenAt;
        // Kept in the sidecar's own form; a record whose shoot-offs cannot be read brings
        // back the table without them.
        const QJsonValue shootOffs = json.value(QStringLiteral("shootOffs"));
        if (shootOffs.isObject()) {
            const std::optional<SheetSidecar> sidecar
                    = parseSidecar(QJsonDocument(shootOffs.toObject()).toJson());
            if (sidecar)
                record.shootOffs = sidecar->shootOffs;
        }
    }
    return record;
}

void RecoveryStore::write(const QByteArray &content,
                          const QString &sheetFileName,
                          const ShootOffs &shootOffs)
{
    // A folder that could not be made at the start may be there by now.
    if (m_slot.isEmpty() && !makeSlot())
        throw Failure(QStringLiteral("ファイル %1 を作成できません").arg(m_folder));
    QJsonObject json;
    json.insert(QStringLiteral("sheetFileName"), sheetFileName);
    json.insert(QStringLiteral("writtenAt"), m_clock().toUTC().toString(Qt::ISODateWithMs));
    if (!shootOffs.empty())
        json.insert(QStringLiteral("shootOffs"),
                    QJsonDocument::fromJson(sidecarContent(SheetSidecar{shootOffs})).object());
    writeFileAtomically(copyPath(), content, kOwnFile);
    writeFileAtomically(recordPath({}), QJsonDocument(json).toJson(), kOwnFile);
}

void RecoveryStore::remove()
{
    if (m_slot.isEmpty())
        return;
    // The copy first: a record without its copy is never offered.
    removeFile(copyPath());
    removeFile(recordPath({}));
}

QString RecoveryStore::moveAside(const QString &slot)
{
    const QString old = oldFolder();
    if (!makeOwnerFolder(old))
        throw Failure(QStringLiteral("ファイル %1 を作成できません").arg(old));
    const QDir oldDir(old);
    // Named after the time, with a counter for copies moved aside in the same millisecond.
    const QString stamp = m_clock().toUTC().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    QString base;
    for (int n = 0; base.isEmpty() || QFileInfo::exists(oldDir.filePath(base + ".csv"))
                    || QFileInfo(oldDir.filePath(base + ".csv")).isSymLink();
         ++n)
        base = stamp + QStringLiteral("-%1").arg(n, 3, 10, QLatin1Char('0'));
    const QString movedCopy = oldDir.filePath(base + QStringLiteral(".csv"));
    if (!QFile::rename(copyPath(slot), movedCopy))
        throw Failure(QStringLiteral("ファイル %1 を作成できません").arg(movedCopy));
    if (QFileInfo::exists(recordPath(slot)))
        QFile::rename(recordPath(slot), oldDir.filePath(base + QStringLiteral(".json")));
    if (!slot.isEmpty())
        removeSlot(slot);

    // The oldest go first; the copy just moved stays whatever its name, even when the clock
    // was set back.
    QStringList copies = oldCopies();
    copies.removeAll(movedCopy);
    for (qsizetype i = 0; i + KeptOldCopies <= copies.size(); ++i) {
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
    job.shootOffs = m_sheet.shootOffs;
    if (m_hasUntouched && job.content == m_untouched && job.shootOffs.empty())
        job.kind = RecoveryJob::Kind::Remove;
    // A command that changed nothing (a ranking of a sorted table) writes nothing.
    job.sameAsWritten = job.content == m_written && job.sheetFileName == m_writtenName
                        && job.shootOffs == m_writtenShootOffs;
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
        m_writtenShootOffs.clear();
    } else if (outcome.done == RecoveryOutcome::Done::Written) {
        m_written = job.content;
        m_writtenName = job.sheetFileName;
        m_writtenShootOffs = job.shootOffs;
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
            store.write(job.content, job.sheetFileName, job.shootOffs);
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
    m_writtenShootOffs.clear();
    m_store.remove();
}

namespace {

// Offers the copy of one orphaned slot; true when it was restored.
bool offerCopy(Sheet &sheet, UserDialogs &dialogs, RecoveryStore &store, const QString &slot)
{
    const RecoveryRecord record = store.record(slot);
    const QString filePath = sheetFilePath(record.sheetFileName);
    const QFileInfo file(filePath);
    bool newer = true;
    if (!filePath.isEmpty() && file.isFile()) {
        newer = file.lastModified() <= record.writtenAt;
        try {
            const QByteArray copy = store.readCopy(slot);
            const std::optional<QByteArray> saved = regularFileOfSize(filePath, copy.size());
            newer = newer
                    && !(saved && *saved == copy && savedShootOffs(filePath) == record.shootOffs);
        } catch (const Failure &) {
            // Offered all the same: the load reports why it cannot be read.
        }
    }
    if (!newer || confirm(dialogs, restoreQuestion(record.sheetFileName)) != DialogButton::Yes) {
        store.moveAside(slot);
        return false;
    }

    const int rowBefore = sheet.scoreTable.row();
    try {
        loadSheetTable(sheet.scoreTable, store.copyPath(slot));
    } catch (const Failure &) {
        store.moveAside(slot);
        throw;
    }
    store.adopt(slot);
    sheet.shootOffs = record.shootOffs;
    // The record's name is only what the copy says: the sheet is saved under it only
    // through the save dialog, never silently by a click in the file list.
    sheet.sheetFileName = record.sheetFileName;
    sheet.listSavePath.clear();
    sheet.suggestedSaveName = record.sheetFileName;
    showLoadedSheet(sheet, rowBefore);
    if (!record.sheetFileName.isEmpty())
        sheet.caption = QStringLiteral("Velquon - ") + QFileInfo(record.sheetFileName).fileName();
    return true;
}

} // namespace

bool offerRecovery(Sheet &sheet, UserDialogs &dialogs, RecoveryStore &store)
{
    bool restored = false;
    try {
        for (const QString &slot : store.orphanedSlots()) {
            restored = offerCopy(sheet, dialogs, store, slot);
            if (restored)
                break;
        }
    } catch (const Failure &) {
        store.releaseOrphans();
        throw;
    }
    // One sheet is restored at a time: the other copies are offered at the next start.
    store.releaseOrphans();
    return restored;
}

} // namespace velquon
