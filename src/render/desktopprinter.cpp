/*
 * Prints by drawing pages into an in-memory PDF and piping it to an lp process. beginDocument
 * creates the buffer, PDF writer and canvas for the default printer and must come first. Callers
 * draw on the returned canvas, then endDocument finishes the PDF and submits it. It throws Failure
 * when lp cannot start, times out or exits with an error.
 */
#include "desktopprinter.h"

#include "paintercanvas.h"
#include "text/failure.h"

#include <QBuffer>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>

namespace velquon {

struct DesktopPrinter::Document
{
    QString printerName;
    // Members are destroyed in reverse order, so the canvas goes before the writer it paints on,
    // and the writer before the buffer it writes into.
    QBuffer buffer;
    std::unique_ptr<QPdfWriter> writer;
    std::unique_ptr<PainterCanvas> canvas;
};

DesktopPrinter::DesktopPrinter(QSize screenDpi, const QFont &font)
    : m_screenDpi(screenDpi)
    , m_font(font)
{}

DesktopPrinter::~DesktopPrinter() = default;

PrintCanvas &DesktopPrinter::beginDocument()
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        throw Failure(QStringLiteral("デフォルト プリンタが存在しません"));
    // The printer's own page size, printable area and resolution, as its driver reports them.
    const QPrinter printer(info, QPrinter::HighResolution);
    auto document = std::make_unique<Document>();
    document->printerName = info.printerName();
    document->buffer.open(QIODevice::WriteOnly);
    document->writer = std::make_unique<QPdfWriter>(&document->buffer);
    document->writer->setCreator(QStringLiteral("Velquon"));
    document->writer->setResolution(printer.resolution());
    document->writer->setPageLayout(printableAreaLayout(printer.pageLayout()));
    document->canvas = std::make_unique<PainterCanvas>(*document->writer, m_screenDpi, m_font);
    m_document = std::move(document);
    return *m_document->canvas;
}

void DesktopPrinter::endDocument()
{
    if (!m_document)
        return;
    // Taking ownership first leaves m_document empty even if finishing or submitting throws, so a
    // later endDocument does nothing.
    const std::unique_ptr<Document> document = std::move(m_document);
    document->canvas->finish();
    // The canvas goes before the writer it was drawn on, and the buffer is read only once both are
    // gone.
    document->canvas.reset();
    document->writer.reset();
    submitPrintJob(lpProgram, document->printerName, document->buffer.data());
}

QPageLayout printableAreaLayout(QPageLayout printerLayout)
{
    printerLayout.setMargins(printerLayout.minimumMargins());
    return printerLayout;
}

void submitPrintJob(const QString &lpProgram, const QString &printer, const QByteArray &document)
{
    QProcess lp;
    // The arguments go to lp as they are, never through a shell; the document comes on
    // standard input.
    lp.start(lpProgram, {QStringLiteral("-d"), printer, QStringLiteral("-t"), QString()});
    // Waits up to 10 seconds for lp to start and 60 for it to finish; a hung lp is killed before
    // the Failure is thrown.
    if (!lp.waitForStarted(10000))
        throw Failure(QStringLiteral("印刷できません: 印刷システムのコマンド %1 を起動できません")
                              .arg(lpProgram));
    lp.write(document);
    lp.closeWriteChannel();
    if (!lp.waitForFinished(60000)) {
        lp.kill();
        lp.waitForFinished(1000);
        throw Failure(QStringLiteral("印刷できません: 印刷システムが応答しません"));
    }
    if (lp.exitStatus() != QProcess::NormalExit || lp.exitCode() != 0) {
        // lp's own error text, when it gives any, becomes the Failure's reason.
        const QString reason = QString::fromLocal8Bit(lp.readAllStandardError()).trimmed();
        throw Failure(QStringLiteral("印刷できません: %1")
                              .arg(reason.isEmpty()
                                           ? QStringLiteral("印刷システムがジョブを受け付けません")
                                           : reason));
    }
}

} // namespace velquon
