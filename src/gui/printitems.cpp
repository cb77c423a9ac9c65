#include "printitems.h"

#include "commandrunner.h"

#include "desktopprinter.h"
#include "paintercanvas.h"
#include "pdfoutput.h"
#include "publish/pdfexport.h"
#include "sheet/sheet.h"

#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTableView>

namespace velquon {

PrintItems::PrintItems(Sheet &sheet, UserDialogs &dialogs, QTableView *scoreTable, QWidget *window)
    : QObject(window)
    , m_dialogs(dialogs)
    , scoreTable(scoreTable)
    , m_window(window)
{
    m_gridPrinter.targetGrid = &sheet.scoreTable;
}

void PrintItems::setPrinter(Printer *printer)
{
    m_printer = printer;
}

QSize PrintItems::tableDpi() const
{
    return QSize(scoreTable->logicalDpiX(), scoreTable->logicalDpiY());
}

void PrintItems::printTable()
{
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
    QPrintPreviewDialog preview(printer.get(), m_window);
    preview.setObjectName(QStringLiteral("printPreview"));
    preview.setWindowTitle(QStringLiteral("印刷プレビュー"));
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter *target) {
        runCommand(m_dialogs, [&] {
            PainterCanvas canvas(*target, tableDpi(), scoreTable->font());
            m_gridPrinter.print(canvas);
            canvas.finish();
        });
    });
    preview.exec();
}

void PrintItems::printToPdfFile()
{
    exportPdf(m_dialogs, [this] {
        return printToPdf(m_gridPrinter, tableDpi(), scoreTable->font(), pdfPageLayout(), kPdfDpi);
    });
}

} // namespace velquon
