/*
 * Tests the two shortcut menu actions against the Started window's home folder. Create writes a
 * desktop entry whose Exec line quotes the test executable and whose Icon line names a copy of the
 * bundled icon, then reports success. Remove then deletes the entry. A second remove finds nothing
 * to delete and reports the failure.
 */
#include "startedwindow.h"

#include <QAction>
#include <QtTest>

using namespace velquon;

class TestShortcutMenu : public QObject
{
    Q_OBJECT

private:
    static QByteArray read(const QString &fileName)
    {
        QFile file(fileName);
        // "<missing>" stands in for an unreadable file, so content checks on it fail.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

private slots:
    // The two "その他" items put this program into the desktop's applications folder and
    // take it out again.
    void createThenRemoveThroughTheMenu()
    {
        Started started("");
        ScriptedDialogs dialogs;
        started.form->setDialogs(&dialogs);
        QAction *create = started.form->action("actionCreateShortcut");
        QAction *remove = started.form->action("actionRemoveShortcut");
        QCOMPARE(create->text(), QStringLiteral("ショートカットを作る"));
        QCOMPARE(remove->text(), QStringLiteral("ショートカットをけす"));
        QVERIFY(create->isEnabled());
        QVERIFY(remove->isEnabled());

        dialogs.answer(DialogButton::Ok);
        create->trigger();
        const QString entry
                = started.home.filePath(QStringLiteral("applications/direvo/Velquon.desktop"));
        const QByteArray text = read(entry);
        // The entry's whole text is shown when the check fails.
        QVERIFY2(text.contains("\nExec=\"" + QCoreApplication::applicationFilePath().toUtf8()
                               + "\"\n"),
                 text.constData());
        const QString icon = started.home.filePath(QStringLiteral("velquon/velquon.png"));
        QVERIFY(text.contains("\nIcon=" + icon.toUtf8() + '\n'));
        // The copied icon must match the resource byte for byte.
        QCOMPARE(read(icon), read(QStringLiteral(":/velquon.png")));

        // Only two questions are recorded in all, so a successful remove asks nothing.
        remove->trigger();
        QVERIFY(!QFile::exists(entry));
        dialogs.answer(DialogButton::Ok);
        remove->trigger();

        QCOMPARE(dialogs.asked().size(), 2);
        QCOMPARE(dialogs.asked()[0].caption, QStringLiteral("Velquon"));
        QCOMPARE(dialogs.asked()[0].text, QStringLiteral("ショートカットを作成しました。"));
        QCOMPARE(dialogs.asked()[1].caption, QStringLiteral("Velquon"));
        QCOMPARE(dialogs.asked()[1].text,
                 QStringLiteral("ショートカットを削除することに失敗しました"));
    }
};

QTEST_MAIN(TestShortcutMenu)
#include "test_shortcutmenu.moc"
