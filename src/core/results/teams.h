#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>
#include <vector>

namespace velquon {

class Sheet;
class StringGrid;
class SortGrid;
class TextList;
class UserDialogs;

// A team is the set of archers whose affiliation texts are identical byte for byte.
//
// Fills the team list with every distinct non-empty affiliation of the source's rows 1 to
// its row count - 1, once each, in case-insensitive ascending order: TextList's sorted
// order (ASCII letters without regard to case, everything else by byte value); texts that
// differ only in case, such as "Club" and "club", are two teams in the order their first
// rows come. The list is left unsorted-mode, so later appends do not reorder it.
void collectTeams(TextList &teams, const StringGrid &source);

// How many of the source's rows 1 to its row count - 1 carry each affiliation text.
QHash<QByteArray, int> affiliationCounts(const StringGrid &source);

// Each listed team's archer rows among the source's rows 1 to `archers`, top to bottom:
// those whose affiliation equals the team's name.
using TeamMemberRows = std::vector<std::vector<int>>;
TeamMemberRows teamMemberRows(const StringGrid &source, int archers, const TextList &teams);
// The members of the listed teams, one column each in a member table whose rows 1 to
// `places` - 1 hold "0" (free places): column t gets team t's name in row 0, and each of
// its member rows puts its `valueCol` text ("0" when empty) into the first free place; a
// "0" leaves the place free. False, with the table partly filled, as soon as a member
// would need place `places` itself.
bool placeTeamMembers(const StringGrid &source,
                      const TeamMemberRows &memberRows,
                      const TextList &teams,
                      int valueCol,
                      int places,
                      SortGrid &members);
// For each team t, sorts the member table by column t highest first and copies its rows 0
// to `lastRow` into columns 0 to `lastRow` of row t of the sorted table.
void sortTeamMembers(SortGrid &members, int teamCount, int lastRow, SortGrid &sorted);

// The grids team totals works in: the hidden team list and work tables, and the summary
// grid whose rows 1 to T show name, top-N sum, sum and average, best top-N sum first.
struct TeamGrids
{
    TextList &teamList;
    SortGrid &memberTable;   // member table, 101 x 101
    SortGrid &sortedMembers; // sorted table
    SortGrid &teamSummary;   // summary
};

// Team totals of the score table's archer rows 1 to `archers` (member counts for the
// averages read every row). Returns the refusal "チームが多すぎます" (100 teams or more)
// or "チームに人が多すぎます" (a 100th member) with the summary unchanged. A member Total
// that is not a whole number raises ConversionError part way. topCount is taken within
// 0 to 99, which covers every team the member table can hold.
std::optional<QString>
teamTotals(const StringGrid &table, int archers, int topCount, const TeamGrids &grids);

// The window's command "チーム点数": team totals of the sheet with its TeamTopCount; a
// refusal is shown as a message box with an empty caption.
void teamTotals(Sheet &sheet, UserDialogs &dialogs);

} // namespace velquon
