#pragma once

#include "results/shootoff.h"
#include "results/tiebreak.h"
#include "sheet/layout.h"

#include <QString>

#include <array>
#include <functional>
#include <vector>

namespace velquon {

class SortGrid;
class StringGrid;

// One archer as the live results show them: texts already in UTF-8, in ranking order.
struct ArcherResult
{
    int rank = 0;      // shared by archers equal on every ranking key: 1, 2, 2, 4
    bool tied = false; // the rank is shared with the archer above or below
    QString bib;
    QString name;        // empty when names are hidden
    QString affiliation; // also the archer's team
    QString total;
    std::array<QString, DistanceCount> subtotals;
    QString hits;
    QString tens;
    QString xs;
    std::array<std::array<QString, EndsPerDistance>, DistanceCount> ends;
};

// One team of the team totals, best top-N sum first.
struct TeamResult
{
    int rank = 0; // shared by teams with the same top-N sum
    QString name;
    QString topSum;
    QString sum;
    QString average;
};

// What a change of the sheet shows on every screen: built once per change from a copy of
// the score table, never from the table the operator works on.
struct ResultsSnapshot
{
    quint64 change = 0; // raised by one for every change the pages show
    QString title;
    bool namesHidden = false;
    int teamTopCount = 0;
    std::array<QString, DistanceCount> distanceLabels;
    std::vector<ArcherResult> archers;
    std::vector<TeamResult> teams;
    QString teamsRefusal; // the team totals' refusal when there are too many teams or members

    // The index of the archer with this bib, or -1.
    int archerIndex(const QString &bib) const;
};

// Orders a work copy of the score table (rows 1 to rowCount - 1, every one an archer) and
// writes each archer's rank into remark 1.
using SnapshotRanking = std::function<void(SortGrid &table)>;

struct SnapshotSource
{
    const StringGrid &table; // the score table
    int archers;             // its archer rows are rows 1 to this count
    DistanceLabels labels;   // code page 932 bytes, as the sheet keeps them
    int teamTopCount;
    QString title;
    bool hideNames = false;
    // The sheet's tie-break rule and shoot-offs: the archers are ranked as
    // "個人点数順（備考-1に順位掃き出し）" ranks them under these.
    TieBreakRule tieBreak = TieBreakRule::HitsTensXs;
    ShootOffs shootOffs{};
    SnapshotRanking ranking{}; // another ranking in place of that one
};

// The distance labels a sheet file's header row names: columns 4 to 7 hold label + "計";
// a header without it is taken whole, an empty one gives "A" to "D".
DistanceLabels labelsFromHeaders(const StringGrid &table);

// Copies the archer rows, ranks the copy and totals its teams. Blank rows are left out as
// the rankings remove them. A Total that is not a whole number leaves the team list empty
// with the reason in teamsRefusal; nothing here raises.
ResultsSnapshot buildResultsSnapshot(const SnapshotSource &source, quint64 change);

} // namespace velquon
