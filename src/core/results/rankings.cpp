/*
 * Carries out the ranking commands on the score table. rankTable reorders the table with a series
 * of stable column sorts, deletes blank archer rows, and for ScoreWithRanks writes the shared
 * ranks into remark 1. The sheet commands go through rank, which wraps the sheet in a SheetPanel
 * so that the archer count field and the entry fields follow the table. Without a panel, the
 * table's row count stands in for the archer count.
 */
#include "rankings.h"

#include "grid/sortgrid.h"
#include "sheet/sheet.h"
#include "text/numbers.h"

#include <algorithm>

namespace velquon {

namespace {

void sortBy(SortGrid &table, int col, SortStyle style, SortDirection direction)
{
    SortOptions options;
    options.style = style;
    options.direction = direction;
    table.sortByColumn(col, options);
}

// An empty score cell of an archer row becomes "0", so that it sorts as a number.
void fillEmptyWithZero(SortGrid &table, int archers, std::initializer_list<int> cols)
{
    // Only rows 1 to archers are filled; any rows after the count keep their empty cells.
    for (int row = 1; row <= archers; ++row) {
        for (int col : cols) {
            if (table.cellView(col, row).isEmpty())
                table.setCell(col, row, "0");
        }
    }
}

// Sorts by the rule's keys, least significant first: the last sort decides most.
void scoreOrder(SortGrid &table, int archers, TieBreakRule rule, const ShootOffs &shootOffs)
{
    // Total, Xs, Tens and Hits are filled whichever keys the rule uses.
    fillEmptyWithZero(
            table, archers, {TableCol::Total, TableCol::Xs, TableCol::Tens, TableCol::Hits});
    const std::span<const int> keys = rankingKeys(rule);
    // Walking the keys backwards sorts the first key last. Because each sort is stable, a later
    // key only reorders rows that the earlier keys leave tied. The shoot-offs are applied after
    // all the sorts.
    for (auto col = keys.rbegin(); col != keys.rend(); ++col)
        sortBy(table, *col, SortStyle::Numeric, SortDirection::Descending);
    applyShootOffs(table, rule, shootOffs);
}

// Selects the row even when it already is the current one, so the selection check (the
// sheet's panel load) runs for it in any case.
void selectRowAnew(SortGrid &table, int row)
{
    // onSelectCell is checked before the call because a bare table has no selection handler.
    if (table.row() != row)
        table.setRow(row);
    else if (table.onSelectCell)
        table.onSelectCell(table.col(), row);
}

// Rank r into remark 1 of row r; archers tied in every key share the rank of the first of
// them: 1, 2, 2, 4.
void writeRanks(SortGrid &table, TieBreakRule rule, const ShootOffs &shootOffs)
{
    const std::vector<SharedRank> ranks = sharedRanks(table, rule, shootOffs);
    // Every row below the header gets a rank, including rows beyond the archer count.
    for (int row = 1; row <= int(ranks.size()); ++row)
        table.setCell(TableCol::Remark1, row, intToStr(ranks[row - 1].rank));
}

class SheetPanel final : public RankingPanel
{
public:
    explicit SheetPanel(Sheet &sheet)
        : m_sheet(sheet)
    {}

    int archerCount() const override { return sheetArcherCount(m_sheet); }
    void setArcherCount(int archers) override { m_sheet.archerCountField.setValue(archers); }
    // Copies the row's Total and remarks 1 to 3 into the entry fields, so rank numbers written
    // into remark 1 show up on the panel.
    void showRankFields(int row) override
    {
        const SortGrid &table = m_sheet.scoreTable;
        m_sheet.totalField.setText(table.cell(TableCol::Total, row));
        m_sheet.remark1Field.setText(table.cell(TableCol::Remark1, row));
        m_sheet.remark2Field.setText(table.cell(TableCol::Remark2, row));
        m_sheet.remark3Field.setText(table.cell(TableCol::Remark3, row));
    }

private:
    Sheet &m_sheet;
};

} // namespace

bool isBlankArcherRow(const StringGrid &table, int row)
{
    const QByteArrayView total = table.cellView(TableCol::Total, row);
    // A Total of "0" also counts as blank, because the score orders fill empty Totals with "0"
    // before blank rows are removed.
    return table.cellView(TableCol::Bib, row).isEmpty()
           && table.cellView(TableCol::Name, row).isEmpty()
           && table.cellView(TableCol::Affiliation, row).isEmpty()
           && (total.isEmpty() || total == "0");
}

void removeBlankRows(SortGrid &table, RankingPanel *panel)
{
    // Row 1 is selected before any row is deleted.
    table.setRow(1);
    if (!(table.rowCount() == 2 && isBlankArcherRow(table, 1))) {
        int row = 1;
        // The loop stops once only the header and one archer row are left, so the last archer row
        // is never deleted. After a deletion the next row has moved into the same place, so row is
        // not advanced. A table of header, blank row, blank row keeps one blank row.
        while (row < table.rowCount() && table.rowCount() > 2) {
            if (isBlankArcherRow(table, row))
                table.deleteRow(row);
            else
                ++row;
        }
    }
    selectRowAnew(table, 1);
    if (panel)
        panel->setArcherCount(table.rowCount() - 1);
}

std::vector<SharedRank>
sharedRanks(const SortGrid &table, TieBreakRule rule, const ShootOffs &shootOffs)
{
    // Guards against a table with no rows, which gives an empty list.
    std::vector<SharedRank> ranks(std::max(table.rowCount() - 1, 0));
    // tiedRunEnd gives the last row tied with first. An unresolved run shares the rank of its
    // first row, so rows 2 and 3 tied give {2, 2} twice and row 4 gets {4, 1}. A run that the
    // shoot-offs resolve gives each row its own row number as its rank.
    for (int first = 1; first < table.rowCount();) {
        const int last = tiedRunEnd(table, rule, first);
        const bool resolved = last > first && !shootOffs.empty()
                              && shootOffPlaces(table, first, last, shootOffs);
        for (int row = first; row <= last; ++row)
            ranks[row - 1] = resolved ? SharedRank{row, 1} : SharedRank{first, last - first + 1};
        first = last + 1;
    }
    return ranks;
}

void rankTable(SortGrid &table,
               RankingOrder order,
               RankingPanel *panel,
               TieBreakRule rule,
               const ShootOffs &shootOffs)
{
    // The archer count comes from the panel when there is one, otherwise from the rows below the
    // header.
    const int archers = panel ? panel->archerCount() : table.rowCount() - 1;
    switch (order) {
    case RankingOrder::Score:
    case RankingOrder::ScoreWithRanks:
        scoreOrder(table, archers, rule, shootOffs);
        break;
    case RankingOrder::Affiliation:
        scoreOrder(table, archers, rule, shootOffs);
        // The stable affiliation sort keeps the score order inside each affiliation.
        sortBy(table, TableCol::Affiliation, SortStyle::Alphabetic, SortDirection::Descending);
        break;
    case RankingOrder::Bib:
        // Bib and name orders fill no empty cells and break no ties.
        sortBy(table, TableCol::Bib, SortStyle::Alphabetic, SortDirection::Ascending);
        break;
    case RankingOrder::Name:
        sortBy(table, TableCol::Name, SortStyle::Alphabetic, SortDirection::Ascending);
        break;
    case RankingOrder::DistanceA:
    case RankingOrder::DistanceB:
    case RankingOrder::DistanceC:
    case RankingOrder::DistanceD: {
        // The distance number follows the enum position: DistanceC gives 1 + 2 = 3.
        const int distance = 1 + int(order) - int(RankingOrder::DistanceA);
        const int col = TableCol::subtotal(distance);
        fillEmptyWithZero(table, archers, {col});
        sortBy(table, col, SortStyle::Numeric, SortDirection::Descending);
        break;
    }
    }
    removeBlankRows(table, panel);
    // Ranks are written after blank rows are removed, so they count only the rows that remain.
    // They are then shown for the current row, which is row 1 after removeBlankRows.
    if (order == RankingOrder::ScoreWithRanks) {
        writeRanks(table, rule, shootOffs);
        if (panel)
            panel->showRankFields(table.row());
    }
}

int sheetArcherCount(const Sheet &sheet)
{
    const NumberField &field = sheet.archerCountField;
    // A value outside the field's bounds is taken as the nearest bound.
    return std::clamp(field.value(), field.minValue(), field.maxValue());
}

void rank(Sheet &sheet, RankingOrder order)
{
    SheetPanel panel(sheet);
    // The ranking uses the sheet's own tie-break setting and shoot-offs.
    rankTable(sheet.scoreTable, order, &panel, sheet.settings.TieBreak, sheet.shootOffs);
}

void rankByScore(Sheet &sheet)
{
    rank(sheet, RankingOrder::Score);
}

void rankByScoreWithRanks(Sheet &sheet)
{
    rank(sheet, RankingOrder::ScoreWithRanks);
}

void rankByAffiliation(Sheet &sheet)
{
    rank(sheet, RankingOrder::Affiliation);
}

void rankByBib(Sheet &sheet)
{
    rank(sheet, RankingOrder::Bib);
}

void rankByName(Sheet &sheet)
{
    rank(sheet, RankingOrder::Name);
}

void rankByDistanceA(Sheet &sheet)
{
    rank(sheet, RankingOrder::DistanceA);
}

void rankByDistanceB(Sheet &sheet)
{
    rank(sheet, RankingOrder::DistanceB);
}

void rankByDistanceC(Sheet &sheet)
{
    rank(sheet, RankingOrder::DistanceC);
}

void rankByDistanceD(Sheet &sheet)
{
    rank(sheet, RankingOrder::DistanceD);
}

} // namespace velquon
