/*
 * Checks the print, print-preview and PDF actions of the main window. TestPrinter replaces the
 * default printer through setPrinter: it records every sheet on a RecordingCanvas, and can throw
 * Failure from either end of the job. Preview tests reach the modal QPrintPreviewDialog through a
 * zero-delay timer that fires inside its event loop. PDF tests read the written file, one of them
 * through the external pdftotext tool. Sheets of 150 archers come from a file opened through the
 * scripted Open action; the other tests print the sheet a new window starts with.
 */
#include "startedwindow.h"

#include "../core/recordingcanvas.h"

#include "platform/printer.h"

#include <QAction>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QTimer>
#include <QToolBar>
#include <QtTest>

using namespace velquon;

namespace {

// Stands in for the default printer: records the document at A4, 300 dpi from a 96 dpi
// screen, or fails the way the desktop's printer can.
class TestPrinter : public Printer
{
public:
    RecordingCanvas canvas{DeviceMetrics{300, 300, 96, 96, 2480, 3508}};
    // Records "begin" and "end" in call order, so a test can check that each was called exactly
    // once and in sequence.
    QStringList calls;
    // An empty string means success; any other text is thrown as the Failure message.
    QString beginFailure;
    QString endFailure;

    // Returns the printer's own canvas, so the recorded sheets stay readable after the print
    // action ends.
    PrintCanvas &beginDocument() override
    {
        calls << QStringLiteral("begin");
        if (!beginFailure.isEmpty())
            throw Failure(beginFailure);
        return canvas;
    }
    void endDocument() override
    {
        calls << QStringLiteral("end");
        if (!endFailure.isEmpty())
            throw Failure(endFailure);
    }
};

// A sheet of `archers` rows under the header.
QByteArray sheetOf(int archers)
{
    // The header is cp932-encoded; each row is bib n with the name "archer" followed by n.
    QByteArray content = cp932(QStringLiteral("ゼッケン,氏名")) + "\r\n";
    for (int bib = 1; bib <= archers; ++bib)
        content += QByteArray::number(bib) + ",archer" + QByteArray::number(bib)
                   + ",,0,,,,,144,0,0\r\n";
    return content;
}

} // namespace

class TestPrint : public QObject
{
    Q_OBJECT

private slots:
    void menuOffersPrintPreviewAndPdfAfterPrint()
    {
        Started started("");
        for (const char *name : {"actionPrint", "actionPrintPreview", "actionPrintToPdf"})
            QVERIFY2(started.form->action(name)->isEnabled(), name);
        QCOMPARE(started.form->action("actionPrintPreview")->text(),
                 QStringLiteral("印刷プレビュー"));
        QCOMPARE(started.form->action("actionPrintToPdf")->text(),
                 QStringLiteral("PDFファイルに出力"));
    }

    void printSendsEverySheetOfTheTableToTheDefaultPrinter()
    {
        Started started("", {{QStringLiteral("long.csv"), sheetOf(150)}});
        ScriptedDialogs dialogs;
        // No declines saving the start sheet; the file answer opens the 150-archer sheet.
        dialogs.answer(DialogButton::No).file(started.folder + QStringLiteral("/long.csv"));
        started.form->setDialogs(&dialogs);
        started.form->action("actionOpenSheet")->trigger();
        TestPrinter printer;
        started.form->setPrinter(&printer);
        started.form->action("actionPrint")->trigger();

        QCOMPARE(printer.calls, QStringList({"begin", "end"}));
        // 38 columns of 66 and 42 screen pixels need three sheets across, 150 archers three down.
        QCOMPARE(printer.canvas.sheets.size(), size_t(9));
        for (const auto &sheet : printer.canvas.sheets)
            QVERIFY(!sheet.texts.empty());
        // Sheets run down before across. With repeated names off, the second sheet of the 20-row
        // table does not start with the bib heading, yet sheet 1 here does. So it is the second
        // sheet down the first strip, whose first text is again the header.
        QCOMPARE(printer.canvas.sheets[0].texts[0].text,
                 cp932(QStringLiteral("ゼッケン")).toStdString());
        QCOMPARE(printer.canvas.sheets[1].texts[0].text,
                 cp932(QStringLiteral("ゼッケン")).toStdString());
        QVERIFY(dialogs.allAnswered());
    }

    void printFailuresAreShownInTheErrorBox_data()
    {
        QTest::addColumn<QString>("beginFailure");
        QTest::addColumn<QString>("endFailure");
        QTest::newRow("no default printer")
                << QStringLiteral("デフォルト プリンタが存在しません") << QString();
        QTest::newRow("job refused")
                << QString()
                << QStringLiteral("印刷できません: lp: The printer is not accepting jobs.");
    }

    void printFailuresAreShownInTheErrorBox()
    {
        QFETCH(QString, beginFailure);
        QFETCH(QString, endFailure);
        Started started("");
        ScriptedDialogs dialogs;
        // The single Ok answers the error box. Since only one failure is set per row, the box's
        // text equals that message alone.
        dialogs.answer(DialogButton::Ok);
        started.form->setDialogs(&dialogs);
        TestPrinter printer;
        printer.beginFailure = beginFailure;
        printer.endFailure = endFailure;
        started.form->setPrinter(&printer);
        started.form->action("actionPrint")->trigger();
        QCOMPARE(dialogs.asked().size(), 1);
        QCOMPARE(dialogs.asked()[0].kind, DialogRequest::Kind::Error);
        QCOMPARE(dialogs.asked()[0].text, beginFailure + endFailure);
    }

    void pdfOutputWritesThePrintedPages()
    {
        Started started("");
        ScriptedDialogs dialogs;
        const QString pdf = started.folder + QStringLiteral("/table.pdf");
        dialogs.file(pdf);
        started.form->setDialogs(&dialogs);
        started.form->action("actionPrintToPdf")->trigger();
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY(bytes.startsWith("%PDF-"));
        // The 20-row table is three sheets across.
        QCOMPARE(QString::fromLatin1(bytes).count(
                         QRegularExpression(QStringLiteral("/Type\\s*/Page\\b"))),
                 3);
        QVERIFY(dialogs.allAnswered());
    }

    // The bib and name on every sheet: chosen in the menu or the preview's tool bar, kept in
    // the settings file, followed by the PDF output and the preview; 印刷 stays as it is.
    void repeatNamesChoiceReachesPreviewAndPdfOnly()
    {
        Started started("");
        QAction *choice = started.form->action("actionRepeatNames");
        QVERIFY(choice->isEnabled());
        QVERIFY(choice->isCheckable());
        QVERIFY(!choice->isChecked());
        QCOMPARE(choice->text(), QStringLiteral("ゼッケンと氏名を各ページに印刷"));

        // In the preview: the tool bar carries the choice, which is then kept.
        bool offered = false;
        // Runs inside the preview's modal loop. It checks that the tool bar carries the very same
        // QAction as the menu, toggles it there, and rejects the preview so trigger() returns.
        QTimer::singleShot(0, this, [&] {
            auto *preview = qobject_cast<QPrintPreviewDialog *>(QApplication::activeModalWidget());
            if (!preview)
                return;
            auto *tools = preview->findChild<QToolBar *>();
            offered = tools && tools->actions().contains(choice);
            if (offered)
                choice->trigger();
            preview->reject();
        });
        started.form->action("actionPrintPreview")->trigger();
        QVERIFY(offered);
        QVERIFY(choice->isChecked());
        QFile settings(started.sheet->settingsFileName);
        QVERIFY(settings.open(QIODevice::ReadOnly));
        // Toggling the choice writes it to the settings file at once, under a [PRINT] section with
        // CRLF line ends.
        QVERIFY(settings.readAll().contains("[PRINT]\r\nRepeatNames=1\r\n"));

        // The PDF output's later sheets start with the bib column too.
        ScriptedDialogs dialogs;
        const QString pdf = started.folder + QStringLiteral("/table.pdf");
        dialogs.file(pdf);
        started.form->setDialogs(&dialogs);
        started.form->action("actionPrintToPdf")->trigger();
        QVERIFY(dialogs.allAnswered());
        QProcess text;
        // Extracts only page 2 as text to stdout. This needs pdftotext on the PATH, and
        // waitForFinished allows it up to 60 seconds.
        text.start(QStringLiteral("pdftotext"),
                   {QStringLiteral("-f"),
                    QStringLiteral("2"),
                    QStringLiteral("-l"),
                    QStringLiteral("2"),
                    pdf,
                    QStringLiteral("-")});
        QVERIFY(text.waitForFinished(60000));
        QVERIFY(QString::fromUtf8(text.readAllStandardOutput())
                        .contains(QStringLiteral("ゼッケン")));

        TestPrinter printer;
        started.form->setPrinter(&printer);
        started.form->action("actionPrint")->trigger();
        const std::string bib = cp932(QStringLiteral("ゼッケン")).toStdString();
        // The printer path ignores the choice: its second sheet still does not begin with the bib
        // heading.
        QCOMPARE(printer.canvas.sheets.size(), size_t(3));
        QCOMPARE(printer.canvas.sheets[0].texts[0].text, bib);
        QVERIFY(printer.canvas.sheets[1].texts[0].text != bib);
    }

    void previewShowsTheSheets()
    {
        Started started("");
        // Starts at -1, so the compare fails visibly if no preview dialog or preview widget is
        // found.
        int pages = -1;
        QTimer::singleShot(0, this, [&] {
            auto *preview = qobject_cast<QPrintPreviewDialog *>(QApplication::activeModalWidget());
            if (!preview)
                return;
            if (auto *widget = preview->findChild<QPrintPreviewWidget *>())
                pages = widget->pageCount();
            preview->reject();
        });
        started.form->action("actionPrintPreview")->trigger();
        QCOMPARE(pages, 3);
    }
};

QTEST_MAIN(TestPrint)
#include "test_print.moc"
