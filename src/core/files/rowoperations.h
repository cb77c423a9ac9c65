#pragma once

#include <QByteArray>

#include <array>
#include <optional>

namespace velquon {

class Sheet;
class UserDialogs;

// The most archers a sheet holds (the archer count field's upper bound).
inline constexpr int MaxArchers = 999;

// What the team dialog "団体一括挿入" gives on OK, as code page 932 bytes: the team name
// and pairs 1 to 12 of bib and name.
struct TeamEntries
{
    static constexpr int PairCount = 12;
    QByteArray teamName;
    std::array<QByteArray, PairCount> bibs;
    std::array<QByteArray, PairCount> names;
};

// The team dialog TeamInsertDialog, as the command sees it; the window implements it with the Qt
// dialog, tests with a script.
class TeamDialog
{
public:
    virtual ~TeamDialog() = default;
    // Empties all 25 fields.
    virtual void clear() = 0;
    // Shows the dialog modally: the fields on OK, nothing on Cancel or the close box.
    virtual std::optional<TeamEntries> runModal() = 0;
};

// "列挿入": an empty archer row at the current row, which becomes current; the
// archer there and all below move down. Refused with a message when MaxArchers are shown.
void insertArcher(Sheet &sheet, UserDialogs &dialogs);

// "列削除": deletes the current archer row without asking; the next archer becomes
// current. Nothing happens when it is the only archer row.
void deleteArcher(Sheet &sheet);

// "列挿入（団体）": inserts the filled pairs of the team dialog at the current row,
// pair 1 on top and current, each with the team name as affiliation. A text with a comma
// is refused by the panel field (its cell stays empty; the row is still inserted). Pairs
// beyond MaxArchers are refused with a message: the first pairs that fit are inserted.
void insertTeam(Sheet &sheet, UserDialogs &dialogs, TeamDialog &dialog);

} // namespace velquon
