/*
 * Turns the score table into a ResultsSnapshot. The archer rows are copied into a grid of their
 * own and ranked there, by the sheet's ranking or by the caller's. They are then read back row by
 * row as UTF-8 ArcherResults, marked for ties and passed to the team totals. The team step works
 * on the same ranked copy, so it sees the archers in ranking order. A refusal or a Failure from it
 * only fills teamsRefusal and leaves the archers in place. Every text read from a grid passes
 * through fromCp932.
 */
#include "resultssnapshot.h"

#include "grid/sortgrid.h"
#include "results/rankings.h"
#include "results/teams.h"
#include "sheet/textlist.h"
#include "text/cp932.h"
#include "text/failure.h"

namespace velquon {

namespace {

// The grid holds code page 932 bytes, so each cell is converted to a QString on the way out.
QString text(const StringGrid &grid, int col, int row)
{
    return fromCp932(grid.cell(col, row));
}

// A grid of its own, with no handler of the sheet's attached, holding the archer rows.
void copyArcherRows(const StringGrid &table, int archers, SortGrid &copy)
{
    // Row 0, the header row, is copied as well, so the archer rows keep their sheet numbers 1 to
    // archers.
    copy.setColCount(TableCol::Count);
    copy.setRowCount(archers + 1);
    for (int row = 0; row <= archers; ++row)
        copy.setRowTexts(row, table.rowTexts(row));
}

ArcherResult archerResult(const SortGrid &ranked, int row, bool hideNames)
{
    ArcherResult archer;
    bool isNumber = false;
    // Remark 1 holds the rank the ranking wrote. When it is not an integer, the row number is used
    // instead, so an unranked archer on row 3 gets rank 3.
    archer.rank = ranked.cell(TableCol::Remark1, row).toInt(&isNumber);
    if (!isNumber)
        archer.rank = row;
    archer.bib = text(ranked, TableCol::Bib, row);
    if (!hideNames)
        archer.name = text(ranked, TableCol::Name, row);
    archer.affiliation = text(ranked, TableCol::Affiliation, row);
    archer.total = text(ranked, TableCol::Total, row);
    // d and e count from 1, as TableCol::subtotal and TableCol::end take them, while the arrays
    // are indexed from 0.
    for (int d = 1; d <= DistanceCount; ++d) {
        archer.subtotals[d - 1] = text(ranked, TableCol::subtotal(d), row);
        for (int e = 1; e <= EndsPerDistance; ++e)
            archer.ends[d - 1][e - 1] = text(ranked, TableCol::end(d, e), row);
    }
    archer.hits = text(ranked, TableCol::Hits, row);
    archer.tens = text(ranked, TableCol::Tens, row);
    archer.xs = text(ranked, TableCol::Xs, row);
    return archer;
}

// Relies on ranking order: equal ranks sit next to each other, so comparing neighbours marks both
// archers of each pair. Ranks 1, 2, 2, 4 mark the second and third archers only.
void markTies(std::vector<ArcherResult> &archers)
{
    for (size_t i = 1; i < archers.size(); ++i) {
        if (archers[i].rank == archers[i - 1].rank)
            archers[i].tied = archers[i - 1].tied = true;
    }
}

void addTeams(const SortGrid &ranked, int teamTopCount, ResultsSnapshot &snapshot)
{
    // The team totals fill these four work grids; only summary is read back below.
    TextList teamList;
    SortGrid members(101, 101, 1, 1);
    SortGrid sorted(20, 101, 1, 1);
    SortGrid summary(4, 5, 1, 1);
    try {
        const TeamGrids grids{teamList, members, sorted, summary};
        // The archer count passed is one less than the row count, because row 0 is the header. A
        // returned refusal stops before any team is added.
        if (auto refusal = teamTotals(ranked, ranked.rowCount() - 1, teamTopCount, grids)) {
            snapshot.teamsRefusal = *refusal;
            return;
        }
    } catch (const Failure &failure) {
        snapshot.teamsRefusal = failure.message();
        return;
    }
    // Summary rows from 1 onward are teams in order; a row with an empty column 0 is skipped.
    for (int row = 1; row < summary.rowCount(); ++row) {
        if (summary.cellView(0, row).isEmpty())
            continue;
        TeamResult team;
        team.name = text(summary, 0, row);
        team.topSum = text(summary, 1, row);
        team.sum = text(summary, 2, row);
        team.average = text(summary, 3, row);
        // A team whose top-N sum text equals the previous team's takes its rank; any other team
        // takes its position. Top sums 300, 300, 280 give ranks 1, 1, 3.
        const bool sharesRank
                = !snapshot.teams.empty() && snapshot.teams.back().topSum == team.topSum;
        team.rank = sharesRank ? snapshot.teams.back().rank : int(snapshot.teams.size()) + 1;
        snapshot.teams.push_back(team);
    }
}

} // namespace

// A linear search on the exact bib text; with duplicate bibs the first one wins.
int ResultsSnapshot::archerIndex(const QString &bib) const
{
    for (size_t i = 0; i < archers.size(); ++i) {
        if (archers[i].bib == bib)
            return int(i);
    }
    return -1;
}

DistanceLabels labelsFromHeaders(const StringGrid &table)
{
    // Headers are compared as code page 932 bytes, so the mark is encoded once and kept.
    static const QByteArray subtotalMark = cp932(QStringLiteral("計"));
    DistanceLabels labels{"A", "B", "C", "D"};
    for (int d = 1; d <= DistanceCount; ++d) {
        QByteArray header = table.cell(TableCol::subtotal(d), 0);
        // A header "50m計" gives "50m". A header that is only the mark becomes empty and keeps its
        // default letter.
        if (header.endsWith(subtotalMark))
            header.chop(subtotalMark.size());
        if (!header.isEmpty())
            labels[d - 1] = header;
    }
    return labels;
}

ResultsSnapshot buildResultsSnapshot(const SnapshotSource &source, quint64 change)
{
    ResultsSnapshot snapshot;
    snapshot.change = change;
    snapshot.title = source.title;
    snapshot.namesHidden = source.hideNames;
    snapshot.teamTopCount = source.teamTopCount;
    for (int d = 0; d < DistanceCount; ++d)
        snapshot.distanceLabels[d] = fromCp932(source.labels[d]);

    SortGrid ranked(TableCol::Count, 2, 0, 1);
    // At least one archer row is copied, so the ranked copy has a row 1 even for an empty sheet.
    copyArcherRows(source.table, std::max(source.archers, 1), ranked);
    // A caller-supplied ranking replaces rankTable entirely and must write the ranks into remark 1
    // itself.
    if (source.ranking)
        source.ranking(ranked);
    else
        rankTable(ranked, RankingOrder::ScoreWithRanks, nullptr, source.tieBreak, source.shootOffs);
    snapshot.archers.reserve(ranked.rowCount() - 1);
    for (int row = 1; row < ranked.rowCount(); ++row) {
        // The rankings keep one row even when every row is blank.
        if (ranked.rowCount() == 2 && ranked.cellView(TableCol::Bib, 1).isEmpty()
            && ranked.cellView(TableCol::Name, 1).isEmpty()
            && ranked.cellView(TableCol::Affiliation, 1).isEmpty()
            && (ranked.cellView(TableCol::Total, 1).isEmpty()
                || ranked.cellView(TableCol::Total, 1) == "0"))
            break;
        // Hidden names are dropped here, so no page built from the snapshot can show them.
        snapshot.archers.push_back(archerResult(ranked, row, source.hideNames));
    }
    // Ties are marked only after every archer has been read, since each comparison needs the
    // archer above.
    markTies(snapshot.archers);
    // Teams are totalled after the archers have been read, so a team refusal never touches the
    // archer list.
    addTeams(ranked, source.teamTopCount, snapshot);
    return snapshot;
}

} // namespace velquon
