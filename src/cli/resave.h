#pragma once

#include "command.h"

namespace velquon::cli {

// velquon-cli resave IN OUT: loads a sheet file and writes it back with commas.
class Resave : public Command
{
public:
    QString name() const override { return QStringLiteral("resave"); }
    QString synopsis() const override { return QStringLiteral("IN.csv OUT.csv"); }
    int execute(const QStringList &arguments, QTextStream &out, QTextStream &err) const override;
};

} // namespace velquon::cli
