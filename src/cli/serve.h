#pragma once

#include "command.h"

namespace velquon::cli {

// velquon-cli serve SHEET.csv [--port N] [--listen ADDR] [--top N] [--hide-names]
// [--tie-break RULE]: the live results server on a sheet file, following the file as any
// program saves it, until SIGINT or SIGTERM. The batch tool hands the verb to velquon-serve,
// installed beside it, which takes the process over: the signals, the output and the exit
// status are that program's.
class Serve : public Command
{
public:
    QString name() const override { return QStringLiteral("serve"); }
    QString synopsis() const override
    {
        return QStringLiteral(
                "SHEET.csv [--port N] [--listen ADDR] [--top N] [--hide-names] [--tie-break RULE]");
    }
    int execute(const QStringList &arguments, QTextStream &out, QTextStream &err) const override;
};

} // namespace velquon::cli
