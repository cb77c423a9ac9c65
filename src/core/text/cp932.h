#pragma once

#include <QByteArray>
#include <QString>
#include <QStringDecoder>
#include <QStringEncoder>

#include <optional>

namespace velquon {

// Code page 932 (Shift-JIS with the NEC and IBM rows) at the edges of the core:
// cells, labels and file contents stay bytes; widgets, paths and messages are QString.
bool cp932Available();
QString fromCp932(const QByteArray &bytes);
// A cell's text for a message: every byte that is no character of code page 932 (a lone
// lead byte, 0x80, 0xA0, 0xFD to 0xFF) and every control byte is shown as "\xFF", so the
// operator can find the cell whatever it holds.
QString visibleCp932(const QByteArray &bytes);
// Converts text typed by the user; returns false (and leaves *out untouched) when a
// character has no code page 932 form, so the caller can refuse it instead of writing "?".
bool toCp932(const QString &text, QByteArray *out);
// For the program's own texts, which are all representable.
QByteArray cp932(const QString &text);
// The conversions above for many texts in a row: opening the code page's converter costs
// more than converting a cell, so a table's worth of cells shares one.
class Cp932Converter
{
public:
    Cp932Converter();
    QString decode(const QByteArray &bytes);
    // As toCp932.
    bool encode(const QString &text, QByteArray *out);

private:
    QStringDecoder m_decoder;
    std::optional<QStringEncoder> m_encoder;
};

// The first byte of a two-byte character: the byte after it belongs to the same character.
constexpr bool isCp932LeadByte(char byte)
{
    const auto b = static_cast<unsigned char>(byte);
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// A comma byte of Shift-JIS text (the second byte of a two-byte character is never one): the
// sheet file's field separator.
bool containsCp932Comma(const QByteArray &text);
// Replaces each such comma by the full-width "，", which looks the same and separates nothing.
// Returns whether there was one.
bool replaceCp932Commas(QByteArray &text);

} // namespace velquon
