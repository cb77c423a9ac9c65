#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

namespace velquon::profile {

// The rules of a Windows-style private profile (INI) file, applied to its code page 932
// bytes. A line "[name]" opens a section; a line "key=value" in a section holds a value.
// Section and key names match without regard to ASCII letter case (double-byte characters
// are compared exactly). The first section of a name is the one read and written. Lines
// end in LF or CR LF; a line ending in CR LF keeps it.

// Longest value a read returns, in bytes; a longer value is cut there (before a
// double-byte character that would not fit whole).
constexpr qsizetype MaxValueLength = 2047;

// The value of key in section: the text after the first "=", blanks at both ends removed,
// one pair of enclosing double or single quotes removed, cut to MaxValueLength.
// Nothing when the section or the key is missing.
std::optional<QByteArray>
readValue(const QByteArray &content, QByteArrayView section, QByteArrayView key);

// The content with key in section set to value. An existing key's line becomes
// "key=value" (its name spelled as in the file, its line end kept) and every other line
// stays byte for byte; a new key goes after the last non-blank line of its section; a new
// section goes at the end. Inserted lines end like the file's first line (CR LF for a file
// without line ends). A value is one line: it is cut at its first CR or LF. When the key
// already holds exactly this value the content comes back unchanged.
QByteArray writeValue(const QByteArray &content,
                      QByteArrayView section,
                      QByteArrayView key,
                      QByteArrayView value);

// An integer as the profile reader takes it: "0x"/"0X" followed by hexadecimal digits
// (texts longer than two characters), or an optional sign followed by decimal digits or
// by "$" and hexadecimal digits. Hexadecimal values are 32-bit patterns (0xFFFFFFFF is
// -1). Nothing for any other text, the empty text included, or a number out of range.
std::optional<int> toInteger(QByteArrayView text);

// A profile file's bytes read once, for several reads in a row.
class Snapshot
{
public:
    explicit Snapshot(QByteArray content = {})
        : m_content(std::move(content))
    {}

    // The value, or the default when the section or the key is missing.
    QByteArray
    ReadString(QByteArrayView section, QByteArrayView key, const QByteArray &defaultValue) const;
    // The value as toInteger takes it, or the default when it is missing or no integer.
    int ReadInteger(QByteArrayView section, QByteArrayView key, int defaultValue) const;

private:
    QByteArray m_content;
};

} // namespace velquon::profile
