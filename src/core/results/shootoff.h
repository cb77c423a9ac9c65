#pragma once

#include "results/tiebreak.h"

#include <QByteArray>

#include <optional>
#include <vector>

namespace velquon {

class StringGrid;

// An archer as a shoot-off names them: the bib and name cells of their row.
struct ShootOffArcher
{
    QByteArray bib;
    QByteArray name;

    bool operator==(const ShootOffArcher &) const = default;
};

// The order a shoot-off gave archers tied on every key of the ranking, winner first.
struct ShootOff
{
    std::vector<ShootOffArcher> order;

    bool operator==(const ShootOff &) const = default;
};

using ShootOffs = std::vector<ShootOff>;

ShootOffArcher shootOffArcher(const StringGrid &table, int row);

// The last row of the run of rows from `row` on that are equal, as exact texts, in every
// ranking key of the rule.
int tiedRunEnd(const StringGrid &table, TieBreakRule rule, int row);

// The places (0 = the winner) one shoot-off gives the archers of rows first to last: found
// when a single shoot-off names each of them exactly once and no two of them the same.
// A run that no shoot-off names completely (an archer joined the tie after it, an archer was
// renamed) stays unresolved.
std::optional<std::vector<int>>
shootOffPlaces(const StringGrid &table, int first, int last, const ShootOffs &shootOffs);

// The last key of the score order: every run of archer rows tied by the rule that a
// shoot-off resolves is put in the shoot-off's order. The current row follows its archer.
void applyShootOffs(StringGrid &table, TieBreakRule rule, const ShootOffs &shootOffs);

// Records the order of archers for the shoot-off among them: replaces every shoot-off that
// names one of them, so an archer is in one shoot-off at most. An order of fewer than two
// archers only removes.
void recordShootOff(ShootOffs &shootOffs, const ShootOff &shootOff);

} // namespace velquon
