#include "startedwindow.h"

#include "exchangeitems.h"
#include "results/rankings.h"
#include "sheet/layout.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTimer>
#include <QtTest>

#include <functional>

using namespace velquon;

namespace {

// A form's export of 999 archers in UTF-8 with a byte-order mark, a column of readings
// beside the names, and one row holding a formula.
QByteArray registrationList()
{
    QString text = QStringLiteral("氏名（フリガナ）,氏名,所属,ゼッケン\r\n");
    for (int i = 1; i <= 999; ++i)
        text += QStringLiteral("ヤマダ,山田 %1,クラブ%2,%1\r\n").arg(i).arg(i % 7);
    text += QStringLiteral("ワル,=cmd|' /C calc'!A0,x,1000\r\n");
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

// Every cell of the score table, so a test sees that nothing at all was changed.
QList<QByteArray> tableCells(const Sheet &sheet)
{
    QList<QByteArray> cells;
    for (int row = 0; row < sheet.scoreTable.rowCount(); ++row) {
        for (int col = 0; col < sheet.scoreTable.colCount(); ++col)
            cells << sheet.scoreTable.cell(col, row);
    }
    return cells;
}

} // namespace

class TestExchangeItems : public QObject
{
    Q_OBJECT

    struct Window : Started
    {
        ScriptedDialogs dialogs;

        Window()
            : Started("")
        {
            form->setDialogs(&dialogs);
        }

        QString writeFile(const QString &name, const QByteArray &bytes)
        {
            const QString fileName = home.filePath(name);
            QFile file(fileName);
            file.open(QIODevice::WriteOnly);
            file.write(bytes);
            return fileName;
        }

        // Opens 「参加者の読み込み…」 from the menu; `user` acts on the dialog once it is
        // shown modally.
        void importEntries(const std::function<void(QDialog &)> &user)
        {
            QAction *item = form->action("actionImportEntries");
            QVERIFY(item->isEnabled());
            QTimer::singleShot(0, form.get(), [this, user] {
                auto *dialog = child<QDialog>("importEntriesDialog");
                QVERIFY(dialog);
                QCOMPARE(QApplication::activeModalWidget(), dialog);
                user(*dialog);
                if (dialog->isVisible())
                    dialog->reject();
            });
            item->trigger();
        }
    };

    static void click(QDialog &dialog, const char *name)
    {
        auto *button = dialog.findChild<QPushButton *>(QString::fromLatin1(name));
        QVERIFY2(button && button->isEnabled(), name);
        button->click();
    }

    static QAbstractItemModel *preview(QDialog &dialog)
    {
        return dialog.findChild<QTableView *>(QStringLiteral("importPreviewTable"))->model();
    }

    static QString text(QDialog &dialog, const char *label)
    {
        return dialog.findChild<QLabel *>(QString::fromLatin1(label))->text();
    }

private slots:
    void fileMenuOffersImportAndExport()
    {
        Window window;
        QCOMPARE(window.form->action("actionImportEntries")->text(),
                 QStringLiteral("参加者の読み込み…"));
        QCOMPARE(window.form->action("actionExportResults")->text(),
                 QStringLiteral("結果の書き出し…"));
    }

    // The whole list in one preview: the columns found from the header row, the row that
    // cannot be taken shown with its reason, and the 999 others in the table once accepted.
    void importsA999RowListInOnePreview()
    {
        Window window;
        window.dialogs.file(window.writeFile(QStringLiteral("list.csv"), registrationList()));
        window.importEntries([](QDialog &dialog) {
            click(dialog, "chooseListFileButton");
            QCOMPARE(text(dialog, "listSourceText"),
                     QStringLiteral("list.csv（文字コード UTF-8、1001行）"));
            QCOMPARE(text(dialog, "importSummaryText"),
                     QStringLiteral("999 名を読み込みます（読み込めない行 1）"));
            QVERIFY(dialog.findChild<QCheckBox *>(QStringLiteral("headerRowBox"))->isChecked());
            QCOMPARE(dialog.findChild<QComboBox *>(QStringLiteral("bibColumnBox"))->currentText(),
                     QStringLiteral("4: ゼッケン"));
            QCOMPARE(dialog.findChild<QComboBox *>(QStringLiteral("nameColumnBox"))->currentText(),
                     QStringLiteral("2: 氏名"));
            QAbstractItemModel *rows = preview(dialog);
            QCOMPARE(rows->rowCount(), 1000);
            QCOMPARE(rows->index(0, 1).data().toString(), QStringLiteral("読み込む"));
            QCOMPARE(rows->index(999, 0).data().toInt(), 1001);
            QCOMPARE(rows->index(999, 1).data().toString(),
                     QStringLiteral("数式のような項目があります: =cmd|' /C calc'!A0"));
            QCOMPARE(rows->index(999, 1).data(Qt::ForegroundRole).value<QBrush>().color(),
                     QColor(Qt::red));
            dialog.findChild<QCheckBox *>(QStringLiteral("refusedOnlyBox"))->setChecked(true);
            QCOMPARE(rows->rowCount(), 1);
            QCOMPARE(rows->index(0, 0).data().toInt(), 1001);
            click(dialog, "importEntriesButton");
        });
        QVERIFY(window.dialogs.allAnswered());
        const Sheet &sheet = *window.sheet;
        QCOMPARE(sheetArcherCount(sheet), 999);
        QCOMPARE(sheet.scoreTable.cell(TableCol::Bib, 1), QByteArray("1"));
        QCOMPARE(sheet.scoreTable.cell(TableCol::Name, 999), cp932(QStringLiteral("山田 999")));
        QCOMPARE(sheet.scoreTable.cell(TableCol::Affiliation, 999),
                 cp932(QStringLiteral("クラブ5")));
    }

    // A list refused as a whole is said in the error box; pasted cells are previewed; and
    // nothing of either reaches the table when the operator cancels.
    void refusalsAndCancelLeaveTheTableAlone()
    {
        Window window;
        QList<QByteArray> before;
        const QString wide
                = window.writeFile(QStringLiteral("wide.csv"), QByteArray(1001, ',') + "\n");
        window.dialogs.file(wide).answer(DialogButton::Ok);
        QApplication::clipboard()->setText(QStringLiteral("1\t山田\t東京\n2\t田中,一\t大阪\n"));
        window.importEntries([&](QDialog &dialog) {
            // Taken here, once the window has stored its fresh panel into the table.
            before = tableCells(*window.sheet);
            click(dialog, "chooseListFileButton");
            QVERIFY(!dialog.findChild<QPushButton *>(QStringLiteral("importEntriesButton"))
                             ->isEnabled());
            QCOMPARE(preview(dialog)->rowCount(), 0);

            click(dialog, "pasteListButton");
            QCOMPARE(text(dialog, "listSourceText"), QStringLiteral("貼り付けたセル（2行）"));
            QAbstractItemModel *rows = preview(dialog);
            QCOMPARE(rows->rowCount(), 2);
            QCOMPARE(rows->index(0, 3).data().toString(), QStringLiteral("山田"));
            QCOMPARE(rows->index(1, 1).data().toString(),
                     QStringLiteral("カンマを含む項目があります: 田中,一"));
            click(dialog, "cancelImportButton");
        });
        QVERIFY(window.dialogs.allAnswered());
        QCOMPARE(window.dialogs.asked().at(1).text,
                 QStringLiteral("参加者リストの列数が多すぎます（最大1000列）"));
        QCOMPARE(tableCells(*window.sheet), before);
    }

    // A Shift-JIS list is read as such; the operator's pick of another encoding rereads it,
    // and its rows, the header no longer read as one, then say their bytes cannot be read.
    void theEncodingIsDetectedAndCanBePicked()
    {
        Window window;
        QString list = QStringLiteral("ゼッケン,氏名,所属\r\n");
        for (int i = 1; i <= 20; ++i)
            list += QStringLiteral("%1,山田 太郎,東京アーチェリー協会\r\n").arg(i);
        window.dialogs.file(window.writeFile(QStringLiteral("sjis.csv"), cp932(list)));
        window.importEntries([](QDialog &dialog) {
            click(dialog, "chooseListFileButton");
            QCOMPARE(text(dialog, "listSourceText"),
                     QStringLiteral("sjis.csv（文字コード Shift_JIS、21行）"));
            QCOMPARE(preview(dialog)->index(0, 3).data().toString(), QStringLiteral("山田 太郎"));
            dialog.findChild<QComboBox *>(QStringLiteral("encodingBox"))
                    ->setCurrentText(QStringLiteral("UTF-8"));
            QCOMPARE(text(dialog, "listSourceText"),
                     QStringLiteral("sjis.csv（文字コード UTF-8、21行）"));
            QCOMPARE(text(dialog, "importSummaryText"),
                     QStringLiteral("0 名を読み込みます（読み込めない行 21）"));
            QCOMPARE(preview(dialog)->index(0, 1).data().toString(),
                     QStringLiteral("読めないバイトがあります（文字コードを確かめてください）"));
        });
        QVERIFY(window.dialogs.allAnswered());
    }

    // Replacing asks to save first: a cancelled save dialog leaves the table as it was; once
    // the operator declines to save, the pasted archers are the table's only ones.
    void replaceAsksToSaveFirst()
    {
        Window window;
        window.sheet->scoreTable.setCell(TableCol::Name, 3, cp932(QStringLiteral("既存")));
        QApplication::clipboard()->setText(QStringLiteral("ゼッケン\t氏名\n8\t佐藤\n"));
        const auto replace = [](QDialog &dialog) {
            click(dialog, "pasteListButton");
            dialog.findChild<QRadioButton *>(QStringLiteral("replaceEntriesButton"))
                    ->setChecked(true);
            QCOMPARE(text(dialog, "importSummaryText"),
                     QStringLiteral("1 名を読み込みます（読み込めない行 0）"));
            click(dialog, "importEntriesButton");
        };
        window.dialogs.answer(DialogButton::Yes).file(std::nullopt);
        window.importEntries(replace);
        QCOMPARE(window.sheet->scoreTable.cell(TableCol::Name, 3), cp932(QStringLiteral("既存")));
        window.dialogs.answer(DialogButton::No);
        window.importEntries(replace);
        QVERIFY(window.dialogs.allAnswered());
        QCOMPARE(window.dialogs.asked().at(0).text,
                 QStringLiteral("現在編集中のシートを保存しますか"));
        QCOMPARE(window.sheet->scoreTable.cell(TableCol::Name, 1), cp932(QStringLiteral("佐藤")));
        QCOMPARE(window.sheet->scoreTable.cell(TableCol::Name, 3), QByteArray());
        QCOMPARE(sheetArcherCount(*window.sheet), 1);
    }

    // The format follows the chosen file's name; a name without one gets a workbook.
    void exportsInTheChosenFormat()
    {
        Window window;
        window.sheet->scoreTable.setCell(TableCol::Bib, 1, "7");
        window.sheet->scoreTable.setCell(TableCol::Name, 1, cp932(QStringLiteral("山田")));
        window.sheet->scoreTable.setCell(TableCol::Total, 1, "30");
        const QString folder = window.home.path() + QLatin1Char('/');
        window.dialogs.file(folder + "r").file(folder + "r.csv").file(folder + "r.json");
        for (int i = 0; i < 3; ++i)
            window.form->action("actionExportResults")->trigger();
        QVERIFY(window.dialogs.allAnswered());
        const auto read = [&](const char *name) {
            QFile file(folder + QLatin1String(name));
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        QVERIFY(read("r.xlsx").startsWith("PK"));
        QVERIFY(read("r.csv").contains(QStringLiteral("\r\n7,山田,,30,").toUtf8()));
        QVERIFY(read("r.json").contains(QStringLiteral("山田").toUtf8()));
    }
};

QTEST_MAIN(TestExchangeItems)
#include "test_exchangeitems.moc"
