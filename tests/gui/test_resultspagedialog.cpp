/*
 * Exercises the main window's results-page dialog: its modal opening from the menu, its fixed
 * layout and starting values, and how the folder tree drives the path field. It also covers the
 * two buttons that write an HTML page; only the second hands the page to the shell. The Opened
 * fixture builds a started window with scripted dialogs and a recording shell. It fills cells with
 * an ampersand and markup so that escaping shows. Expected pages come from buildResultsPage over
 * the same sheet, so comparisons check what the dialog passes in, not the page format.
 */
#include "resultspagedialog.h"
#include "startedwindow.h"

#include "../core/recordingshell.h"

#include "publish/resultspage.h"

#include <QAction>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>
#include <QtTest>

using namespace velquon;

class TestResultsPageDialog : public QObject
{
    Q_OBJECT

private:
    // The main window's dialog, on a started window whose sheet has two archers.
    struct Opened
    {
        // The config line supplies the distance label that appears in the page, checked below as a
        // COLSPAN=7 cell.
        Started started{"a=" + cp932(QStringLiteral("９０")) + "\r\n"};
        ScriptedDialogs dialogs;
        test::RecordingShell shell;
        // Points at the dialog owned by started's window and is valid while started lives.
        ResultsPageDialog *form = nullptr;

        Opened()
        {
            started.form->setDialogs(&dialogs);
            started.form->setShell(&shell);
            form = &started.form->resultsPageDialog();
            Sheet &sheet = *started.sheet;
            // Cells holding '&' and '<b>' make the page's escaping visible in the written bytes.
            sheet.scoreTable.setCell(1, 1, cp932(QStringLiteral("山田&太郎")));
            sheet.scoreTable.setCell(3, 1, "1234");
            sheet.scoreTable.setCell(1, 2, "<b>");
        }
        template<typename T>
        T *child(const char *name) const
        {
            return form->findChild<T *>(QString::fromLatin1(name));
        }
        // Fails the test instead of clicking a disabled button, which would silently do nothing.
        void click(const char *button) const
        {
            auto *b = child<QPushButton>(button);
            QVERIFY(b->isEnabled());
            b->click();
        }
        QLineEdit *path() const { return child<QLineEdit>("pathField"); }
        // Builds the page that the given layout row and title should produce, with the title
        // encoded in cp932.
        QByteArray expectedPage(int layout, const QString &title) const
        {
            return buildResultsPage(started.sheet->scoreTable,
                                    layout,
                                    cp932(title),
                                    pageDistanceLabels(started.sheet->endGrid));
        }
    };

    static QByteArray read(const QString &fileName)
    {
        QFile file(fileName);
        // A marker instead of empty bytes keeps a missing file from matching an empty expectation.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

private slots:
    void theMenuItemOpensTheDialogModally()
    {
        Opened o;
        QAction *item = o.started.form->action("actionResultsPage");
        QVERIFY(item->isEnabled());
        QCOMPARE(item->text(), QStringLiteral("HTMLファイルの作成"));
        bool shown = false;
        // Fires inside the dialog's modal loop; closing the dialog lets trigger return.
        QTimer::singleShot(0, o.form, [&] {
            shown = QApplication::activeModalWidget() == o.form;
            o.form->close();
        });
        item->trigger();
        QVERIFY(shown);
    }

    void windowAndStartingState()
    {
        Opened o;
        QCOMPARE(o.form->windowTitle(), QStringLiteral("HTML"));
        QCOMPARE(o.form->size(), QSize(520, 295));
        // Equal minimum and maximum sizes keep the window from being resized.
        QCOMPARE(o.form->minimumSize(), o.form->maximumSize());
        QCOMPARE(o.child<QLabel>("titleLabel")->text(), QStringLiteral("タイトル"));
        QVERIFY(o.child<QLineEdit>("titleField")->text().isEmpty());
        auto *list = o.child<QListWidget>("layoutList");
        QStringList items;
        for (int i = 0; i < list->count(); ++i)
            items << list->item(i)->text();
        QCOMPARE(items, resultsPageLayoutNames());
        QCOMPARE(items.size(), 8);
        QCOMPARE(list->currentRow(), 0);
        QCOMPARE(list->selectionMode(), QAbstractItemView::SingleSelection);
        QCOMPARE(o.child<QPushButton>("createPageButton")->text(),
                 QStringLiteral("HTMLファイルの作成"));
        QCOMPARE(o.child<QPushButton>("showInBrowserButton")->text(),
                 QStringLiteral("ブラウザで表示"));
        // The default path is kekka.html in the sheet's folder, which is also the dialog's folder.
        QCOMPARE(o.path()->text(), o.started.folder + QStringLiteral("/kekka.html"));
        QCOMPARE(o.form->folder(), o.started.folder);
        // Every direct child must lie inside the client area; a failure names the child that
        // sticks out.
        const QRect client = o.form->rect();
        for (QWidget *w : o.form->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            QVERIFY2(client.contains(w->geometry()), qPrintable(w->objectName()));
    }

    void aFolderPickedKeepsTheFileName()
    {
        Opened o;
        const QString sub = o.started.folder + QStringLiteral("/2026 大会");
        QVERIFY(QDir().mkpath(sub));
        // The doubled slash checks that picking a folder keeps only the file name from the field,
        // not its separators.
        o.path()->setText(o.started.folder + QStringLiteral("//results.html"));
        auto *tree = o.child<QTreeView>("folderTree");
        auto *model = qobject_cast<QFileSystemModel *>(tree->model());
        tree->setCurrentIndex(model->index(sub));
        QCOMPARE(o.form->folder(), sub);
        QCOMPARE(o.path()->text(), sub + QStringLiteral("/results.html"));
        // At the root, folder and name are joined with a single slash.
        o.form->showFolder(QDir::rootPath());
        QCOMPARE(o.path()->text(), QStringLiteral("/results.html"));
    }

    void theButtonsWriteThePageAndOnlyTheSecondOpensIt()
    {
        Opened o;
        const QString title = QStringLiteral("第1回 <記録会>");
        type(o.child<QLineEdit>("titleField"), title);
        // Layout row 6 is passed through to the page, as expectedPage(6, ...) confirms.
        o.child<QListWidget>("layoutList")->setCurrentRow(6);
        o.click("createPageButton");
        const QString page = o.started.folder + QStringLiteral("/kekka.html");
        QCOMPARE(read(page), o.expectedPage(6, title));
        // The title's angle brackets appear escaped in the written page.
        QVERIFY(read(page).contains(cp932(QStringLiteral("&lt;記録会&gt;"))));
        QVERIFY(read(page).contains("<TD COLSPAN=7>" + cp932(QStringLiteral("９０")) + " </TD>"));
        // Creating a page writes it but opens nothing.
        QVERIFY(o.shell.opened().isEmpty());

        o.child<QListWidget>("layoutList")->setCurrentRow(1);
        // A relative name is resolved against the dialog's folder, as the path handed to the shell
        // shows.
        o.path()->setText(QStringLiteral("relative.html"));
        o.click("showInBrowserButton");
        const QString relative = o.started.folder + QStringLiteral("/relative.html");
        QCOMPARE(o.shell.opened().size(), 1);
        QCOMPARE(o.shell.opened()[0].path, relative);
        QCOMPARE(o.shell.opened()[0].content, o.expectedPage(1, title));
        QVERIFY(o.dialogs.asked().isEmpty());
        // No override cursor is left behind after writing.
        QVERIFY(!QApplication::overrideCursor());
    }

    void aPageThatCannotBeWrittenIsReportedAndNotOpened()
    {
        Opened o;
        // The missing subfolder makes writing fail: one OK message names the full path, and
        // nothing reaches the shell.
        const QString target = o.started.folder + QStringLiteral("/missing/kekka.html");
        o.path()->setText(target);
        o.dialogs.answer(DialogButton::Ok);
        o.click("showInBrowserButton");
        QCOMPARE(o.dialogs.asked().size(), 1);
        QCOMPARE(o.dialogs.asked()[0].text,
                 QStringLiteral("ファイル %1 を作成できません").arg(target));
        QCOMPARE(o.dialogs.asked()[0].buttons, QStringList{QStringLiteral("OK")});
        QVERIFY(o.shell.opened().isEmpty());
        QVERIFY(!QApplication::overrideCursor());
    }

    void aTitleCharacterShiftJisLacksIsRefused()
    {
        Opened o;
        auto *title = o.child<QLineEdit>("titleField");
        type(title, QStringLiteral("大会"));
        o.dialogs.answer(DialogButton::Ok);
        // A character outside Shift JIS is refused: the field keeps its text, and one message
        // under the Velquon caption names the encoding.
        type(title, QStringLiteral("\U0001F3F9"));
        QCOMPARE(title->text(), QStringLiteral("大会"));
        QCOMPARE(o.dialogs.asked().size(), 1);
        QCOMPARE(o.dialogs.asked()[0].caption, QStringLiteral("Velquon"));
        QVERIFY(o.dialogs.asked()[0].text.contains(QStringLiteral("シフトJIS")));
    }
};

QTEST_MAIN(TestResultsPageDialog)
#include "test_resultspagedialog.moc"
