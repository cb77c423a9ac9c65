#include "files/recovery.h"
#include "files/sheetcommands.h"
#include "files/sheetloader.h"
#include "files/sheetsidecar.h"
#include "text/cp932.h"
#include "io/atomicwrite.h"
#include "test_files_fixture.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>

using namespace velquon;
using namespace velquon::test;

namespace {

// A shoot-off between two archers in Japanese, as the shoot-off dialog records it.
ShootOffs shootOff()
{
    // The names as the table holds them, in code page 932.
    return {ShootOff{{ShootOffArcher{"2", cp932(QStringLiteral("佐藤"))},
                      ShootOffArcher{"1", cp932(QStringLiteral("鈴木"))}}}};
}

const QDateTime kStart
        = QDateTime::fromString(QStringLiteral("2026-05-03T09:00:00.000Z"), Qt::ISODateWithMs);

// A sheet, its recovery folder and a clock the test moves by hand.
class Recovery : public FilesFixture
{
protected:
    QString folder() const { return dir.filePath(QStringLiteral("data/recovery")); }
    void advanceTo(qint64 ms) { now = kStart.addMSecs(ms); }
    qint64 elapsed() const { return kStart.msecsTo(now); }
    // The time the copy was written, in ms from the start; -1 without a copy.
    qint64 writtenAt() const
    {
        return store.hasCopy() ? kStart.msecsTo(store.record().writtenAt) : -1;
    }
    QByteArray tableBytes() const { return sheet.scoreTable.fileContent(','); }
    void typeName(const char *name)
    {
        sheet.nameField.setText(name);
        keeper.sheetChanged();
    }
    // Runs the keeper the way the window's timer does, up to the given time.
    void runUntil(qint64 ms)
    {
        while (elapsed() < ms) {
            if (keeper.msUntilDue() == 0)
                keeper.writeDue();
            advanceTo(elapsed() + 10);
        }
    }

    QDateTime now = kStart;
    RecoveryStore store{folder(), [this] { return now; }};
    RecoveryKeeper keeper{sheet, store};
    const QString claimNote = store.claim();
};

// The rights of a file or folder, without the type bits.
mode_t rightsOf(const QString &path)
{
    struct stat info;
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777
                                                                    : mode_t(-1);
}

// The slot folders in the recovery folder.
QStringList slotsIn(const QString &folder)
{
    return QDir(folder).entryList({"slot-*"}, QDir::Dirs | QDir::System, QDir::Name);
}

TEST_F(Recovery, CopyIsTheSheetFileWithItsRecord)
{
    sheet.sheetFileName = path("evening");
    typeName("Sato");
    EXPECT_EQ(keeper.msUntilDue(), 0) << "the first change is written at once";
    EXPECT_EQ(keeper.writeDue(), std::nullopt);

    ASSERT_TRUE(store.hasCopy());
    const QFileInfo copyFile(store.copyPath());
    EXPECT_EQ(copyFile.fileName(), "sheet.csv");
    EXPECT_TRUE(copyFile.dir().dirName().startsWith("slot-")) << "in this program's own slot";
    EXPECT_EQ(QFileInfo(copyFile.absolutePath()).absolutePath(), folder());
    // The owner's alone: the folders and every file.
    for (const QString &path : {folder(), copyFile.absolutePath()})
        EXPECT_EQ(rightsOf(path), 0700u) << path.toStdString();
    for (const QString &path : {store.copyPath(), copyFile.absolutePath() + "/sheet.json"})
        EXPECT_EQ(rightsOf(path), 0600u) << path.toStdString();
    EXPECT_EQ(read(store.copyPath()), tableBytes());
    sheet.scoreTable.saveToFile(path("saved.csv"), ',');
    EXPECT_EQ(read(store.copyPath()), read(path("saved.csv")))
            << "the copy is a sheet file, byte for byte";
    const RecoveryRecord record = store.record();
    EXPECT_EQ(record.sheetFileName, path("evening"));
    EXPECT_EQ(record.writtenAt, kStart);
    EXPECT_EQ(keeper.msUntilDue(), -1);

    advanceTo(5000);
    keeper.sheetChanged();
    keeper.writeDue();
    EXPECT_EQ(writtenAt(), 0) << "a command that changed nothing writes nothing";
    sheet.sheetFileName = path("renamed");
    keeper.sheetChanged();
    advanceTo(6000);
    keeper.writeDue();
    EXPECT_EQ(store.record().sheetFileName, path("renamed")) << "the record follows the name";
}

struct Timing
{
    const char *name;
    QList<qint64> changes; // ms after the start
    QList<qint64> writes;  // ms after the start, when the copy is written
};

class RecoveryTiming : public Recovery, public ::testing::WithParamInterface<Timing>
{
};

TEST_P(RecoveryTiming, AtMostOncePerSecondAndWithinASecondOfAChange)
{
    const Timing &timing = GetParam();
    QList<qint64> writes;
    qint64 last = -1;
    int n = 0;
    while (elapsed() <= 6000) {
        for (qint64 at : timing.changes)
            if (at == elapsed())
                typeName(QByteArray("name" + QByteArray::number(++n)).constData());
        if (keeper.msUntilDue() == 0)
            keeper.writeDue();
        if (writtenAt() != last) {
            last = writtenAt();
            writes.append(last);
            EXPECT_EQ(read(store.copyPath()), tableBytes()) << "at " << last;
        }
        advanceTo(elapsed() + 10);
    }
    EXPECT_EQ(writes, timing.writes);
    for (qint64 at : timing.changes) {
        const auto after
                = std::find_if(writes.begin(), writes.end(), [at](qint64 w) { return w >= at; });
        ASSERT_NE(after, writes.end()) << "change at " << at << " never written";
        EXPECT_LE(*after - at, RecoveryKeeper::IntervalMs) << "change at " << at;
    }
    for (qsizetype i = 1; i < writes.size(); ++i)
        EXPECT_GE(writes[i] - writes[i - 1], RecoveryKeeper::IntervalMs);
}

INSTANTIATE_TEST_SUITE_P(
        Changes,
        RecoveryTiming,
        ::testing::Values(Timing{"one", {0}, {0}},
                          Timing{"burstCoalesces", {0, 100, 200, 300, 990}, {0, 1000}},
                          Timing{"typingForThreeSeconds",
                                 {0, 250, 500, 750, 1000, 1250, 1500, 1750, 2000, 2250, 2500},
                                 {0, 1000, 2000, 3000}},
                          Timing{"pauseLongerThanASecond", {0, 2500, 2600}, {0, 2500, 3500}},
                          Timing{"justAfterAWrite", {500, 510}, {500, 1500}}),
        [](const auto &info) { return std::string(info.param.name); });

TEST_F(Recovery, UntouchedSheetOrTheSavedFileNeedsNoCopy)
{
    keeper.markUntouched();
    runUntil(100);
    EXPECT_FALSE(store.hasCopy()) << "a start with nothing typed leaves nothing to recover";

    typeName("Sato");
    runUntil(1200);
    ASSERT_TRUE(store.hasCopy());
    typeName("");
    runUntil(2400);
    EXPECT_FALSE(store.hasCopy()) << "typed and taken back: the untouched sheet again";

    typeName("Ito");
    runUntil(3600);
    ASSERT_TRUE(store.hasCopy());
    dialogs.file(path("evening"));
    ASSERT_TRUE(saveSheetAs(sheet, dialogs));
    keeper.sheetChanged();
    runUntil(4800);
    EXPECT_FALSE(store.hasCopy()) << "the sheet equals evening.csv, which Save wrote";
    EXPECT_FALSE(QFileInfo::exists(folder() + "/sheet.json"));

    typeName("Kato");
    runUntil(6000);
    ASSERT_TRUE(store.hasCopy());
    EXPECT_EQ(store.record().sheetFileName, path("evening"));
    keeper.cleanEnd();
    EXPECT_FALSE(store.hasCopy());
    EXPECT_EQ(keeper.msUntilDue(), -1);
}

// A shoot-off lives in the sheet's sidecar, not in its file: one decided since the last save
// keeps a copy, which brings it back, and a save of it makes the copy unnecessary again.
TEST_F(Recovery, ShootOffsSinceTheLastSaveKeepACopy)
{
    typeName("Ito");
    dialogs.file(path("evening"));
    ASSERT_TRUE(saveSheetAs(sheet, dialogs));
    keeper.sheetChanged();
    runUntil(1200);
    ASSERT_FALSE(store.hasCopy());

    sheet.shootOffs = shootOff();
    keeper.sheetChanged();
    runUntil(2400);
    ASSERT_TRUE(store.hasCopy()) << "the table equals its file, its shoot-offs do not";
    EXPECT_EQ(store.record().shootOffs, shootOff());

    dialogs.file(path("evening"));
    dialogs.answer(DialogButton::Yes); // replace evening.csv
    ASSERT_TRUE(saveSheet(sheet, dialogs));
    keeper.sheetChanged();
    runUntil(3600);
    EXPECT_FALSE(store.hasCopy()) << "saved with its sidecar";
}

// The window takes the bytes on its own thread and has them written on another: what is
// written is the table as it stood when the job was taken, and a change made while the job
// runs is written by the next one.
TEST_F(Recovery, AJobCarriesTheBytesOfItsTimeAndLaterChangesFollow)
{
    typeName("Sato");
    const std::optional<RecoveryJob> job = keeper.takeDue();
    ASSERT_TRUE(job.has_value());
    EXPECT_EQ(job->content, tableBytes());
    EXPECT_FALSE(keeper.takeDue().has_value()) << "one job at a time";

    typeName("Suzuki"); // typed while the job runs
    const QByteArray typedMeanwhile = tableBytes();
    const RecoveryOutcome outcome = runRecoveryJob(store, *job);
    EXPECT_EQ(outcome.done, RecoveryOutcome::Done::Written);
    EXPECT_EQ(read(store.copyPath()), job->content);
    EXPECT_EQ(keeper.finish(*job, outcome), std::nullopt);

    EXPECT_EQ(keeper.msUntilDue(), RecoveryKeeper::IntervalMs);
    advanceTo(RecoveryKeeper::IntervalMs);
    EXPECT_EQ(keeper.writeDue(), std::nullopt);
    EXPECT_EQ(read(store.copyPath()), typedMeanwhile);
}

TEST_F(Recovery, FailedWriteIsReportedOnceRetriedAndCleared)
{
    // A program that started while its data folder was a plain file: nothing can be created
    // under it, until the file goes.
    write(dir.filePath("blocked"), "in the way");
    RecoveryStore store(dir.filePath("blocked/recovery"), [this] { return now; });
    EXPECT_EQ(store.claim(), QString());
    RecoveryKeeper keeper(sheet, store);

    sheet.nameField.setText("Sato");
    keeper.sheetChanged();
    const std::optional<QString> shown = keeper.writeDue();
    ASSERT_TRUE(shown.has_value());
    EXPECT_TRUE(shown->startsWith(QStringLiteral("復元用コピーを書き込めません（")))
            << shown->toStdString();
    EXPECT_EQ(keeper.msUntilDue(), RecoveryKeeper::IntervalMs) << "retried a second later";

    advanceTo(1000);
    EXPECT_EQ(keeper.writeDue(), std::nullopt) << "shown once, not at every retry";

    QFile::remove(dir.filePath("blocked"));
    advanceTo(2000);
    EXPECT_EQ(keeper.writeDue(), QString()) << "writing works again: the status line clears";
    EXPECT_EQ(read(store.copyPath()), tableBytes());
    EXPECT_EQ(keeper.msUntilDue(), -1);
}

TEST_F(Recovery, MovedAsideCopiesKeepTheLastTwenty)
{
    QStringList moved;
    for (int i = 0; i < RecoveryStore::KeptOldCopies + 3; ++i) {
        store.write("copy " + QByteArray::number(i) + "\r\n", path("s") + QString::number(i));
        moved.append(store.moveAside());
        // Two in the same millisecond still get names of their own.
        if (i % 2)
            advanceTo(elapsed() + 1000);
    }
    EXPECT_FALSE(store.hasCopy());
    const QStringList old = store.oldCopies();
    ASSERT_EQ(old.size(), RecoveryStore::KeptOldCopies);
    EXPECT_EQ(old, moved.mid(3)) << "the oldest three went";
    EXPECT_EQ(read(old.first()), QByteArray("copy 3\r\n"));
    EXPECT_EQ(read(old.last()), QByteArray("copy 22\r\n"));
    const QString lastRecord = old.last().chopped(4) + ".json";
    EXPECT_TRUE(read(lastRecord).contains("s22")) << "the record moves with its copy";
    EXPECT_FALSE(QFileInfo::exists(moved.first().chopped(4) + ".json"));
    EXPECT_TRUE(sheetFileList(folder()).isEmpty()) << "the file list shows none of these";
    EXPECT_TRUE(sheetFileList(folder() + "/..").isEmpty());
}

// A clock set back: the old copies' names sort after the one just declined, which is kept
// all the same; the oldest of the others goes.
TEST_F(Recovery, TheCopyJustDeclinedIsKeptWhenTheClockWentBack)
{
    advanceTo(3600 * 1000);
    QStringList moved;
    for (int i = 0; i < RecoveryStore::KeptOldCopies; ++i) {
        store.write("later " + QByteArray::number(i) + "\r\n", QString());
        moved.append(store.moveAside());
        advanceTo(elapsed() + 1000);
    }
    advanceTo(0);
    store.write("declined\r\n", QString());
    const QString declined = store.moveAside();
    const QStringList old = store.oldCopies();
    ASSERT_EQ(old.size(), RecoveryStore::KeptOldCopies);
    EXPECT_TRUE(old.contains(declined));
    EXPECT_EQ(read(declined), "declined\r\n");
    EXPECT_FALSE(old.contains(moved.first())) << "the oldest of the others went";
}

// Each running program keeps its copy in a slot of its own; one that ended without its
// clean end leaves its slot, which the next program takes over, never a running one's.
TEST_F(Recovery, EachRunningProgramKeepsItsOwnCopy)
{
    store.write("first\r\n", QString());
    auto second = std::make_unique<RecoveryStore>(folder());
    EXPECT_EQ(second->claim(), QString());
    EXPECT_TRUE(second->orphanedSlots().isEmpty()) << "the first program runs";
    second->write("second\r\n", path("b.csv"));
    // A shared tournament's unsent changes, kept beside the copy.
    writeFileAtomically(second->shareQueuePath(), "queue");
    EXPECT_NE(second->copyPath(), store.copyPath());
    EXPECT_EQ(read(store.copyPath()), "first\r\n");
    const QString secondSlot = QFileInfo(second->copyPath()).absolutePath();
    second.reset(); // killed: its copy stays

    RecoveryStore third(folder());
    third.claim();
    EXPECT_EQ(third.orphanedSlots(), QStringList{secondSlot});
    EXPECT_EQ(read(third.copyPath(secondSlot)), "second\r\n");
    EXPECT_EQ(third.record(secondSlot).sheetFileName, path("b.csv"));
    third.releaseOrphans();
    {
        // The copy taken back brings the queue with it: sent after the next connect.
        RecoveryStore fourth(folder());
        fourth.claim();
        ASSERT_EQ(fourth.orphanedSlots(), QStringList{secondSlot});
        fourth.adopt(secondSlot);
        EXPECT_EQ(read(fourth.shareQueuePath()), "queue");
        EXPECT_EQ(read(fourth.copyPath()), "second\r\n");
        fourth.remove();
        EXPECT_EQ(read(fourth.shareQueuePath()), "queue") << "kept until it is sent";
        QFile::remove(fourth.shareQueuePath());
    }

    // A program ending without a copy leaves no slot behind.
    store.remove();
    const int before = int(slotsIn(folder()).size());
    {
        RecoveryStore brief(folder());
        brief.claim();
    }
    EXPECT_EQ(slotsIn(folder()).size(), before);
}

// A lock no running program holds is taken over, whatever it holds; the status line says so
// when it named another host. The folder itself is the slot of earlier programs.
TEST_F(Recovery, LocksNoRunningProgramHoldsAreTakenOver)
{
    struct Case
    {
        const char *slot;
        std::function<void(const QString &lock)> plant;
        QString note;
    };
    const QString otherHost = QStringLiteral(
            "別のコンピュータ（elsewhere）のVelquonが残した復元用のロックを引き継ぎました");
    const Case cases[] = {
            {"slot-empty", [](const QString &lock) { writeFile(lock, ""); }, {}},
            {"slot-garbage", [](const QString &lock) { writeFile(lock, "\x01\xff garbage"); }, {}},
            {"slot-other",
             [](const QString &lock) { writeFile(lock, "4242\nelsewhere\n"); },
             otherHost},
            {"slot-folder",
             [](const QString &lock) { ASSERT_TRUE(QDir().mkpath(lock + "/inner")); },
             {}},
            {"", [](const QString &lock) { writeFile(lock, "99999\n"); }, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.slot);
        const QString slot = c.slot[0] ? folder() + "/" + c.slot : folder();
        ASSERT_TRUE(QDir().mkpath(slot));
        writeFile(slot + "/sheet.csv", "left\r\n");
        c.plant(slot + "/lock");

        RecoveryStore next(folder());
        EXPECT_EQ(next.claim(), c.note);
        EXPECT_EQ(next.orphanedSlots(), QStringList{slot});
        EXPECT_TRUE(QFileInfo(slot + "/lock").isFile());
        next.moveAside(slot);
        EXPECT_FALSE(QFileInfo::exists(slot + "/sheet.csv"));
    }
    EXPECT_EQ(store.oldCopies().size(), std::size(cases));
}

// Links planted in the recovery folders are replaced, never written through: the user's
// files they point to stay as they were and nothing is created outside the folder.
TEST_F(Recovery, RecoveryWritesNeverFollowLinks)
{
    const QString victim = path("victim.csv");
    writeFile(victim, "the user's sheet\r\n");
    const QString outside = path("outside");
    ASSERT_TRUE(QDir().mkpath(outside));
    const QString slot = QFileInfo(store.copyPath()).absolutePath();
    ASSERT_TRUE(QFile::link(victim, store.copyPath()));
    ASSERT_TRUE(QFile::link(outside + "/record.json", slot + "/sheet.json"));
    ASSERT_TRUE(QFile::link(outside, folder() + "/old"));

    store.write("copy\r\n", QString());
    EXPECT_FALSE(QFileInfo(store.copyPath()).isSymLink());
    EXPECT_EQ(read(store.copyPath()), "copy\r\n");
    EXPECT_EQ(rightsOf(store.copyPath()), 0600u);
    EXPECT_EQ(read(victim), "the user's sheet\r\n");
    store.moveAside();
    EXPECT_FALSE(QFileInfo(folder() + "/old").isSymLink());
    EXPECT_EQ(rightsOf(folder() + "/old"), 0700u);
    EXPECT_EQ(store.oldCopies().size(), 1);
    EXPECT_TRUE(QDir(outside).isEmpty()) << "nothing written outside the folder";
}

// At start-up, with a copy of a sheet of 3 archers taken at kStart.
class RecoveryAtStart : public Recovery
{
protected:
    RecoveryAtStart()
    {
        copy = sheetFile(3);
        advanceTo(0);
    }
    // The copy a program that did not end left behind.
    void writeCopy(const QString &sheetFileName, const ShootOffs &shootOffs = {})
    {
        RecoveryStore killed(folder(), [this] { return now; });
        killed.claim();
        killed.write(copy, sheetFileName, shootOffs);
    }
    // The start-up offer, the copies left behind taken over as a starting program does.
    bool offer()
    {
        store.takeOverOrphans();
        return offerRecovery(sheet, dialogs, store);
    }
    void expectRestored(const QString &sheetFileName)
    {
        EXPECT_EQ(tableBytes(), copy) << "the exact bytes come back";
        EXPECT_EQ(sheet.sheetFileName, sheetFileName);
        EXPECT_EQ(sheet.archerCountField.value(), 3);
        EXPECT_TRUE(store.hasCopy()) << "kept until the sheet is saved";
        EXPECT_TRUE(store.oldCopies().isEmpty());
        EXPECT_EQ(slotsIn(folder()).size(), 1) << "the copy moved into this program's slot";
        EXPECT_TRUE(sheet.listSavePath.isEmpty()) << "a click in the file list asks first";
    }
    void expectQuestion(const QString &sheetFileName = {})
    {
        ASSERT_EQ(dialogs.asked().size(), 1);
        EXPECT_EQ(dialogs.asked()[0].caption, QStringLiteral("確認"));
        EXPECT_EQ(
                dialogs.asked()[0].text,
                sheetFileName.isEmpty()
                        ? QStringLiteral(
                                "前回終了時に保存されていない点数シートがあります。復元しますか")
                        : QStringLiteral("前回終了時に保存されていない点数シート（%1）があります。"
                                         "復元しますか")
                                  .arg(sheetFileName));
        EXPECT_EQ(dialogs.asked()[0].buttons, (QStringList{"はい(&Y)", "いいえ(&N)"}));
    }
    void expectMovedAsideUntouched()
    {
        EXPECT_FALSE(store.hasCopy());
        ASSERT_EQ(store.oldCopies().size(), 1);
        EXPECT_EQ(read(store.oldCopies()[0]), copy) << "never deleted";
        EXPECT_EQ(sheet.scoreTable.rowCount(), 20) << "the start-up sheet stays";
        EXPECT_TRUE(sheet.sheetFileName.isEmpty());
    }
    // The sheet's file on disk, modified the given seconds after the copy was written.
    void sheetFileAt(const QString &fileName, const QByteArray &content, int secondsAfterCopy)
    {
        write(fileName, content);
        QFile file(fileName);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(kStart.addSecs(secondsAfterCopy),
                                     QFileDevice::FileModificationTime));
    }

    QByteArray copy;
};

TEST_F(RecoveryAtStart, NoCopyNoQuestion)
{
    EXPECT_FALSE(offer());
    EXPECT_TRUE(dialogs.asked().isEmpty());
}

TEST_F(RecoveryAtStart, YesBringsBackTheSheetUnderItsOwnName)
{
    sheetFileAt(path("evening.csv"), sheetFile(2), -60);
    writeCopy(path("evening"));
    dialogs.answer(DialogButton::Yes);
    EXPECT_TRUE(offer());
    settle();
    expectQuestion(path("evening"));
    expectRestored(path("evening"));
    EXPECT_EQ(sheet.caption, QStringLiteral("Velquon - evening"));
    EXPECT_EQ(sheet.nameField.text(), QByteArray("name1"));
}

TEST_F(RecoveryAtStart, TheShootOffsComeBackWithTheTable)
{
    // The file holds the same table: only the shoot-off is not saved, and is offered.
    sheetFileAt(path("evening.csv"), copy, -60);
    writeCopy(path("evening.csv"), shootOff());
    dialogs.answer(DialogButton::Yes);
    EXPECT_TRUE(offer());
    settle();
    expectRestored(path("evening.csv"));
    EXPECT_EQ(sheet.shootOffs, shootOff());
}

TEST_F(RecoveryAtStart, YesForASheetNeverSaved)
{
    writeCopy(QString());
    dialogs.answer(DialogButton::Yes);
    EXPECT_TRUE(offer());
    settle();
    expectRestored(QString());
    EXPECT_EQ(sheet.caption, QStringLiteral("Velquon"));
}

TEST_F(RecoveryAtStart, NoMovesTheCopyAside)
{
    writeCopy(path("gone.csv"));
    dialogs.answer(DialogButton::No);
    EXPECT_FALSE(offer());
    expectQuestion(path("gone.csv"));
    expectMovedAsideUntouched();
}

TEST_F(RecoveryAtStart, CopyItsFileAlreadyHoldsOrOlderThanItIsMovedAsideUnasked)
{
    sheetFileAt(path("same.csv"), copy, -60);
    writeCopy(path("same.csv"));
    EXPECT_FALSE(offer());
    EXPECT_TRUE(dialogs.asked().isEmpty());
    expectMovedAsideUntouched();

    sheetFileAt(path("later.csv"), sheetFile(5), 60);
    writeCopy(path("later.csv"));
    EXPECT_FALSE(offer());
    EXPECT_TRUE(dialogs.asked().isEmpty()) << "saved after the copy was taken";
    EXPECT_EQ(store.oldCopies().size(), 2);
}

// The record names a file the sheet never came from: after はい nothing is written over it
// unasked. A click in the file list asks first, and the save dialog shows the name.
TEST_F(RecoveryAtStart, TheRecordsFileIsSavedOnlyThroughTheSaveDialog)
{
    const QString victim = path("victim.txt");
    sheetFileAt(victim, "not a sheet\r\n", -60);
    write(path("other.csv"), sheetFile(1));
    writeCopy(victim);
    dialogs.answer(DialogButton::Yes);
    ASSERT_TRUE(offer());
    settle();
    expectQuestion(victim);

    dialogs.answer(DialogButton::Cancel);
    switchToListedSheet(sheet, dialogs, path("other.csv"));
    EXPECT_EQ(read(victim), "not a sheet\r\n");
    ASSERT_EQ(dialogs.asked().size(), 2);
    EXPECT_EQ(dialogs.asked()[1].text, QStringLiteral("現在編集中のシートを保存しますか"));

    dialogs.file(path("chosen.csv"));
    saveSheet(sheet, dialogs);
    ASSERT_EQ(dialogs.asked().size(), 3);
    EXPECT_EQ(dialogs.asked()[2].kind, DialogRequest::Kind::SaveFile);
    EXPECT_EQ(dialogs.asked()[2].fileName, victim) << "the name is filled in, not used";
    EXPECT_EQ(read(path("chosen.csv")), copy);
    EXPECT_EQ(read(victim), "not a sheet\r\n");
    dialogs.file(std::nullopt);
    saveSheet(sheet, dialogs);
    EXPECT_EQ(dialogs.asked()[3].fileName, QString()) << "only the first save after a restore";
}

TEST_F(RecoveryAtStart, CopyThatCannotBeLoadedIsMovedAsideAndReported)
{
    copy = sheetFile(MaxSheetLines);
    writeCopy(QString());
    dialogs.answer(DialogButton::Yes);
    EXPECT_THROW(offer(), Failure);
    EXPECT_FALSE(store.hasCopy());
    EXPECT_EQ(store.oldCopies().size(), 1);
    EXPECT_EQ(sheet.scoreTable.rowCount(), 20);
}

} // namespace
