#pragma once

#include "text/failure.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

namespace velquon {

// The bounds of an entry list, checked while it is read, so a hostile file is refused at
// once and the table is never touched.
inline constexpr qint64 MaxEntryListBytes = 10 * 1024 * 1024;
inline constexpr int MaxEntryRows = 100000;
inline constexpr int MaxEntryColumns = 1000;

// An entry list refused as a whole: too large, too long, too wide or in an encoding that
// cannot be read. Nothing of it is taken.
class EntryListRefused : public Failure
{
public:
    using Failure::Failure;
};

// "参加者リストが大きすぎます（最大10MB）".
class EntryListTooLarge : public EntryListRefused
{
public:
    EntryListTooLarge();
};

// A registration list read from a spreadsheet's CSV or TSV export or from cells pasted from
// one: rows of fields, unquoted. Fields are kept in one buffer, so a list at its bounds
// takes a few bytes per field.
class EntryList
{
public:
    // Reads decoded text: the separator is a tab when the first line has more tabs than
    // commas, else a comma. Fields in double quotes may hold the separator, line ends and
    // doubled quotes. Raises EntryListRefused beyond MaxEntryRows or MaxEntryColumns.
    static EntryList fromText(const QString &text, const QString &encoding = {});
    // Reads a file's bytes in the given encoding ("UTF-8", "UTF-16LE", "UTF-16BE",
    // "Shift_JIS" or any name the text converter knows). A byte that is no character in
    // that encoding becomes U+FFFD, so its row is refused, not the list.
    static EntryList fromBytes(const QByteArray &bytes, const QString &encoding);

    int rowCount() const { return int(m_rowStarts.size()) - 1; }
    // The fields of the widest row.
    int columnCount() const { return m_columnCount; }
    int fieldCount(int row) const { return m_rowStarts[row + 1] - m_rowStarts[row]; }
    // Empty beyond the row's fields.
    QStringView field(int row, int col) const;
    QChar separator() const { return m_separator; }
    const QString &encoding() const { return m_encoding; }

private:
    QString m_text; // every field's text, one after the other
    // 32 bits hold any offset of a list within MaxEntryListBytes; a list of a million
    // one-character fields takes 8 MB of spans, not 16.
    struct Span
    {
        qint32 start;
        qint32 length;
    };
    std::vector<Span> m_fields;
    std::vector<int> m_rowStarts{0}; // row r's fields are m_fields[m_rowStarts[r] ...]
    int m_columnCount = 0;
    QChar m_separator = u',';
    QString m_encoding;
};

// The encoding a byte-order mark names ("UTF-8", "UTF-16LE", "UTF-16BE"), if any.
std::optional<QString> encodingFromBom(const QByteArray &bytes);

// A text a spreadsheet would run as a formula: it starts with "=", "+", "-" or "@", is
// more than that one character and is not a number.
bool looksLikeFormula(QStringView text);

} // namespace velquon
