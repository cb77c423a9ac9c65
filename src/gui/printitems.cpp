/*
 * Drives one GridPrinter aimed at the sheet's score table through three outputs: a direct print, a
 * preview dialog and a PDF export. Each output sets the printer's repeated columns just before it
 * prints, so the shared printer holds whatever the last output set. The repeat-names item, once
 * handed over, supplies that choice and saves its toggles to the settings file. The settings
 * write, the preview's painting and the PDF print run through runCommand with the window's
 * dialogs.
 */
#include "printitems.h"

#include "commandrunner.h"

#include "desktopprinter.h"
#include "paintercanvas.h"
#include "pdfoutput.h"
#include "publish/pdfexport.h"
#include "settings/printsettings.h"
#include "sheet/layout.h"
#include "sheet/sheet.h"

#include <QAction>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTableView>
#include <QToolBar>

namespace velquon {

PrintItems::PrintItems(Sheet &sheet, UserDialogs &dialogs, QTableView *scoreTable, QWidget *window)
    : QObject(window)
    , m_dialogs(dialogs)
    , scoreTable(scoreTable)
    , m_window(window)
{
    // The grid printer holds a pointer to the sheet's table, so the sheet must outlive this
    // object.
    m_gridPrinter.targetGrid = &sheet.scoreTable;
}

void PrintItems::setPrinter(Printer *printer)
{
    m_printer = printer;
}

void PrintItems::useRepeatNamesItem(QAction *item, const QString &settingsFileName)
{
    m_repeatNames = item;
    item->setCheckable(true);
    item->setChecked(readRepeatNames(settingsFileName));
    item->setEnabled(true);
    // The file name is captured by value because the lambda runs long after this call returns.
    connect(item, &QAction::toggled, this, [this, settingsFileName](bool on) {
        runCommand(m_dialogs, [&] { writeRepeatNames(settingsFileName, on); });
    });
}

int PrintItems::repeatedCols() const
{
    // The columns that tell the archers apart: bib and name.
    return m_repeatNames && m_repeatNames->isChecked() ? TableCol::Name + 1 : 0;
}

QSize PrintItems::tableDpi() const
{
    return QSize(scoreTable->logicalDpiX(), scoreTable->logicalDpiY());
}

void PrintItems::printTable()
{
    // Reset because previews and PDF exports leave their own value in the shared printer.
    m_gridPrinter.repeatedCols = 0;
    if (m_printer) {
        printScoreTable(m_gridPrinter, *m_printer);
        return;
    }
    DesktopPrinter printer(tableDpi(), scoreTable->font());
    printScoreTable(m_gridPrinter, printer);
}

void PrintItems::previewPrint()
{
    // The default printer's page when there is one; the user may print from the preview.
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    const auto printer = info.isNull() ? std::make_unique<QPrinter>(QPrinter::HighResolution)
                                       : std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    printer->setDocName(QString());
    // The margins are the grid printer's, measured from the printable area.
    printer->setPageLayout(printableAreaLayout(printer->pageLayout()));
    QPrintPreviewDialog preview(printer.get(), m_window);
    preview.setObjectName(QStringLiteral("printPreview"));
    preview.setWindowTitle(QStringLiteral("印刷プレビュー"));
    if (m_repeatNames) {
        // The choice beside the preview's own tools: the pages follow it at once.
        if (auto *tools = preview.findChild<QToolBar *>()) {
            tools->addSeparator();
            // This is the same action as in the File menu, so toggling it here also saves the
            // setting.
            tools->addAction(m_repeatNames);
        }
        // The stack-held dialog is the connection's context, so the connection ends when the
        // dialog is destroyed at return.
        connect(m_repeatNames, &QAction::toggled, &preview, [&preview] {
            if (auto *pages = preview.findChild<QPrintPreviewWidget *>())
                pages->updatePreview();
        });
    }
    // Qt asks for a repaint on each preview update, so the repeat-names choice is read again every
    // time.
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter *target) {
        runCommand(m_dialogs, [&] {
            m_gridPrinter.repeatedCols = repeatedCols();
            PainterCanvas canvas(*target, tableDpi(), scoreTable->font());
            m_gridPrinter.print(canvas);
            canvas.finish();
        });
    });
    preview.exec();
}

std::optional<QString> PrintItems::printToPdfFile()
{
    return exportPdf(m_dialogs, [this] {
        m_gridPrinter.repeatedCols = repeatedCols();
        return printToPdf(m_gridPrinter, tableDpi(), scoreTable->font(), pdfPageLayout(), kPdfDpi);
    });
}

} // namespace velquon
