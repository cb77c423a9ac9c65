#pragma once

#include "command.h"

namespace velquon::cli {

// velquon-cli import LIST OUT [--map bib=1,name=2,...] [--encoding NAME]: a new sheet whose
// archers are the entry list's rows that can be taken; every refused row is listed on
// standard error with its reason. Fails, writing nothing, when no row can be taken.
class Import : public Command
{
public:
    QString name() const override { return QStringLiteral("import"); }
    QString synopsis() const override
    {
        return QStringLiteral(
                "LIST.csv OUT.csv [--map bib=1,name=2,affiliation=3,remark1=4] [--encoding NAME]");
    }
    int execute(const QStringList &arguments, QTextStream &out, QTextStream &err) const override;
};

} // namespace velquon::cli
