#pragma once

#include "results/tiebreak.h"

#include <QByteArray>

#include <array>

namespace velquon {

// The settings keys of the tie-break group, beside "RADIO1" to "g2" on every page.
namespace TieKey {
inline constexpr char Rule[] = "TieBreak";
inline constexpr char OnPage[] = "TieTitle";
inline constexpr char Places[] = "TiePlaces";
} // namespace TieKey

// The program settings the main window holds for the whole run: read at start-up from
// section "SETTEI0", changed by the settings dialog.
struct ProgramSettings
{
    std::array<QByteArray, 4> DistanceLabel{"A", "B", "C", "D"};
    std::array<int, 4> RedThreshold{45, 55, 45, 55};
    int TeamTopCount = 6;
    int DefaultHits = 144;
    int ScreenMode = 0;
    int InputAssistMode = 3;  // start-up value before RADIO2 is mapped
    int TotalDisplayMode = 0; // start-up value before RADIO3 is mapped
    int Radio2Item = 0;       // raw items, kept to preset the settings dialog
    int Radio3Item = 0;
    TieBreakRule TieBreak = TieBreakRule::HitsTensXs; // how the score orders break ties
    bool TieBreakOnResultsPage = false; // the rule named on the results page's title line
    QByteArray TieMarkPlaces;           // the places whose ties are marked; empty: every tie

    bool operator==(const ProgramSettings &) const = default;
};

} // namespace velquon
