#pragma once

#include "command.h"

namespace velquon::cli {

// velquon-cli rank ORDER IN OUT: one individual ranking of the "集計" menu on the sheet's
// score table, run without an entry panel, written to OUT in the sheet format.
class Rank : public Command
{
public:
    QString name() const override { return QStringLiteral("rank"); }
    QString synopsis() const override;
    int execute(const QStringList &arguments, QTextStream &out, QTextStream &err) const override;
};

} // namespace velquon::cli
