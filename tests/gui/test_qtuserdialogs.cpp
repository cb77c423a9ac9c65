/*
 * Drives the Qt user dialogs against real modal widgets. Before each blocking call, a test queues
 * a zero-delay timer. That timer fires inside the dialog's own event loop, where it inspects and
 * closes the active modal widget. Confirmation, message and open-file dialogs are exercised this
 * way. plainToolTip is checked directly, through Qt's rich-text detection and an HTML round trip.
 */
#include "plaintext.h"
#include "qtuserdialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTimer>
#include <QtTest>

using namespace velquon;

class TestQtUserDialogs : public QObject
{
    Q_OBJECT

private slots:
    void pressedButtonIsReturned_data()
    {
        QTest::addColumn<QString>("press");
        QTest::addColumn<int>("expected");
        QTest::newRow("yes") << QStringLiteral("はい(&Y)") << int(DialogButton::Yes);
        QTest::newRow("no") << QStringLiteral("いいえ(&N)") << int(DialogButton::No);
        QTest::newRow("cancel") << QStringLiteral("キャンセル") << int(DialogButton::Cancel);
        // An empty press makes the handler reject the box, as Escape would, and confirm must then
        // report Cancel.
        QTest::newRow("escape gives cancel") << QString() << int(DialogButton::Cancel);
    }

    void pressedButtonIsReturned()
    {
        QFETCH(QString, press);
        QFETCH(int, expected);
        QtUserDialogs dialogs;
        QString seenTitle;
        QStringList seenButtons;
        // Queued before confirm blocks, so it runs inside the box's event loop; it records the
        // title and button texts first, because the box is gone once confirm returns.
        QTimer::singleShot(0, this, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            seenTitle = box->windowTitle();
            for (QAbstractButton *b : box->buttons())
                seenButtons << b->text();
            if (press.isEmpty()) {
                box->reject();
                return;
            }
            // Matches on the whole text, mnemonic marker such as (&Y) included.
            for (QAbstractButton *b : box->buttons())
                if (b->text() == press)
                    b->click();
        });
        QCOMPARE(int(confirm(dialogs, QStringLiteral("現在編集中のシートを保存しますか"), true)),
                 expected);
        QCOMPARE(seenTitle, QStringLiteral("確認"));
        // Sorting both lists compares the set of buttons without depending on the order in which
        // the box lists them.
        seenButtons.sort();
        QStringList wanted{QStringLiteral("はい(&Y)"),
                           QStringLiteral("いいえ(&N)"),
                           QStringLiteral("キャンセル")};
        wanted.sort();
        QCOMPARE(seenButtons, wanted);
    }

    // A message may carry a file name or a text from a sheet: it is shown as it is, never
    // read as markup (which could load an image from any file).
    void messagesArePlainText()
    {
        QtUserDialogs dialogs;
        const QString text = QStringLiteral("<b>x</b><img src=\"/dev/zero\"> は開けません");
        QString shown;
        // AutoText is the starting value, so the check below fails if the handler never ran or the
        // box was not set to plain text.
        Qt::TextFormat format = Qt::AutoText;
        QTimer::singleShot(0, this, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            format = box->textFormat();
            shown = box->text();
            box->accept();
        });
        showMessage(dialogs, QStringLiteral("Velquon"), text);
        QCOMPARE(format, Qt::PlainText);
        QCOMPARE(shown, text);
    }

    // Tooltips carry sheet texts (a cell that is no number): one that looks like markup is
    // shown as it is; an ordinary one is left alone.
    void toolTipsShowTextsAsTheyAre_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("markup") << QStringLiteral("<b>x</b><img src=\"/dev/zero\">\n二行目");
        QTest::newRow("heading") << QStringLiteral("<h1>大</h1> は整数ではありません");
        QTest::newRow("ordinary") << QStringLiteral("Ｘ数です\n'x' は整数ではありません");
    }

    void toolTipsShowTextsAsTheyAre()
    {
        QFETCH(QString, text);
        const QString tip = plainToolTip(text);
        // A text Qt would not take for rich text, such as the ordinary row with no '<', must come
        // back unchanged. Otherwise the tip is parsed as HTML, as a tooltip would be, and its
        // plain text, line break included, must equal the input.
        if (!Qt::mightBeRichText(text)) {
            QCOMPARE(tip, text);
            return;
        }
        QTextDocument shown;
        shown.setHtml(tip);
        QCOMPARE(shown.toPlainText(), text);
    }

    // The open dialog takes any name; a file that cannot be read is answered by the
    // command with Retry/Cancel.
    void openDialogAcceptsANameThatDoesNotExist()
    {
        QTemporaryDir dir;
        QtUserDialogs dialogs;
        // The dialog starts in the empty temporary folder, which is also where the chosen path
        // must lie.
        dialogs.setDirectory(dir.path());
        QStringList refusals;
        QTimer::singleShot(0, this, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            // fileNameEdit is the name field of Qt's own file dialog widget; the test types the
            // name straight into it.
            auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            QVERIFY(name);
            name->setText(QStringLiteral("missing.csv"));
            // A refusal box would block here: record and close it.
            QTimer::singleShot(0, this, [&] {
                if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                    refusals << box->text();
                    box->reject();
                }
            });
            // Called synchronously after the nested timer is queued, so a refusal box opened by
            // accept runs that timer in its own loop.
            QMetaObject::invokeMethod(dialog, "accept", Qt::DirectConnection);
            // A dialog still shown refused the name; rejecting it lets chooseSheetToOpen return,
            // and the checks below then fail.
            if (dialog->isVisible())
                dialog->reject();
        });
        const std::optional<QString> chosen = chooseSheetToOpen(dialogs);
        QVERIFY2(refusals.isEmpty(), qPrintable(refusals.join(QLatin1Char('\n'))));
        QVERIFY(chosen);
        QCOMPARE(QFileInfo(*chosen).fileName(), QStringLiteral("missing.csv"));
        // The chosen file's folder must equal the temporary folder, so the name was resolved
        // against the directory set above.
        QCOMPARE(QFileInfo(*chosen).absolutePath(), QFileInfo(dir.path()).absoluteFilePath());
    }
};

QTEST_MAIN(TestQtUserDialogs)
#include "test_qtuserdialogs.moc"
