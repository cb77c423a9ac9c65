#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace velquon {

class EntryList;

// The score table's texts an entry list can fill, in the order a preview shows them.
enum class EntryField { Bib, Name, Affiliation, Remark1, Remark2, Remark3 };
inline constexpr int EntryFieldCount = 6;

// Which column of an entry list (from 0; -1 none) goes into which field of an archer, and
// whether the list's first row is its header.
struct ColumnMapping
{
    std::array<int, EntryFieldCount> columns{-1, -1, -1, -1, -1, -1};
    bool headerRow = false;

    int column(EntryField field) const { return columns[int(field)]; }
    void setColumn(EntryField field, int col) { columns[int(field)] = col; }
    bool isEmpty() const;
};

// The field's name in a mapping text ("bib", "name", "affiliation", "remark1" ...) and on
// screen ("ゼッケン", "氏名", "所属", "備考1" ...).
QString entryFieldKey(EntryField field);
QString entryFieldCaption(EntryField field);

// Whether the first row names columns: one of its cells reads like a column heading
// ("ゼッケン", "氏名", "所属", "備考", "bib", "name", "club" ...) and none is a number.
bool looksLikeHeaderRow(const EntryList &list);

// The mapping guessed from the header row; a list without one is taken as bib, name and
// affiliation in its first three columns.
ColumnMapping guessColumnMapping(const EntryList &list);

// The columns as a preview offers them: "1: ゼッケン" after the header row's text (cut to
// 20 characters), "1列目" for a list without one.
QStringList columnChoices(const EntryList &list, bool headerRow);

// A mapping written as "bib=1,name=2,affiliation=3" (columns counted from 1, each field
// once; "remark" is "remark1"), without a header row; nothing for any other text.
std::optional<ColumnMapping> parseColumnMapping(const QString &text);

} // namespace velquon
