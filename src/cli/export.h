#pragma once

#include "command.h"

namespace velquon::cli {

// velquon-cli export IN.csv OUT.(xlsx|csv|json) [--top N]: the sheet's individual results
// and team totals (N = TeamTopCount) for other programs, in the format OUT's extension names.
class Export : public Command
{
public:
    QString name() const override { return QStringLiteral("export"); }
    QString synopsis() const override
    {
        return QStringLiteral("IN.csv OUT.(xlsx|csv|json) [--top N]");
    }
    int execute(const QStringList &arguments, QTextStream &out, QTextStream &err) const override;
};

} // namespace velquon::cli
