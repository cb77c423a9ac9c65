/*
 * Tests the team batch-insert dialog on its own, with ScriptedDialogs for its messages. run queues
 * a zero-delay callback that acts while runModal's loop runs. It returns runModal's result, which
 * is empty on Cancel or the close box. Field 1 is the team name, fields 2 to 13 are bibs and
 * fields 14 to 25 are names, paired line by line. Text arrives as key events carrying the text,
 * and entries come back as code page 932 bytes.
 */
#include "teaminsertdialog.h"

#include "../core/scripteddialogs.h"

#include "text/cp932.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <functional>

using namespace velquon;

class TestTeamInsertDialog : public QObject
{
    Q_OBJECT

private:
    // Runs the dialog; `user` acts on it once it is shown modally.
    std::optional<TeamEntries> run(TeamInsertDialog &form, const std::function<void()> &user)
    {
        // Capturing by reference holds because runModal returns only after the dialog closes.
        QTimer::singleShot(0, &form, [&] {
            QCOMPARE(QApplication::activeModalWidget(), &form);
            user();
        });
        return form.runModal();
    }

    // Typed text, as a keyboard or input method delivers it (keyClicks takes Latin-1 only).
    static void type(QLineEdit *edit, const QString &text)
    {
        // A key event with Key_unknown and the text still inserts that text, so any Unicode
        // reaches the field.
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, text, Qt::NoModifier);
    }

    static void click(TeamInsertDialog &form, const char *button)
    {
        // QVERIFY returns from this void helper on failure, so a missing or disabled button is
        // never clicked.
        auto *b = form.findChild<QPushButton *>(QString::fromLatin1(button));
        QVERIFY(b);
        QVERIFY(b->isEnabled());
        b->click();
    }

private slots:
    void windowAndFields()
    {
        ScriptedDialogs dialogs;
        TeamInsertDialog form(dialogs);
        QCOMPARE(form.windowTitle(), QStringLiteral("団体一括挿入"));
        QCOMPARE(form.size(), QSize(186, 393));
        QCOMPARE(form.minimumSize(), form.maximumSize());
        // The dialog can be minimized but not maximized.
        QVERIFY(form.windowFlags() & Qt::WindowMinimizeButtonHint);
        QVERIFY(!(form.windowFlags() & Qt::WindowMaximizeButtonHint));
        QStringList labels;
        for (const char *name : {"teamLabel", "bibHeading", "nameHeading"})
            labels << form.findChild<QLabel *>(QString::fromLatin1(name))->text();
        QCOMPARE(labels,
                 (QStringList{QStringLiteral("団体名"),
                              QStringLiteral("ゼッケン"),
                              QStringLiteral("氏　名")}));
        QCOMPARE(form.findChild<QPushButton *>("okButton")->text(), QStringLiteral("OK"));
        QCOMPARE(form.findChild<QPushButton *>("cancelButton")->text(),
                 QStringLiteral("キャンセル"));
        const QRect client = form.rect();
        // Every field from 1 to 25 must be found under fieldName(n), be the same widget as
        // field(n) and lie inside the dialog.
        for (int n = 1; n <= 25; ++n) {
            auto *edit = form.findChild<QLineEdit *>(TeamInsertDialog::fieldName(n));
            QVERIFY2(edit, qPrintable(QString::number(n)));
            QCOMPARE(edit, form.field(n));
            QVERIFY(client.contains(edit->geometry()));
        }
        // Pair k: bib Edit(k+1) and name Edit(k+13) on one line, top to bottom.
        for (int k = 1; k <= 12; ++k) {
            // For k = 1, bib field 2 and name field 14 share a line, with the bib to the left.
            QCOMPARE(form.field(k + 1)->y(), form.field(k + 13)->y());
            QVERIFY(form.field(k + 1)->x() < form.field(k + 13)->x());
            if (k > 1)
                QVERIFY(form.field(k + 1)->y() > form.field(k)->y());
        }
    }

    // OK by its button, or by Enter from any field (no 13 Tabs and Space to reach it).
    void okGivesTheFields_data()
    {
        QTest::addColumn<bool>("byEnter");
        QTest::newRow("OK") << false;
        QTest::newRow("Enter") << true;
    }
    void okGivesTheFields()
    {
        QFETCH(bool, byEnter);
        ScriptedDialogs dialogs;
        TeamInsertDialog form(dialogs);
        const auto entries = run(form, [&] {
            type(form.field(1), QStringLiteral("東京"));
            type(form.field(2), QStringLiteral("12"));
            type(form.field(14), QStringLiteral("山田"));
            type(form.field(25), QStringLiteral("最後"));
            if (byEnter)
                QTest::keyClick(form.field(25), Qt::Key_Return);
            else
                click(form, "okButton");
        });
        QVERIFY(entries);
        QCOMPARE(entries->teamName, cp932(QStringLiteral("東京")));
        QCOMPARE(entries->bibs[0], QByteArray("12"));
        QCOMPARE(entries->names[0], cp932(QStringLiteral("山田")));
        QCOMPARE(entries->names[11], cp932(QStringLiteral("最後")));
        // Field 13 was left empty, so the last bib is empty.
        QVERIFY(entries->bibs[11].isEmpty());
    }

    void cancelGivesNothing_data()
    {
        QTest::addColumn<bool>("closeBox");
        QTest::newRow("キャンセル") << false;
        QTest::newRow("close box") << true;
    }
    void cancelGivesNothing()
    {
        QFETCH(bool, closeBox);
        ScriptedDialogs dialogs;
        TeamInsertDialog form(dialogs);
        const auto entries = run(form, [&] {
            type(form.field(2), QStringLiteral("1"));
            if (closeBox)
                form.close();
            else
                click(form, "cancelButton");
        });
        QVERIFY(!entries);
    }

    void emptiedAtEveryUse()
    {
        ScriptedDialogs dialogs;
        TeamInsertDialog form(dialogs);
        run(form, [&] {
            for (int n = 1; n <= 25; ++n)
                type(form.field(n), QStringLiteral("x"));
            click(form, "okButton");
        });
        // clear empties the fields between uses; the second run sees 25 empty strings.
        form.clear();
        QStringList seen;
        const auto entries = run(form, [&] {
            for (int n = 1; n <= 25; ++n)
                seen << form.field(n)->text();
            click(form, "okButton");
        });
        QCOMPARE(seen, QStringList(25));
        QVERIFY(entries);
        QVERIFY(entries->teamName.isEmpty());
    }

    void textCodePage932CannotHoldIsRefused()
    {
        ScriptedDialogs dialogs;
        // Two Ok answers are queued for the two refusals this test expects.
        dialogs.answer(DialogButton::Ok).answer(DialogButton::Ok);
        TeamInsertDialog form(dialogs);
        const auto entries = run(form, [&] {
            type(form.field(14), QStringLiteral("鈴木"));
            // The emoji is refused as it is typed, leaving "鈴木" in the name field.
            type(form.field(14), QStringLiteral("😀"));
            // Set without an edit, as an input method might: refused at OK.
            form.field(3)->setText(QStringLiteral("€"));
            // The "€" set without typing is refused at OK, and the dialog stays open.
            click(form, "okButton");
            QVERIFY(form.isVisible());
            click(form, "okButton");
        });
        QCOMPARE(dialogs.asked().size(), 2);
        QCOMPARE(dialogs.asked().at(0).text,
                 QStringLiteral("この文字はシートに保存できません（シフトJISにない文字です）"));
        QVERIFY(entries);
        QCOMPARE(entries->names[0], cp932(QStringLiteral("鈴木")));
        // The second OK succeeds, and the refused "€" does not reach bibs[1].
        QVERIFY(entries->bibs[1].isEmpty());
    }
};

QTEST_MAIN(TestTeamInsertDialog)
#include "test_teaminsertdialog.moc"
