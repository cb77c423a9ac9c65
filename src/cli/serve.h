#pragma once

#include "command.h"

namespace velquon::cli {

// velquon-cli serve SHEET.csv [--port N] [--listen ADDR] [--top N] [--hide-names]: the live
// results server for a results PC apart from the scoring table. It serves the sheet file on
// ADDR (127.0.0.1 unless given) and port N (8080 unless given), follows the file whenever a
// program saves it, and runs until it is stopped. --hide-names publishes bibs and
// affiliations only.
class Serve : public Command
{
public:
    QString name() const override { return QStringLiteral("serve"); }
    QString synopsis() const override
    {
        return QStringLiteral("SHEET.csv [--port N] [--listen ADDR] [--top N] [--hide-names]");
    }
    int execute(const QStringList &arguments, QTextStream &out, QTextStream &err) const override;
};

} // namespace velquon::cli
