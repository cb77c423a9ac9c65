#pragma once

#include "command.h"

namespace velquon::cli {

// velquon-cli sort IN OUT --column C [style] [--descending] [--ignore-case]: one
// sortByColumn on the sheet's archer rows, written to OUT.
class Sort : public Command
{
public:
    QString name() const override { return QStringLiteral("sort"); }
    QString synopsis() const override;
    int execute(const QStringList &arguments, QTextStream &out, QTextStream &err) const override;
};

} // namespace velquon::cli
