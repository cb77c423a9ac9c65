#include "qtuserdialogs.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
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
        QTest::newRow("escape gives cancel") << QString() << int(DialogButton::Cancel);
    }

    void pressedButtonIsReturned()
    {
        QFETCH(QString, press);
        QFETCH(int, expected);
        QtUserDialogs dialogs;
        QString seenTitle;
        QStringList seenButtons;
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
            for (QAbstractButton *b : box->buttons())
                if (b->text() == press)
                    b->click();
        });
        QCOMPARE(int(confirm(dialogs, QStringLiteral("現在編集中のシートを保存しますか"), true)),
                 expected);
        QCOMPARE(seenTitle, QStringLiteral("確認"));
        seenButtons.sort();
        QStringList wanted{QStringLiteral("はい(&Y)"),
                           QStringLiteral("いいえ(&N)"),
                           QStringLiteral("キャンセル")};
        wanted.sort();
        QCOMPARE(seenButtons, wanted);
    }
};

QTEST_MAIN(TestQtUserDialogs)
#include "test_qtuserdialogs.moc"
