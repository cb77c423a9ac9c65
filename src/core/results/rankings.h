#pragma once

#include "results/shootoff.h"
#include "results/tiebreak.h"

#include <vector>

namespace velquon {

class Sheet;
class SortGrid;
class StringGrid;

// The individual rankings of the "集計" menu, in menu order. Each reorders the score table
// in place with the stable column sort and ends with removeBlankRows.
enum class RankingOrder {
    Score,          // Total, then the tie-break rule's keys, all highest first, then the
                    // shoot-offs; empty Total, Hits, 10s and Xs cells become "0"
    ScoreWithRanks, // Score, then ranks 1, 2, 2, 4 ... into remark 1
    Affiliation,    // Score inside affiliations, affiliations in descending byte order
    Bib,            // bib texts, ascending byte order
    Name,           // name texts, ascending byte order
    DistanceA,      // one distance subtotal, highest first; an empty one becomes "0"
    DistanceB,
    DistanceC,
    DistanceD,
};

// The entry panel as the rankings see it. The window's sheet provides one; the batch tool
// ranks a bare table, with no panel and no selection handler, so no archer is loaded and
// nothing is copied from or to a panel.
class RankingPanel
{
public:
    virtual ~RankingPanel() = default;
    // The archer count archerCountField: the archer rows are rows 1 to this count.
    virtual int archerCount() const = 0;
    virtual void setArcherCount(int archers) = 0;
    // totalField to remark3Field from the row's Total and remarks (after the rank numbers are
    // written).
    virtual void showRankFields(int row) = 0;
};

// Runs one ranking on the score table. Every move of the current row goes through the
// table's selection check, so a sheet's panel keeps showing the archer it showed, and the
// command ends on row 1, selected anew. Without a panel the archer rows are rows 1 to the
// row count - 1. Keys that are not numbers stop no sort. The score orders break ties of
// equal Totals by the rule, then by the shoot-offs that resolve a tie completely.
void rankTable(SortGrid &table,
               RankingOrder order,
               RankingPanel *panel,
               TieBreakRule rule = TieBreakRule::HitsTensXs,
               const ShootOffs &shootOffs = {});

// An archer row's rank in a table in score order: the row of the first archer equal to it
// in every ranking key of the rule, unless a shoot-off resolves that tie; count is the
// number of archers sharing the rank (1 when none does).
struct SharedRank
{
    int rank = 0;
    int count = 1;

    bool shared() const { return count > 1; }
    // The tie stands across the place: some of the tied archers are within the first
    // `place` ranks and some are not.
    bool crossesPlace(int place) const { return rank <= place && rank + count - 1 > place; }
    bool operator==(const SharedRank &) const = default;
};

// The ranks of archer rows 1 to the row count - 1 (index 0 is row 1), the ranks the score
// order with ranks writes into remark 1.
std::vector<SharedRank>
sharedRanks(const SortGrid &table, TieBreakRule rule, const ShootOffs &shootOffs = {});

// A row without bib, name or affiliation whose Total is empty or "0".
bool isBlankArcherRow(const StringGrid &table, int row);

// Deletes every blank row (no bib, name or affiliation, Total empty or "0") but never the
// last archer row, selects row 1 anew and sets the archer count to the rows left.
void removeBlankRows(SortGrid &table, RankingPanel *panel);

// The archer count of the sheet (archerCountField) as the commands read it: a count still being
// typed is taken within the field's bounds, as the table's row count is.
int sheetArcherCount(const Sheet &sheet);

// The window's commands on its sheet, ranking by the sheet's tie-break rule and shoot-offs:
// one call per menu item.
void rank(Sheet &sheet, RankingOrder order);
void rankByScore(Sheet &sheet);          // "個人点数順"
void rankByScoreWithRanks(Sheet &sheet); // "個人点数順（備考-1に順位掃き出し）"
void rankByAffiliation(Sheet &sheet);    // "個人所属別点数順"
void rankByBib(Sheet &sheet);            // "個人ゼッケン順"
void rankByName(Sheet &sheet);           // "個人氏名順"
void rankByDistanceA(Sheet &sheet);      // "個人" + distance label A + "点数順"
void rankByDistanceB(Sheet &sheet);      // ... B
void rankByDistanceC(Sheet &sheet);      // ... C
void rankByDistanceD(Sheet &sheet);      // ... D

} // namespace velquon
