#include "startedwindow.h"

#include "files/recovery.h"
#include "recoverycopies.h"

#include "sheet/layout.h"

#include <QAction>
#include <QSemaphore>
#include <QStatusBar>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

using namespace velquon;

// The window keeps the recovery copy: it follows entry, goes at a clean end and after New,
// and a copy that cannot be written is said in the status line, never in a box.
class MainWindowRecovery : public QObject
{
    Q_OBJECT

private:
    static QString recoveryIn(const Started &started)
    {
        return started.home.filePath(QStringLiteral("data/velquon/recovery"));
    }
    static void pressScore(const Started &started, int score)
    {
        started.child<QToolButton>(QByteArray("scoreButton" + QByteArray::number(score)))->click();
    }

private slots:
    void copyFollowsEntryAndGoesAtACleanEnd()
    {
        Started started("");
        RecoveryStore store(recoveryIn(started));
        ScriptedDialogs dialogs;
        started.form->setDialogs(&dialogs);
        started.form->show();
        started.form->keepRecoveryCopies(store);
        QCoreApplication::processEvents();
        QVERIFY2(!store.hasCopy(), "nothing typed, nothing to recover");

        pressScore(started, 47);
        QTRY_VERIFY(store.hasCopy());
        QTRY_COMPARE(readSheetFile(store.copyPath()), started.sheet->scoreTable.fileContent(','));
        QVERIFY(readSheetFile(store.copyPath()).contains(",47,"));

        dialogs.answer(DialogButton::No);
        QVERIFY(started.form->close());
        QVERIFY(!store.hasCopy());
        QVERIFY(store.oldCopies().isEmpty());
        QVERIFY(dialogs.allAnswered());
    }

    void newLeavesNothingToRecover()
    {
        Started started("");
        RecoveryStore store(recoveryIn(started));
        ScriptedDialogs dialogs;
        started.form->setDialogs(&dialogs);
        started.form->keepRecoveryCopies(store);
        QCoreApplication::processEvents(); // the start-up offer, before any input
        pressScore(started, 30);
        QTRY_VERIFY(store.hasCopy());

        dialogs.answer(DialogButton::No);
        started.form->action("actionNewSheet")->trigger();
        QTRY_VERIFY(!store.hasCopy());
        QVERIFY(dialogs.allAnswered());
        pressScore(started, 31);
        QTRY_VERIFY(store.hasCopy());
    }

    // The copy's disk work runs on a thread of its own: while a write hangs (a disk that
    // takes seconds to sync), scores go on being entered and stored, and the copy catches
    // up with all of them afterwards.
    void aHangingWriteHoldsUpNoEntry()
    {
        Started started("RADIO2=3\r\n");
        RecoveryStore store(recoveryIn(started));
        ScriptedDialogs dialogs;
        started.form->setDialogs(&dialogs);
        started.form->show();
        auto *copies = started.form->findChild<RecoveryCopies *>(QStringLiteral("recoveryCopies"));
        QVERIFY(copies);
        QSemaphore writing, released;
        QThread *writer = nullptr;
        copies->beforeWrite = [&] {
            writer = QThread::currentThread();
            writing.release();
            released.tryAcquire(1, 30000); // bounded: a lost release cannot hang the test
        };
        started.form->keepRecoveryCopies(store);
        QTRY_VERIFY(writing.available() > 0); // the start-up's removal hangs on the disk

        for (const int score : {47, 48, 49})
            pressScore(started, score);
        const Sheet &sheet = *started.sheet;
        QCOMPARE(sheet.scoreTable.cell(TableCol::end(1, 3), 1), QByteArray("49"));
        QCOMPARE(sheet.scoreTable.cell(TableCol::Total, 1), QByteArray("144"));
        QVERIFY(writer != QThread::currentThread());
        QCOMPARE(writer->objectName(), QStringLiteral("recoveryWriter"));

        released.release(1000);
        QTRY_VERIFY(store.hasCopy());
        QTRY_COMPARE(readSheetFile(store.copyPath()), sheet.scoreTable.fileContent(','));
        dialogs.answer(DialogButton::No);
        QVERIFY(started.form->close());
        QVERIFY(!store.hasCopy());
    }

    void failedWriteIsShownInTheStatusLine()
    {
        Started started("");
        // The data folder is a plain file: the copy cannot be written under it.
        QFile blocker(started.home.filePath(QStringLiteral("data")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        RecoveryStore store(recoveryIn(started));
        ScriptedDialogs dialogs; // a box would throw: none is scripted
        started.form->setDialogs(&dialogs);
        started.form->show();
        const QSize designed = started.form->size();
        started.form->keepRecoveryCopies(store);
        QCoreApplication::processEvents();
        QStatusBar *status = started.form->statusBar();
        QCOMPARE(status->objectName(), QStringLiteral("statusLine"));
        QVERIFY(status->isHidden());

        pressScore(started, 52);
        QTRY_VERIFY(!status->isHidden());
        QVERIFY2(
                status->currentMessage().startsWith(QStringLiteral("復元用コピーを書き込めません")),
                qPrintable(status->currentMessage()));
        QCOMPARE(started.form->width(), designed.width());
        QCOMPARE(started.form->height(), designed.height() + status->height());
        QVERIFY(dialogs.asked().isEmpty());

        QVERIFY(blocker.remove());
        QTRY_VERIFY(store.hasCopy());
        QTRY_VERIFY(status->isHidden());
        QTRY_COMPARE(started.form->size(), designed);
        QVERIFY(dialogs.asked().isEmpty());
    }

    // A second running program keeps a copy of its own, beside the first one's, and offers
    // nothing of the running one.
    void secondProgramKeepsItsOwnCopy()
    {
        Started started("");
        RecoveryStore first(recoveryIn(started));
        first.claim();
        first.write("first\r\n", QString());
        RecoveryStore second(recoveryIn(started));
        ScriptedDialogs dialogs; // a box would throw: none is scripted
        started.form->setDialogs(&dialogs);
        started.form->show();
        started.form->keepRecoveryCopies(second);
        QCoreApplication::processEvents();
        QVERIFY(started.form->statusBar()->isHidden());

        pressScore(started, 47);
        QTRY_VERIFY(second.hasCopy());
        QVERIFY(readSheetFile(second.copyPath()).contains(",47,"));
        QCOMPARE(readSheetFile(first.copyPath()), QByteArray("first\r\n"));
        QVERIFY(dialogs.asked().isEmpty());
    }
};

QTEST_MAIN(MainWindowRecovery)
#include "test_mainwindow_recovery.moc"
