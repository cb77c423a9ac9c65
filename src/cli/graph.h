#pragma once

#include "command.h"

namespace velquon::cli {

// velquon-cli graph KIND IN OUT [--top N]: a team graph of the sheet. OUT ending in ".png"
// gets the chart as the graph window draws it; any other OUT the series table's team rows
// (team name and the 24 values) in the sheet format. A refusal writes nothing.
class Graph : public Command
{
public:
    QString name() const override { return QStringLiteral("graph"); }
    QString synopsis() const override;
    int execute(const QStringList &arguments, QTextStream &out, QTextStream &err) const override;
};

} // namespace velquon::cli
