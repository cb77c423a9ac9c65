#include "files/recovery.h"
#include "files/sheetcommands.h"
#include "files/sheetloader.h"
#include "test_files_fixture.h"

#include <QDir>
#include <QFileInfo>

using namespace velquon;
using namespace velquon::test;

namespace {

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
};

TEST_F(Recovery, CopyIsTheSheetFileWithItsRecord)
{
    sheet.sheetFileName = path("evening");
    typeName("Sato");
    EXPECT_EQ(keeper.msUntilDue(), 0) << "the first change is written at once";
    EXPECT_EQ(keeper.writeDue(), std::nullopt);

    ASSERT_TRUE(store.hasCopy());
    EXPECT_EQ(store.copyPath(), folder() + "/sheet.csv");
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
    // The data folder is a plain file: nothing can be created under it.
    write(dir.filePath("data"), "in the way");

    typeName("Sato");
    const std::optional<QString> shown = keeper.writeDue();
    ASSERT_TRUE(shown.has_value());
    EXPECT_TRUE(shown->startsWith(QStringLiteral("復元用コピーを書き込めません（")))
            << shown->toStdString();
    EXPECT_EQ(keeper.msUntilDue(), RecoveryKeeper::IntervalMs) << "retried a second later";

    advanceTo(1000);
    EXPECT_EQ(keeper.writeDue(), std::nullopt) << "shown once, not at every retry";

    QFile::remove(dir.filePath("data"));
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

TEST_F(Recovery, OnlyOneRunningProgramHoldsTheFolder)
{
    ASSERT_TRUE(store.claim());
    RecoveryStore second(folder());
    EXPECT_FALSE(second.claim());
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
    void writeCopy(const QString &sheetFileName) { store.write(copy, sheetFileName); }
    bool offer() { return offerRecovery(sheet, dialogs, store); }
    void expectRestored(const QString &sheetFileName)
    {
        EXPECT_EQ(tableBytes(), copy) << "the exact bytes come back";
        EXPECT_EQ(sheet.sheetFileName, sheetFileName);
        EXPECT_EQ(sheet.listSavePath, sheetFileName);
        EXPECT_EQ(sheet.archerCountField.value(), 3);
        EXPECT_TRUE(store.hasCopy()) << "kept until the sheet is saved";
        EXPECT_TRUE(store.oldCopies().isEmpty());
    }
    void expectQuestion()
    {
        ASSERT_EQ(dialogs.asked().size(), 1);
        EXPECT_EQ(dialogs.asked()[0].caption, QStringLiteral("確認"));
        EXPECT_EQ(dialogs.asked()[0].text,
                  QStringLiteral("前回終了時に保存されていない点数シートがあります。復元しますか"));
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
    expectQuestion();
    expectRestored(path("evening"));
    EXPECT_EQ(sheet.caption, QStringLiteral("Velquon - evening"));
    EXPECT_EQ(sheet.nameField.text(), QByteArray("name1"));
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
    expectQuestion();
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
