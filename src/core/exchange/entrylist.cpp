/*
 * Turns an entry list's bytes or text into rows of fields. fromBytes checks the size and decodes
 * the bytes, Shift-JIS through decodeShiftJis and any other name through a Qt decoder, then hands
 * the text to fromText. fromText picks the separator from the first line and splits quoted and
 * unquoted fields into one buffer of spans and row starts. The size, row and column bounds are
 * enforced by throwing while the list is read, so a refused list never returns a partly read
 * EntryList.
 */
#include "entrylist.h"

#include "text/cp932.h"

#include <QLocale>
#include <QStringDecoder>

namespace velquon {

namespace {

[[noreturn]] void refuseRows()
{
    throw EntryListRefused(
            QStringLiteral("参加者リストの行数が多すぎます（最大%1行）").arg(MaxEntryRows));
}

[[noreturn]] void refuseColumns()
{
    throw EntryListRefused(
            QStringLiteral("参加者リストの列数が多すぎます（最大%1列）").arg(MaxEntryColumns));
}

void refuseSize(qint64 size)
{
    if (size > MaxEntryListBytes)
        throw EntryListTooLarge();
}

// Only the first line counts, and a tie goes to the comma: "a\tb,c" gives a comma, and so does a
// line that has neither.
QChar guessSeparator(const QString &text)
{
    qsizetype tabs = 0;
    qsizetype commas = 0;
    for (QChar c : text) {
        if (c == u'\n' || c == u'\r')
            break;
        tabs += c == u'\t';
        commas += c == u',';
    }
    return tabs > commas ? QChar(u'\t') : QChar(u',');
}

bool isLineEnd(QChar c)
{
    return c == u'\n' || c == u'\r';
}

bool isTrailByte(char byte)
{
    const auto b = static_cast<unsigned char>(byte);
    return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
}

// Shift-JIS with every byte that starts no character read as U+FFFD, so that its row is
// refused and the bytes after it still read as they are.
QString decodeShiftJis(const QByteArray &bytes)
{
    Cp932Converter converter;
    QString text;
    qsizetype run = 0; // start of the bytes not yet decoded
    for (qsizetype i = 0; i < bytes.size();) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80 || (b >= 0xA1 && b <= 0xDF)) {
            ++i;
        } else if (isCp932LeadByte(char(b)) && i + 1 < bytes.size() && isTrailByte(bytes[i + 1])) {
            i += 2;
        } else {
            // Good bytes are only scanned and later decoded in runs. At a bad byte, the pending
            // run is decoded first, a single U+FFFD stands for that one byte, and the scan resumes
            // at the very next byte. A lead byte without a valid trail byte therefore replaces
            // only itself.
            text += converter.decode(bytes.mid(run, i - run));
            text += QChar::ReplacementCharacter;
            run = ++i;
        }
    }
    // Decodes whatever follows the last bad byte, or the whole input when no byte was bad.
    return text + converter.decode(bytes.mid(run));
}

} // namespace

EntryListTooLarge::EntryListTooLarge()
    : EntryListRefused(QStringLiteral("参加者リストが大きすぎます（最大%1MB）")
                               .arg(MaxEntryListBytes / (1024 * 1024)))
{}

EntryList EntryList::fromText(const QString &input, const QString &encoding)
{
    refuseSize(input.size());
    EntryList list;
    list.m_encoding = encoding;
    QStringView text(input);
    if (text.startsWith(QChar(0xFEFF)))
        text = text.mid(1);
    const QChar sep = guessSeparator(input);
    list.m_separator = sep;
    list.m_text.reserve(text.size());

    const qsizetype n = text.size();
    qsizetype i = 0;
    int fieldsInRow = 0;
    // The bound is checked before the row start is recorded, so a list of exactly MaxEntryRows
    // rows is read, and one row more throws.
    auto endRow = [&] {
        if (list.rowCount() == MaxEntryRows)
            refuseRows();
        list.m_rowStarts.push_back(int(list.m_fields.size()));
        list.m_columnCount = std::max(list.m_columnCount, fieldsInRow);
        fieldsInRow = 0;
    };
    // A field is a span of m_text from start to the buffer's current end; a field beyond
    // MaxEntryColumns in one row throws.
    auto addField = [&](qsizetype start) {
        if (++fieldsInRow > MaxEntryColumns)
            refuseColumns();
        list.m_fields.push_back({qint32(start), qint32(list.m_text.size() - start)});
    };

    while (i < n) {
        const qsizetype start = list.m_text.size();
        if (text[i] == u'"') {
            // A quoted part: separators and line ends inside it belong to the field, a
            // doubled quote is one quote; an unclosed one runs to the end of the text.
            ++i;
            while (i < n) {
                const qsizetype quote = text.indexOf(u'"', i);
                const qsizetype stop = quote < 0 ? n : quote;
                list.m_text.append(text.mid(i, stop - i));
                i = stop;
                if (i == n)
                    break;
                if (i + 1 < n && text[i + 1] == u'"') {
                    list.m_text.append(u'"');
                    i += 2;
                    continue;
                }
                ++i;
                break;
            }
        }
        // Text after a closing quote is appended to the same field, unquoted: "ab"cd reads as
        // abcd.
        const qsizetype from = i;
        while (i < n && text[i] != sep && !isLineEnd(text[i]))
            ++i;
        list.m_text.append(text.mid(from, i - from));
        addField(start);

        if (i == n) {
            endRow();
            break;
        }
        // A separator as the very last character adds one empty field, so "a," is a row of two
        // fields.
        if (text[i] == sep) {
            ++i;
            if (i == n) {
                addField(list.m_text.size());
                endRow();
            }
            continue;
        }
        // CRLF is one line end, as are a lone CR and a lone LF. "a\r\n\r\n" gives the row "a" and
        // then one row holding a single empty field; a final line end adds no row.
        i += (text[i] == u'\r' && i + 1 < n && text[i + 1] == u'\n') ? 2 : 1;
        endRow();
    }
    return list;
}

EntryList EntryList::fromBytes(const QByteArray &bytes, const QString &encoding)
{
    refuseSize(bytes.size());
    const QString name = encoding.trimmed();
    if (name.compare(QLatin1String("Shift_JIS"), Qt::CaseInsensitive) == 0
        || name.compare(QLatin1String("CP932"), Qt::CaseInsensitive) == 0
        || name.compare(QLatin1String("windows-31j"), Qt::CaseInsensitive) == 0) {
        return fromText(decodeShiftJis(bytes), QStringLiteral("Shift_JIS"));
    }
    std::optional<QStringConverter::Encoding> known
            = QStringConverter::encodingForName(name.toLatin1());
    QStringDecoder decoder
            = known ? QStringDecoder(*known) : QStringDecoder(name.toLatin1().constData());
    if (name.isEmpty() || !decoder.isValid())
        throw EntryListRefused(QStringLiteral("文字コード %1 は読めません").arg(name));
    return fromText(decoder.decode(bytes), name);
}

QStringView EntryList::field(int row, int col) const
{
    // Columns beyond the row read as empty, but row is not checked and must lie from 0 to
    // rowCount() - 1.
    if (col < 0 || col >= fieldCount(row))
        return {};
    const Span &span = m_fields[m_rowStarts[row] + col];
    return QStringView(m_text).mid(span.start, span.length);
}

std::optional<QString> encodingFromBom(const QByteArray &bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QStringLiteral("UTF-8");
    if (bytes.startsWith("\xFF\xFE"))
        return QStringLiteral("UTF-16LE");
    if (bytes.startsWith("\xFE\xFF"))
        return QStringLiteral("UTF-16BE");
    return std::nullopt;
}

bool looksLikeFormula(QStringView text)
{
    if (text.size() < 2)
        return false;
    const QChar first = text.front();
    if (first != u'=' && first != u'+' && first != u'-' && first != u'@')
        return false;
    bool number = false;
    // Any text the C locale reads as a number stays data: "-5" and "-2.5" are not formulas, while
    // "=1", "-A1" and "@SUM" are.
    QLocale::c().toDouble(text, &number);
    return !number;
}

} // namespace velquon
