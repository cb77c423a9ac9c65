#pragma once

#include "platform/printer.h"

#include <QByteArray>
#include <QFont>
#include <QPageLayout>
#include <QSize>
#include <QString>

#include <memory>

namespace velquon {

class PainterCanvas;

// The desktop's default CUPS printer. The document is drawn for the printer's page, margins
// and resolution into a PDF in memory and handed to CUPS by its lp client, whose verdict is
// reported: a printer that is stopped, rejects jobs or is gone is a Failure with CUPS's reason.
class DesktopPrinter : public Printer
{
public:
    // `screenDpi` and `font`: the resolution and font the printed grid is shown in.
    DesktopPrinter(QSize screenDpi, const QFont &font);
    ~DesktopPrinter() override;

    PrintCanvas &beginDocument() override;
    void endDocument() override;

    // The lp client to run; tests point it elsewhere.
    QString lpProgram = QStringLiteral("lp");

private:
    struct Document;
    QSize m_screenDpi;
    QFont m_font;
    std::unique_ptr<Document> m_document;
};

// The printer's page without the margins Qt adds by default, keeping only the printer's own
// unprintable edges: the device's paint area is then the printable area, from which the grid
// printer measures its margins.
QPageLayout printableAreaLayout(QPageLayout printerLayout);

// Hands a finished print file to CUPS for `printer` with an empty job title; a Failure
// carrying lp's message when CUPS refuses it or lp cannot be run.
void submitPrintJob(const QString &lpProgram, const QString &printer, const QByteArray &document);

} // namespace velquon
