/*
 * Tests shared score entry between two main windows through a test database server started once
 * for the class. answerConnectDialog queues a zero-delay callback that fills the connection dialog
 * and accepts it once a share or join action has opened it. One test shares from window a and
 * joins from window b. It checks that a's scores appear on b, that a conflicting remark is asked
 * about once, and that ending sharing leaves a plain sheet. The other test checks that a refused
 * login is reported without its password. ScriptedDialogs supply the answers to every question the
 * windows ask.
 */
#include "startedwindow.h"

#include "endgridwidget.h"
#include "sharestation.h"
#include "testpgserver.h"

#include "files/recovery.h"
#include "sheet/layout.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QToolButton>
#include <QtTest>

using namespace velquon;

namespace {

// Fills the connection dialog once it is open, then presses OK (or 一覧 first, for joining).
void answerConnectDialog(Started &window,
                         const ShareAddress &address,
                         const QString &tournament,
                         bool listFirst = false)
{
    // Address, tournament and flag are captured by value because the callback runs after this
    // function returns; `window` is captured by reference and must outlive it.
    QTimer::singleShot(0, window.form.get(), [&window, address, tournament, listFirst] {
        auto *dialog = window.child<QDialog>("shareConnectDialog");
        QVERIFY(dialog && dialog->isVisible());
        window.child<QLineEdit>("shareHost")->setText(address.host);
        window.child<QSpinBox>("sharePort")->setValue(address.port);
        window.child<QLineEdit>("shareDatabase")->setText(address.database);
        window.child<QLineEdit>("shareUser")->setText(address.user);
        window.child<QLineEdit>("sharePassword")->setText(address.password);
        window.child<QComboBox>("shareSslMode")->setCurrentText(QStringLiteral("disable"));
        auto *tournamentField = window.child<QComboBox>("shareTournament");
        if (listFirst) {
            // The list button fills the tournament box from the server; the tournament created by
            // the sharing window must be among the items.
            window.child<QPushButton>("shareListButton")->click();
            QCOMPARE(tournamentField->findText(tournament) >= 0, true);
        }
        tournamentField->setCurrentText(tournament);
        dialog->accept();
    });
}

QString statusOf(Started &window)
{
    return window.child<QLabel>("shareStatus")->text();
}

} // namespace

class TestSharedEntry : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The whole class is skipped, with the reason given, when no test server can be run here.
        if (const QString why = test::TestPgServer::missingReason(); !why.isEmpty())
            QSKIP(qPrintable(why));
        QVERIFY2(server.start(), qPrintable(server.error()));
    }

    // Two windows on one server: a score typed on one appears on the other, which stays on
    // its own archer; a conflicting edit is asked; 共有を終了 goes back to a plain sheet.
    void anEntryCrossesFromOneWindowToTheOther()
    {
        const QString name = QStringLiteral("秋季記録会");
        Started a("RADIO2=1\r\n"), b("RADIO2=1\r\n");
        ScriptedDialogs answersA, answersB;
        a.form->setDialogs(&answersA);
        b.form->setDialogs(&answersB);
        a.form->show();
        b.form->show();
        // Before sharing, ending it is disabled and the status label is hidden.
        QVERIFY(!a.form->action("actionEndSharing")->isEnabled());
        QVERIFY(a.child<QLabel>("shareStatus")->isHidden());
        // Bib and name are typed on a before it shares, so b receives them when it joins.
        type(a.child<QLineEdit>("bibField"), QStringLiteral("101"));
        type(a.child<QLineEdit>("nameField"), QStringLiteral("山田"));

        answerConnectDialog(a, server.address(), name);
        a.form->action("actionShareTournament")->trigger();
        QCOMPARE(statusOf(a), QStringLiteral("共有: %1 — 接続中").arg(name));
        QVERIFY(a.form->statusBar()->isVisible());
        QVERIFY(a.form->windowTitle().endsWith(QStringLiteral("[共有: %1]").arg(name)));
        QVERIFY(a.form->action("actionEndSharing")->isEnabled());
        QVERIFY(!a.form->action("actionShareTournament")->isEnabled());

        // Joining first asks b whether to save its current sheet; No is queued for it.
        answersB.answer(DialogButton::No); // 現在編集中のシートを保存しますか
        answerConnectDialog(b, server.address(), name, true);
        b.form->action("actionJoinTournament")->trigger();
        QCOMPARE(b.sheet->scoreTable.cell(TableCol::Name, 1), cp932(QStringLiteral("山田")));
        QCOMPARE(b.sheet->scoreTable.rowCount(), a.sheet->scoreTable.rowCount());
        QCOMPARE(b.child<QLineEdit>("nameField")->text(), QStringLiteral("山田"));
        // b moves to archer 2; the later row check shows incoming entries do not move it.
        b.sheet->selectArcher(2);

        a.child<QToolButton>("scoreButton10")->click();
        a.child<QToolButton>("scoreButton9")->click();
        // Updates arrive asynchronously, so QTRY_COMPARE polls. The scores 10 and 9 give the total
        // of 19.
        QTRY_COMPARE(b.sheet->scoreTable.cell(TableCol::end(1, 2), 1), QByteArray("9"));
        QCOMPARE(b.sheet->scoreTable.cell(TableCol::Total, 1), QByteArray("19"));
        QCOMPARE(b.sheet->scoreTable.row(), 2);

        // The same remark typed on both before either has seen the other's: one is asked.
        answersA.answer(DialogButton::Yes);
        answersB.answer(DialogButton::Yes);
        // Both windows edit remark 1 of archer 1 before either has received the other's edit.
        b.sheet->selectArcher(1);
        b.sheet->remark1Field.setText("B");
        a.sheet->remark1Field.setText("A");
        // B's save question at the join, and the one conflict.
        QTRY_COMPARE(answersA.asked().size() + answersB.asked().size(), 2);
        // Whichever edit wins, both windows end with the same remark.
        QTRY_COMPARE(a.sheet->scoreTable.cell(TableCol::Remark1, 1),
                     b.sheet->scoreTable.cell(TableCol::Remark1, 1));

        a.form->action("actionEndSharing")->trigger();
        QVERIFY(a.child<QLabel>("shareStatus")->isHidden());
        QVERIFY(!a.form->windowTitle().contains(QStringLiteral("共有")));
        QVERIFY(a.form->action("actionJoinTournament")->isEnabled());
        QCOMPARE(a.sheet->scoreTable.cell(TableCol::Total, 1), QByteArray("19")); // the table stays
        b.form->action("actionEndSharing")->trigger();
    }

    // A wrong password is said in the error box, without the password, and nothing is shared.
    void aRefusedConnectionIsSaidAndNothingChanges()
    {
        Started a("");
        ScriptedDialogs answers;
        answers.answer(DialogButton::Ok);
        a.form->setDialogs(&answers);
        ShareAddress wrong = server.address();
        // Only the password differs from the server's address, so the login is what fails.
        wrong.password = QStringLiteral("not-the-password-42");
        answerConnectDialog(a, wrong, QStringLiteral("x"));
        a.form->action("actionShareTournament")->trigger();
        QCOMPARE(answers.asked().size(), 1);
        // The error text must be shown and must not contain the password.
        QVERIFY(!answers.asked()[0].text.contains(wrong.password));
        QVERIFY(!answers.asked()[0].text.isEmpty());
        QVERIFY(a.child<QLabel>("shareStatus")->isHidden());
        QVERIFY(a.form->action("actionShareTournament")->isEnabled());
    }

private:
    // Started in initTestCase and shared by every test in the class.
    test::TestPgServer server;
};

QTEST_MAIN(TestSharedEntry)
#include "test_sharedentry.moc"
