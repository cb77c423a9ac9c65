#pragma once

#include "command.h"

namespace velquon::cli {

// velquon-cli print IN.csv OUT.pdf [--repeat-names]: the sheet's score table as the "印刷"
// menu prints it, into a PDF (A4 portrait, a 300 dpi device, the screen taken as 96 dpi), one
// page per sheet. With --repeat-names every sheet starts with the bib and name columns.
class Print : public Command
{
public:
    QString name() const override { return QStringLiteral("print"); }
    QString synopsis() const override { return QStringLiteral("IN.csv OUT.pdf [--repeat-names]"); }
    int execute(const QStringList &arguments, QTextStream &out, QTextStream &err) const override;
};

} // namespace velquon::cli
