#pragma once

#include "command.h"

namespace velquon::cli {

// velquon-cli scorecards IN.csv OUT.pdf [--per-page 1|2|4] [--rows FROM-TO]: a score card for
// every archer of the sheet (or of table rows FROM to TO, row 1 the first archer), in table
// order, into a PDF of A4 portrait pages; the distance labels come from the sheet's header.
class ScoreCards : public Command
{
public:
    QString name() const override { return QStringLiteral("scorecards"); }
    QString synopsis() const override
    {
        return QStringLiteral("IN.csv OUT.pdf [--per-page 1|2|4] [--rows FROM-TO]");
    }
    int execute(const QStringList &arguments, QTextStream &out, QTextStream &err) const override;
};

} // namespace velquon::cli
