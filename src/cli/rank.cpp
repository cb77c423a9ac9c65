/*
 * Runs the rank verb. It checks the order word and an optional tie-break rule, loads the score
 * table, ranks it in place with rankTable, and saves it with commas to OUT. kOrders maps the
 * command-line words to RankingOrder and also builds the synopsis.
 */
#include "rank.h"

#include "files/sheetloader.h"
#include "grid/sortgrid.h"
#include "results/rankings.h"
#include "sheet/layout.h"
#include "sheetio.h"

#include <QCommandLineParser>

namespace velquon::cli {

namespace {

// In menu order.
constexpr Named<RankingOrder> kOrders[] = {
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

} // namespace

// This yields "score|score-ranks|...|distance-d IN.csv OUT.csv [--tie-break RULE]", so an order
// added to kOrders appears in the usage text too.
QString Rank::synopsis() const
{
    return namesOf(kOrders) + QStringLiteral(" IN.csv OUT.csv [--tie-break RULE]");
}

int Rank::execute(const QStringList &arguments, QTextStream &, QTextStream &err) const
{
    QCommandLineParser parser;
    const QCommandLineOption tieBreakOption(
            QStringLiteral("tie-break"), QStringLiteral("tie-break rule"), QStringLiteral("RULE"));
    parser.addOption(tieBreakOption);
    // The verb takes three positionals (order, IN, OUT) and counts them itself below; the leading
    // program name is the element QCommandLineParser skips.
    if (!parser.parse(QStringList{QStringLiteral("velquon-cli")} + arguments))
        return usageError(parser.errorText(), err);
    const QStringList positionals = parser.positionalArguments();
    if (positionals.size() != 3)
        return usageError(QStringLiteral("rank expects an order and 2 file names"), err);
    // All three positionals, the order word included, are tested for being empty.
    if (emptyPositional(positionals, err))
        return ExitUsage;
    const Named<RankingOrder> *found = findNamed(kOrders, positionals.at(0));
    if (!found)
        return usageError(QStringLiteral("unknown order '%1'").arg(positionals.at(0)), err);
    // HitsTensXs is the rule used when --tie-break is absent.
    TieBreakRule rule = TieBreakRule::HitsTensXs;
    if (parser.isSet(tieBreakOption)) {
        const QStringList values = parser.values(tieBreakOption);
        const std::optional<TieBreakRule> named
                = values.size() == 1 ? tieBreakRuleNamed(values.front()) : std::nullopt;
        if (!named)
            return usageError(QStringLiteral("--tie-break expects one of %1")
                                      .arg(QStringLiteral("hits-tens-xs|tens-xs|xs-tens")),
                              err);
        rule = *named;
    }

    return guarded(err, [&] {
        // A bare table: no selection handler and no panel, so no archer is loaded.
        SortGrid table(TableCol::Count, 2, 0, 1);
        loadTable(table, positionals.at(1), err);
        // The table is ranked in place, and that same grid is what gets saved.
        rankTable(table, found->value, nullptr, rule);
        table.saveToFile(positionals.at(2), ',');
    });
}

} // namespace velquon::cli
