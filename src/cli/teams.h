#pragma once

#include "command.h"

namespace velquon::cli {

// velquon-cli teams IN OUT [--top N]: the team totals of the sheet, written to OUT as the
// summary grid (header row included) in the sheet format.
class Teams : public Command
{
public:
    QString name() const override { return QStringLiteral("teams"); }
    QString synopsis() const override { return QStringLiteral("IN.csv OUT.csv [--top N]"); }
    int execute(const QStringList &arguments, QTextStream &out, QTextStream &err) const override;
};

} // namespace velquon::cli
