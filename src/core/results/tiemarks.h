#pragma once

#include "results/rankings.h"

#include <QByteArrayView>
#include <QString>

#include <optional>
#include <vector>

namespace velquon {

// The places the operator names for tie marks, as typed: whole numbers above 0 apart by
// commas or blanks ("8", "3, 8"); anything else in the text is left out.
std::vector<int> tieMarkPlaces(QByteArrayView text);

// Whether the score table marks the archer's rank as shared: every shared rank when no place
// is named, otherwise only a tie that stands across one of the places.
bool isTieMarked(const SharedRank &rank, const std::vector<int> &places);

// The mark's tooltip: 「同順位 3 名（2 位）」.
QString tieMarkText(const SharedRank &rank);

// The archers tied with the one in `row` on every key of the rule, in their present order,
// as the shoot-off dialog lists them, and in *rank the row of the first of them. Fewer than
// two archers when the row is tied with no one.
ShootOff tiedArchers(const StringGrid &table, TieBreakRule rule, int row, int *rank);

// The ties to mark in a table just put in score order, one entry per archer row (index 0 is
// row 1): the shared rank where it is marked, nullopt elsewhere.
std::vector<std::optional<SharedRank>> markedTies(const SortGrid &table,
                                                  TieBreakRule rule,
                                                  const ShootOffs &shootOffs,
                                                  QByteArrayView places);

} // namespace velquon
