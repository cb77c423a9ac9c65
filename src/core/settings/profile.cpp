/*
 * Reads and edits INI text as raw code page 932 bytes, never decoding it. locate walks the lines
 * once: it finds the first section of the name and the key line within it, and notes the section's
 * last non-blank line as the place for a new key. readValue and writeValue both build on that
 * walk. writeValue returns fresh bytes and copies every untouched range as it stands. toInteger
 * turns read text into an int, and Snapshot keeps one copy of the bytes for several reads.
 */
#include "profile.h"

#include "text/lettercase.h"
#include "text/numbers.h"

namespace velquon::profile {

namespace {

bool isBlank(char c)
{
    // LF is left out because lines are already split at it; CR counts as blank, so trimming drops
    // the CR of a CR LF line.
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// A code page 932 lead byte: it and the byte after it are one character, and that second
// byte may look like an ASCII letter or "]".
bool isLeadByte(char c)
{
    const auto b = uchar(c);
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

qsizetype charLength(QByteArrayView text, qsizetype at)
{
    // A lead byte in the last position counts as one byte, so a cut-off pair never steps past the
    // end.
    return isLeadByte(text[at]) && at + 1 < text.size() ? 2 : 1;
}

QByteArrayView trimmed(QByteArrayView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

char upper(char c)
{
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

// One line of the file: [begin, end) is its text without the LF, next is where the
// following line starts.
struct Line
{
    qsizetype begin = 0;
    qsizetype end = 0;
    qsizetype next = 0;
};

Line lineAt(const QByteArray &content, qsizetype pos)
{
    // A last line without LF gets next equal to end equal to the size; writeValue relies on that
    // equality to spot a file that ends without a line end.
    const qsizetype lf = content.indexOf('\n', pos);
    if (lf < 0)
        return {pos, content.size(), content.size()};
    return {pos, lf, lf + 1};
}

QByteArrayView textOf(const QByteArray &content, const Line &line)
{
    return QByteArrayView(content.constData() + line.begin, line.end - line.begin);
}

// The name between "[" and the last "]" of a section line.
std::optional<QByteArrayView> sectionName(QByteArrayView line)
{
    qsizetype i = 0;
    while (i < line.size() && isBlank(line[i]))
        ++i;
    if (i == line.size() || line[i] != '[')
        return std::nullopt;
    const qsizetype open = i++;
    qsizetype close = -1;
    // Stepping by whole characters keeps a trail byte that equals "]" from closing the name. The
    // last real "]" wins, so "[a]b]" names "a]b", and text after it, as in "[PRINT] ;x", is
    // ignored.
    for (; i < line.size(); i += charLength(line, i)) {
        if (line[i] == ']')
            close = i;
    }
    if (close < 0)
        return std::nullopt;
    return line.sliced(open + 1, close - open - 1);
}

struct KeyLine
{
    QByteArrayView key;   // blanks removed
    QByteArrayView value; // everything after the first "="
};

std::optional<KeyLine> keyLine(QByteArrayView line)
{
    const qsizetype eq = line.indexOf('=');
    if (eq < 0)
        return std::nullopt;
    // The key is trimmed but the value is kept raw; readValue trims it, and writeValue compares it
    // trimmed.
    return KeyLine{trimmed(line.first(eq)), line.sliced(eq + 1)};
}

// Where a key is, or where it would go.
struct Location
{
    bool sectionFound = false;
    bool keyFound = false;
    Line key;         // the key's line, when found
    KeyLine keyParts; // its parts, when found
    Line lastFilled;  // last non-blank line of the section (its header at least)
};

Location locate(const QByteArray &content, QByteArrayView section, QByteArrayView key)
{
    Location at;
    for (qsizetype pos = 0; pos < content.size();) {
        const Line line = lineAt(content, pos);
        const QByteArrayView text = textOf(content, line);
        if (const auto name = sectionName(text)) {
            // Any header after the matching section ends the search, so a later section of the
            // same name is never searched or written.
            if (at.sectionFound)
                break;
            if (equalIgnoringLetterCase(*name, section)) {
                at.sectionFound = true;
                at.lastFilled = line;
            }
        } else if (at.sectionFound) {
            // Only non-blank lines move lastFilled, so a new key goes above blank lines that
            // separate sections.
            if (!trimmed(text).isEmpty())
                at.lastFilled = line;
            if (const auto parts = keyLine(text);
                parts && equalIgnoringLetterCase(parts->key, key)) {
                at.keyFound = true;
                at.key = line;
                at.keyParts = *parts;
                break;
            }
        }
        pos = line.next;
    }
    return at;
}

QByteArray lineEndOf(const QByteArray &content)
{
    const qsizetype lf = content.indexOf('\n');
    // The first line decides: "a\nb" gives LF, "a\r\nb" gives CR LF, an empty first line gives LF,
    // and no LF at all gives CR LF.
    return lf == 0 || (lf > 0 && content[lf - 1] != '\r') ? QByteArray("\n") : QByteArray("\r\n");
}

std::optional<quint32> hexadecimal(QByteArrayView digits)
{
    if (digits.isEmpty())
        return std::nullopt;
    quint64 value = 0;
    for (const char c : digits) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (upper(c) >= 'A' && upper(c) <= 'F')
            digit = upper(c) - 'A' + 10;
        else
            return std::nullopt;
        value = value * 16 + digit;
        // The sum is held in 64 bits, so overflow is caught digit by digit: "100000000" passes
        // 0xFFFFFFFF at its ninth digit and gives nothing.
        if (value > 0xFFFFFFFFu)
            return std::nullopt;
    }
    return quint32(value);
}

} // namespace

std::optional<QByteArray>
readValue(const QByteArray &content, QByteArrayView section, QByteArrayView key)
{
    const Location at = locate(content, section, key);
    if (!at.keyFound)
        return std::nullopt;
    QByteArrayView value = trimmed(at.keyParts.value);
    // Only a matching pair is removed: "'x'" gives x, while a lone quote or "'x\"" stays as it is.
    if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0])
        value = value.sliced(1, value.size() - 2);
    if (value.size() > MaxValueLength) {
        qsizetype cut = 0;
        // The cut steps over whole characters while the next one still fits. With a lead byte at
        // 2046, its pair would end at 2048, past 2047, so the cut is 2046.
        while (cut + charLength(value, cut) <= MaxValueLength)
            cut += charLength(value, cut);
        value = value.first(cut);
    }
    return value.toByteArray();
}

QByteArray writeValue(const QByteArray &content,
                      QByteArrayView section,
                      QByteArrayView key,
                      QByteArrayView value)
{
    for (qsizetype i = 0; i < value.size(); ++i) {
        // "a\r\nb" is written as "a", so a value can never add a line to the file.
        if (value[i] == '\r' || value[i] == '\n') {
            value = value.first(i);
            break;
        }
    }
    const Location at = locate(content, section, key);
    const QByteArray eol = lineEndOf(content);
    QByteArray result;
    result.reserve(content.size() + section.size() + key.size() + value.size() + 8);
    if (at.keyFound) {
        // Compared with the trimmed old value, so a line "key = 5 " counts as already holding "5"
        // and the file is left unchanged.
        if (trimmed(at.keyParts.value) == value)
            return content;
        qsizetype textEnd = at.key.end;
        // The CR stays outside the replaced range, so the line keeps its own CR LF end after the
        // new text.
        if (textEnd > at.key.begin && content[textEnd - 1] == '\r')
            --textEnd;
        result.append(content.constData(), at.key.begin);
        // Spacing around the key and the "=" is dropped from this line; the bytes before and after
        // it are copied as they are.
        result.append(at.keyParts.key).append('=').append(value);
        result.append(content.constData() + textEnd, content.size() - textEnd);
    } else if (at.sectionFound) {
        const Line &after = at.lastFilled;
        result.append(content.constData(), after.next);
        // next equals end only when the section's last filled line is the file's last line and has
        // no LF.
        if (after.next == after.end)
            result.append(eol); // the section's last line was the file's last, without an end
        result.append(key).append('=').append(value).append(eol);
        result.append(content.constData() + after.next, content.size() - after.next);
    } else {
        result.append(content);
        // A file that ends without LF gets one first, so the new header starts a line of its own.
        if (!content.isEmpty() && !content.endsWith('\n'))
            result.append(eol);
        result.append('[').append(section).append(']').append(eol);
        result.append(key).append('=').append(value).append(eol);
    }
    return result;
}

std::optional<int> toInteger(QByteArrayView text)
{
    // Exactly "0x" is too short for this branch and is left to tryStrToInt.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        const auto value = hexadecimal(text.sliced(2));
        return value ? std::optional<int>(int(*value)) : std::nullopt;
    }
    const bool signed_ = !text.isEmpty() && (text[0] == '-' || text[0] == '+');
    if (text.size() > qsizetype(signed_) && text[signed_] == '$') {
        const auto value = hexadecimal(text.sliced(signed_ + 1));
        if (!value)
            return std::nullopt;
        // The sign is applied to the 32-bit pattern: "-$1" becomes 0xFFFFFFFF, which is -1, and
        // "$FFFFFFFF" is -1 as well.
        return int(text[0] == '-' ? 0u - *value : *value);
    }
    int value = 0;
    if (!tryStrToInt(text.toByteArray(), &value))
        return std::nullopt;
    return value;
}

QByteArray Snapshot::ReadString(QByteArrayView section,
                                QByteArrayView key,
                                const QByteArray &defaultValue) const
{
    return readValue(m_content, section, key).value_or(defaultValue);
}

int Snapshot::ReadInteger(QByteArrayView section, QByteArrayView key, int defaultValue) const
{
    const auto text = readValue(m_content, section, key);
    // A key that is present but holds no integer also gives the default.
    return text ? toInteger(*text).value_or(defaultValue) : defaultValue;
}

} // namespace velquon::profile
