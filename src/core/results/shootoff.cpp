/*
 * Puts rows tied on every ranking key into the order a recorded shoot-off gave them. tiedRunEnd
 * finds each run of tied rows, shootOffPlaces matches the run's archers by bib and name against
 * the recorded shoot-offs, and applyShootOffs reorders the run's rows by the places found.
 * recordShootOff keeps the list so that at most one recorded shoot-off names any given archer.
 */
#include "shootoff.h"

#include "grid/stringgrid.h"
#include "sheet/layout.h"

#include <algorithm>

namespace velquon {

ShootOffArcher shootOffArcher(const StringGrid &table, int row)
{
    return {table.cell(TableCol::Bib, row), table.cell(TableCol::Name, row)};
}

int tiedRunEnd(const StringGrid &table, TieBreakRule rule, int row)
{
    // Texts are compared exactly, so "10" and "010" are not a tie; end stops at the last row or
    // before the first row that differs in any key.
    const std::span<const int> keys = rankingKeys(rule);
    int end = row;
    while (end + 1 < table.rowCount() && std::all_of(keys.begin(), keys.end(), [&](int col) {
               return table.cellView(col, end) == table.cellView(col, end + 1);
           }))
        ++end;
    return end;
}

std::optional<std::vector<int>>
shootOffPlaces(const StringGrid &table, int first, int last, const ShootOffs &shootOffs)
{
    std::vector<ShootOffArcher> archers;
    for (int row = first; row <= last; ++row)
        archers.push_back(shootOffArcher(table, row));
    // The first shoot-off that names every archer of the run once, at distinct positions, gives
    // the places; later ones are not tried.
    for (const ShootOff &shootOff : shootOffs) {
        const auto &order = shootOff.order;
        std::vector<int> places;
        for (const ShootOffArcher &archer : archers) {
            const auto found = std::find(order.begin(), order.end(), archer);
            // An archer missing from this shoot-off, or named twice in it, ends the scan early, so
            // places comes out short and the shoot-off is skipped.
            if (found == order.end() || std::find(found + 1, order.end(), archer) != order.end())
                break;
            // Positions can skip numbers when the shoot-off names more archers than the run holds,
            // e.g. {3,0,2}; only their relative order is used.
            places.push_back(int(found - order.begin()));
        }
        if (places.size() != archers.size())
            continue;
        // Two rows with the same bib and name find the same position; the duplicate check on a
        // sorted copy rejects such a run.
        std::vector<int> sorted = places;
        std::sort(sorted.begin(), sorted.end());
        if (std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end())
            return places;
    }
    return std::nullopt;
}

void applyShootOffs(StringGrid &table, TieBreakRule rule, const ShootOffs &shootOffs)
{
    if (shootOffs.empty())
        return;
    for (int first = 1; first < table.rowCount();) {
        const int last = tiedRunEnd(table, rule, first);
        if (last > first) {
            if (std::optional<std::vector<int>> places
                = shootOffPlaces(table, first, last, shootOffs)) {
                // Moves the winner of the rest to the top of the rest, one place at a time.
                std::vector<int> &order = *places;
                // Example with places {2,0,1}: i=0 moves row first+1 to first and order becomes
                // {0,2,1}; i=1 moves row first+2 to first+1, giving {0,1,2}. std::rotate brings
                // the chosen place to index i and pushes those between down one, so order keeps
                // following the rows.
                for (int i = 0; i < int(order.size()); ++i) {
                    const auto best = std::min_element(order.begin() + i, order.end());
                    const int from = int(best - order.begin());
                    table.moveRow(first + from, first + i);
                    std::rotate(order.begin() + i, best, best + 1);
                }
            }
        }
        // A row tied with no one, or a run no shoot-off resolves, is passed over as it stands.
        first = last + 1;
    }
}

void recordShootOff(ShootOffs &shootOffs, const ShootOff &shootOff)
{
    // Example: with {A,B} and {C,D} recorded, recording {B,C} removes both before {B,C} is
    // appended.
    std::erase_if(shootOffs, [&](const ShootOff &recorded) {
        return std::any_of(
                shootOff.order.begin(), shootOff.order.end(), [&](const ShootOffArcher &archer) {
                    return std::find(recorded.order.begin(), recorded.order.end(), archer)
                           != recorded.order.end();
                });
    });
    if (shootOff.order.size() >= 2)
        shootOffs.push_back(shootOff);
}

} // namespace velquon
