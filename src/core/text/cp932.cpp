#include "cp932.h"

#include <algorithm>

#include <QStringDecoder>
#include <QStringEncoder>

namespace velquon {

namespace {
constexpr const char *kCodecName = "windows-31j";

// Some ICU tables for this code page rotate the control bytes 0x1A, 0x1C and 0x7F
// (an IBM convention); code page 932 maps every byte below 0x80 to itself. Learn what
// the converter does with them once and undo it on both directions.
struct ControlFix
{
    char16_t decoded[3] = {0x1A, 0x1C, 0x7F}; // what the converter gives for each byte
    bool needed = false;

    ControlFix()
    {
        const char bytes[3] = {0x1A, 0x1C, 0x7F};
        for (int i = 0; i < 3; ++i) {
            QStringDecoder decoder(kCodecName);
            const QString s = decoder.decode(QByteArrayView(bytes + i, 1));
            if (s.size() == 1)
                decoded[i] = s.at(0).unicode();
        }
        needed = decoded[0] != 0x1A || decoded[1] != 0x1C || decoded[2] != 0x7F;
    }

    static const ControlFix &instance()
    {
        static const ControlFix fix;
        return fix;
    }

    // Maps each character in `from` to the one at the same index in `to`.
    static void replace(QString &text, const char16_t (&from)[3], const char16_t (&to)[3])
    {
        for (QChar &c : text) {
            for (int i = 0; i < 3; ++i) {
                if (c.unicode() == from[i]) {
                    c = QChar(to[i]);
                    break;
                }
            }
        }
    }
};

constexpr char16_t kIdentity[3] = {0x1A, 0x1C, 0x7F};

QString afterDecoding(QString text)
{
    const ControlFix &fix = ControlFix::instance();
    if (fix.needed)
        ControlFix::replace(text, fix.decoded, kIdentity);
    return text;
}

QString beforeEncoding(QString text)
{
    const ControlFix &fix = ControlFix::instance();
    if (fix.needed)
        ControlFix::replace(text, kIdentity, fix.decoded);
    return text;
}

} // namespace

bool cp932Available()
{
    return QStringDecoder(kCodecName).isValid() && QStringEncoder(kCodecName).isValid();
}

namespace {

// Printable ASCII decodes to itself, checked once against the codec.
bool printableAsciiIsItself()
{
    static const bool same = [] {
        QByteArray all;
        for (char c = 0x20; c < 0x7F; ++c)
            all += c;
        QStringDecoder decoder(kCodecName);
        return decoder.decode(all) == QString::fromLatin1(all);
    }();
    return same;
}

} // namespace

QString fromCp932(const QByteArray &bytes)
{
    // Most cells are digits and letters: they need no converter.
    if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return c >= 0x20 && c < 0x7F; })
        && printableAsciiIsItself())
        return QString::fromLatin1(bytes);
    // A converter is costly to make, so each thread keeps its own.
    thread_local QStringDecoder decoder(kCodecName);
    decoder.resetState();
    return afterDecoding(decoder.decode(bytes));
}

QString visibleCp932(const QByteArray &bytes)
{
    const auto trailByte
            = [](unsigned char b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); };
    QString text;
    qsizetype run = 0; // start of the bytes not yet decoded
    for (qsizetype i = 0; i < bytes.size();) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        qsizetype length = 0; // 0: shown as its code
        if (b >= 0x20 && b < 0x7F)
            length = 1;
        else if (b >= 0xA1 && b <= 0xDF)
            length = 1;
        else if (isCp932LeadByte(char(b)) && i + 1 < bytes.size()
                 && trailByte(static_cast<unsigned char>(bytes[i + 1])))
            length = 2;
        if (length) {
            i += length;
            continue;
        }
        // Runs of characters decode in one call: a cell may be long.
        text += fromCp932(bytes.mid(run, i - run));
        text += QString::asprintf("\\x%02X", b);
        run = ++i;
    }
    return text + fromCp932(bytes.mid(run));
}

bool toCp932(const QString &text, QByteArray *out)
{
    QStringEncoder encoder(kCodecName, QStringConverter::Flag::Stateless);
    QByteArray bytes = encoder.encode(beforeEncoding(text));
    if (encoder.hasError() || !encoder.isValid())
        return false;
    *out = bytes;
    return true;
}

Cp932Converter::Cp932Converter()
    : m_decoder(kCodecName, QStringConverter::Flag::Stateless)
{
    m_encoder.emplace(kCodecName, QStringConverter::Flag::Stateless);
}

QString Cp932Converter::decode(const QByteArray &bytes)
{
    // Below 0x80 every byte is its own character.
    if (std::all_of(bytes.begin(), bytes.end(), [](char b) { return (b & 0x80) == 0; }))
        return QString::fromLatin1(bytes);
    return afterDecoding(m_decoder.decode(bytes));
}

bool Cp932Converter::encode(const QString &text, QByteArray *out)
{
    QByteArray bytes = m_encoder->encode(beforeEncoding(text));
    if (m_encoder->hasError() || !m_encoder->isValid()) {
        // The converter keeps its error whatever is reset: a text it cannot hold costs a
        // new one.
        m_encoder.emplace(kCodecName, QStringConverter::Flag::Stateless);
        return false;
    }
    *out = bytes;
    return true;
}

QByteArray cp932(const QString &text)
{
    QStringEncoder encoder(kCodecName);
    return encoder.encode(beforeEncoding(text));
}

namespace {

// Where the first separator comma of the text is, or -1.
qsizetype cp932CommaAt(const QByteArray &text, qsizetype from)
{
    for (qsizetype i = from; i < text.size(); ++i) {
        if (text[i] == ',')
            return i;
        if (isCp932LeadByte(text[i]))
            ++i;
    }
    return -1;
}

} // namespace

bool containsCp932Comma(const QByteArray &text)
{
    return cp932CommaAt(text, 0) >= 0;
}

bool replaceCp932Commas(QByteArray &text)
{
    static const QByteArray fullWidthComma("\x81\x43");
    bool replaced = false;
    for (qsizetype at = cp932CommaAt(text, 0); at >= 0; at = cp932CommaAt(text, at + 2)) {
        text.replace(at, 1, fullWidthComma);
        replaced = true;
    }
    return replaced;
}

} // namespace velquon
