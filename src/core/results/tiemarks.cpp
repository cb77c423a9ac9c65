/*
 * Decides which shared ranks the score table marks, limited to the places the operator typed, and
 * lists the archers tied with a row for the shoot-off dialog.
 */
#include "tiemarks.h"

#include "grid/stringgrid.h"
#include "text/numbers.h"

#include <QList>

#include <algorithm>

namespace velquon {

std::vector<int> tieMarkPlaces(QByteArrayView text)
{
    std::vector<int> places;
    QByteArray normalized = text.toByteArray();
    // Example: "3,, 8 x" becomes "3   8 x", is simplified to "3 8 x" and split into "3", "8", "x",
    // giving {3, 8}; zero and negatives are dropped.
    normalized.replace(',', ' ');
    for (const QByteArray &word : normalized.simplified().split(' ')) {
        int place = 0;
        if (tryStrToInt(word, &place) && place > 0)
            places.push_back(place);
    }
    return places;
}

bool isTieMarked(const SharedRank &rank, const std::vector<int> &places)
{
    if (!rank.shared())
        return false;
    return places.empty() || std::any_of(places.begin(), places.end(), [&](int place) {
               return rank.crossesPlace(place);
           });
}

QString tieMarkText(const SharedRank &rank)
{
    return QStringLiteral("同順位 %1 名（%2 位）").arg(rank.count).arg(rank.rank);
}

ShootOff tiedArchers(const StringGrid &table, TieBreakRule rule, int row, int *rank)
{
    const std::span<const int> keys = rankingKeys(rule);
    const auto tiedWithAbove = [&](int r) {
        return std::all_of(keys.begin(), keys.end(), [&](int col) {
            return table.cellView(col, r - 1) == table.cellView(col, r);
        });
    };
    int first = row;
    // Walks up while the row above equals this one in every key, never past row 1; e.g. with rows
    // 3 to 5 tied and row 4 given, *rank is 3 and rows 3, 4 and 5 are listed.
    while (first > 1 && tiedWithAbove(first))
        --first;
    *rank = first;
    ShootOff tied;
    for (int r = first; r <= tiedRunEnd(table, rule, first); ++r)
        tied.order.push_back(shootOffArcher(table, r));
    return tied;
}

std::vector<std::optional<SharedRank>> markedTies(const SortGrid &table,
                                                  TieBreakRule rule,
                                                  const ShootOffs &shootOffs,
                                                  QByteArrayView places)
{
    const std::vector<int> named = tieMarkPlaces(places);
    std::vector<std::optional<SharedRank>> marks;
    // The places are parsed once; each element sharedRanks yields gets one entry, in its order.
    for (const SharedRank &rank : sharedRanks(table, rule, shootOffs)) {
        if (isTieMarked(rank, named))
            marks.emplace_back(rank);
        else
            marks.emplace_back();
    }
    return marks;
}

} // namespace velquon
