#pragma once

#include "command.h"

namespace velquon::cli {

// velquon-cli html IN OUT [--layout K] [--title TEXT] [--labels L1,L2,L3,L4]: the results
// page of the sheet in layout K (0 to 7, default 0), the same bytes the window's
// "HTMLファイルの作成" writes for that table, title and distance labels (default A to D).
class Html : public Command
{
public:
    QString name() const override { return QStringLiteral("html"); }
    QString synopsis() const override
    {
        return QStringLiteral("IN.csv OUT.html [--layout K] [--title TEXT] [--labels L1,L2,L3,L4]");
    }
    int execute(const QStringList &arguments, QTextStream &out, QTextStream &err) const override;
};

} // namespace velquon::cli
