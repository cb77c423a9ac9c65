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

// The ties to mark in a table just put in score order, one entry per archer row (index 0 is
// row 1): the shared rank where it is marked, nullopt elsewhere.
std::vector<std::optional<SharedRank>> markedTies(const SortGrid &table,
                                                  TieBreakRule rule,
                                                  const ShootOffs &shootOffs,
                                                  QByteArrayView places);

} // namespace velquon
