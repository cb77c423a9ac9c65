#include "teams.h"

#include "grid/rawcell.h"
#include "grid/sortgrid.h"
#include "platform/userdialogs.h"
#include "results/rankings.h"
#include "sheet/sheet.h"
#include "text/numbers.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <vector>

namespace velquon {

namespace {

// The member table holds 100 places per team; place 100 is never taken.
constexpr int kMemberPlaces = 100;
constexpr int kMaxTeams = 99;

// One shared text for the thousands of free places written per run.
const QByteArray &zero()
{
    static const QByteArray text("0");
    return text;
}

QString tooManyTeams()
{
    return QStringLiteral("チームが多すぎます");
}

QString tooManyMembers()
{
    return QStringLiteral("チームに人が多すぎます");
}

SortOptions numericDescending()
{
    SortOptions options;
    options.style = SortStyle::Numeric;
    options.direction = SortDirection::Descending;
    return options;
}

qint64 sumOfCells(const SortGrid &grid, int row, int firstCol, int lastCol)
{
    qint64 sum = 0;
    for (int col = firstCol; col <= lastCol; ++col)
        sum += strToInt(rawCell(grid, col, row));
    return sum;
}

// Member counts and averages of the summary rows; a row whose team has no archer row any
// more (left from an earlier run) is cleared.
void writeAverages(const StringGrid &table, SortGrid &summary)
{
    const QHash<QByteArray, int> counts = affiliationCounts(table);
    for (int row = 1; row < summary.rowCount(); ++row) {
        const int count = counts.value(summary.cell(0, row));
        if (count == 0) {
            for (int col = 0; col < 4; ++col)
                summary.setCell(col, row, {});
            continue;
        }
        summary.setCell(3, row, formatQuotient(summary.cell(2, row).toLongLong(), count, 4));
    }
}

} // namespace

QHash<QByteArray, int> affiliationCounts(const StringGrid &source)
{
    QHash<QByteArray, int> counts;
    for (int row = 1; row < source.rowCount(); ++row) {
        // Looked up in place; only a text not counted yet is copied in as a key.
        const QByteArray affiliation = rawCell(source, TableCol::Affiliation, row);
        const auto counted = counts.find(affiliation);
        if (counted != counts.end())
            ++*counted;
        else
            counts.insert(QByteArray(affiliation.constData(), affiliation.size()), 1);
    }
    return counts;
}

void collectTeams(TextList &teams, const StringGrid &source)
{
    teams.clear();
    teams.setSorted(true);
    // A text equal to one already listed would only be removed again: the list keeps the
    // first of equal texts, and case variants stay in the order they were first met.
    QSet<QByteArray> listed;
    for (int row = 1; row < source.rowCount(); ++row) {
        const QByteArray affiliation = rawCell(source, TableCol::Affiliation, row);
        if (!affiliation.isEmpty() && !listed.contains(affiliation)) {
            const QByteArray copy(affiliation.constData(), affiliation.size());
            listed.insert(copy);
            teams.add(copy);
        }
    }
    teams.setSorted(false);
}

TeamMemberRows teamMemberRows(const StringGrid &source, int archers, const TextList &teams)
{
    QHash<QByteArray, int> teamIndex;
    for (int t = 0; t < teams.count(); ++t)
        teamIndex.insert(teams.at(t), t);
    TeamMemberRows rows(teams.count());
    for (int row = 1; row <= archers; ++row) {
        const auto found = teamIndex.constFind(rawCell(source, TableCol::Affiliation, row));
        if (found != teamIndex.cend())
            rows[*found].push_back(row);
    }
    return rows;
}

bool placeTeamMembers(const StringGrid &source,
                      const TeamMemberRows &memberRows,
                      const TextList &teams,
                      int valueCol,
                      int places,
                      SortGrid &members)
{
    for (int t = 1; t <= teams.count(); ++t) {
        members.setCell(t, 0, teams.at(t - 1));
        // Places fill from the top and a "0" takes none, so the first free place is the one
        // after the last taken.
        int freePlace = 1;
        for (int row : memberRows[t - 1]) {
            if (freePlace == places)
                return false;
            const QByteArray value = rawCell(source, valueCol, row);
            members.setCell(t, freePlace, value.isEmpty() ? zero() : value);
            if (!value.isEmpty() && value != zero())
                ++freePlace;
        }
    }
    return true;
}

void sortTeamMembers(SortGrid &members, int teamCount, int lastRow, SortGrid &sorted)
{
    for (int t = 1; t <= teamCount; ++t) {
        members.sortByColumn(t, numericDescending());
        for (int row = 0; row <= lastRow; ++row)
            sorted.setCell(row, t, rawCell(members, t, row));
    }
}

std::optional<QString>
teamTotals(const StringGrid &table, int archers, int topCount, const TeamGrids &grids)
{
    TextList &teams = grids.teamList;
    SortGrid &members = grids.memberTable;
    SortGrid &sorted = grids.sortedMembers;
    SortGrid &summary = grids.teamSummary;
    // Columns past the member places are empty and would not convert.
    topCount = std::clamp(topCount, 0, kMemberPlaces - 1);

    collectTeams(teams, table);
    for (int row = 1; row <= kMemberPlaces; ++row) {
        for (int col = 1; col <= kMemberPlaces; ++col)
            members.setCell(col, row, zero());
    }
    std::optional<QString> refusal;
    if (teams.count() > kMaxTeams)
        refusal = tooManyTeams();
    else if (!placeTeamMembers(table,
                               teamMemberRows(table, archers, teams),
                               teams,
                               TableCol::Total,
                               kMemberPlaces,
                               members))
        refusal = tooManyMembers();
    if (refusal) {
        teams.clear();
        return refusal;
    }

    const int teamCount = teams.count();
    sortTeamMembers(members, teamCount, kMemberPlaces, sorted);
    // Every sum is checked before the summary changes: one that would not read back
    // leaves the summary as it was.
    std::vector<std::pair<QByteArray, QByteArray>> sums;
    sums.reserve(teamCount);
    for (int t = 1; t <= teamCount; ++t) {
        sums.emplace_back(sumToStr(sumOfCells(sorted, t, 1, topCount)),
                          sumToStr(sumOfCells(sorted, t, 1, kMemberPlaces - 1)));
    }
    summary.setRowCount(std::max(teamCount + 1, 2));
    for (int t = 1; t <= teamCount; ++t) {
        summary.setCell(0, t, sorted.cell(0, t));
        summary.setCell(1, t, sums[t - 1].first);
        summary.setCell(2, t, sums[t - 1].second);
    }
    summary.sortByColumn(1, numericDescending());
    if (!(summary.rowCount() == 2 && summary.cell(0, 1).isEmpty()))
        writeAverages(table, summary);
    teams.clear();
    return std::nullopt;
}

void teamTotals(Sheet &sheet, UserDialogs &dialogs)
{
    const TeamGrids grids{
            sheet.teamList, sheet.memberTable, sheet.sortedMembers, sheet.teamSummary};
    const std::optional<QString> refusal = teamTotals(
            sheet.scoreTable, sheetArcherCount(sheet), sheet.settings.TeamTopCount, grids);
    if (refusal)
        showMessage(dialogs, QString(), *refusal);
}

} // namespace velquon
