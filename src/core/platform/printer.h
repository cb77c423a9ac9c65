#pragma once

#include <functional>

namespace velquon {

class PrintCanvas;

// The desktop's default printer, one document at a time.
class Printer
{
public:
    virtual ~Printer() = default;
    // Opens a document with an empty title and its first sheet on the default printer;
    // "デフォルト プリンタが存在しません" when the desktop has none. The canvas lives until
    // endDocument().
    virtual PrintCanvas &beginDocument() = 0;
    // Closes the document and hands it to the print system; a job the print system refuses
    // is a Failure carrying its reason.
    virtual void endDocument() = 0;
};

// One document on the printer: `draw` fills the canvas, then the document is closed. When
// drawing fails, the sheets already drawn are still sent and the drawing's failure is the one
// reported.
void printDocument(Printer &printer, const std::function<void(PrintCanvas &)> &draw);

} // namespace velquon
