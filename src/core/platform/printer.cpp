/*
 * Prints one document and closes it whether or not drawing throws.
 */
#include "printer.h"

#include "text/failure.h"

namespace velquon {

void printDocument(Printer &printer, const std::function<void(PrintCanvas &)> &draw)
{
    PrintCanvas &canvas = printer.beginDocument();
    try {
        draw(canvas);
    } catch (...) {
        // A Failure from closing is dropped, so the drawing's own exception is the one rethrown.
        try {
            printer.endDocument();
        } catch (const Failure &) {
        }
        throw;
    }
    printer.endDocument();
}

} // namespace velquon
