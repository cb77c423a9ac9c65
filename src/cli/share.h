#pragma once

#include "command.h"

namespace velquon::cli {

// The two verbs of shared entry, on a tournament of a PostgreSQL server named by a
// postgresql:// URL (the password from the URL, or as libpq finds it: PGPASSWORD,
// ~/.pgpass; never printed):
//   velquon-cli share URL TOURNAMENT IN.csv   uploads the sheet as a new shared tournament
//   velquon-cli fetch URL TOURNAMENT OUT.csv  writes the tournament as the sheet file the
//                                             program saves for the same table
class ShareVerb : public Command
{
public:
    QString synopsis() const override;
    int execute(const QStringList &arguments, QTextStream &out, QTextStream &err) const override;

protected:
    virtual void work(const QString &url,
                      const QString &tournament,
                      const QString &file,
                      QTextStream &err) const = 0;
};

class Share : public ShareVerb
{
public:
    QString name() const override { return QStringLiteral("share"); }

protected:
    void work(const QString &url,
              const QString &tournament,
              const QString &file,
              QTextStream &err) const override;
};

class Fetch : public ShareVerb
{
public:
    QString name() const override { return QStringLiteral("fetch"); }

protected:
    void work(const QString &url,
              const QString &tournament,
              const QString &file,
              QTextStream &err) const override;
};

} // namespace velquon::cli
