#include "rank.h"

#include "files/sheetloader.h"
#include "grid/sortgrid.h"
#include "results/rankings.h"
#include "sheet/layout.h"

#include <QCommandLineParser>

#include <algorithm>
#include <iterator>

namespace velquon::cli {

namespace {

struct OrderName
{
    const char *name;
    RankingOrder order;
};

// In menu order.
constexpr OrderName kOrders[] = {
        {"score", RankingOrder::Score},
        {"score-ranks", RankingOrder::ScoreWithRanks},
        {"affiliation", RankingOrder::Affiliation},
        {"bib", RankingOrder::Bib},
        {"name", RankingOrder::Name},
        {"distance-a", RankingOrder::DistanceA},
        {"distance-b", RankingOrder::DistanceB},
        {"distance-c", RankingOrder::DistanceC},
        {"distance-d", RankingOrder::DistanceD},
};

QString orderNames()
{
    QStringList names;
    for (const OrderName &order : kOrders)
        names << QString::fromLatin1(order.name);
    return names.join(QLatin1Char('|'));
}

} // namespace

QString Rank::synopsis() const
{
    return orderNames() + QStringLiteral(" IN.csv OUT.csv");
}

int Rank::execute(const QStringList &arguments, QTextStream &, QTextStream &err) const
{
    QCommandLineParser parser;
    if (!parser.parse(QStringList{QStringLiteral("velquon-cli")} + arguments))
        return usageError(parser.errorText(), err);
    const QStringList positionals = parser.positionalArguments();
    if (positionals.size() != 3)
        return usageError(QStringLiteral("rank expects an order and 2 file names"), err);
    if (emptyPositional(positionals, err))
        return ExitUsage;
    const auto found
            = std::find_if(std::begin(kOrders), std::end(kOrders), [&](const OrderName &o) {
                  return positionals.at(0) == QLatin1String(o.name);
              });
    if (found == std::end(kOrders))
        return usageError(QStringLiteral("unknown order '%1'").arg(positionals.at(0)), err);

    return guarded(err, [&] {
        // A bare table: no selection handler and no panel, so no archer is loaded.
        SortGrid table(TableCol::Count, 2, 0, 1);
        loadSheetTable(table, positionals.at(1));
        rankTable(table, found->order, nullptr);
        table.SaveToFile(positionals.at(2), ',');
    });
}

} // namespace velquon::cli
