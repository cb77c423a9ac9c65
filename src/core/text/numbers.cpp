#include "numbers.h"

#include "failure.h"

#include <QLocale>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace velquon {

bool tryStrToInt(const QByteArray &text, int *value)
{
    const char *p = text.constData();
    const char *end = p + text.size();
    bool negative = false;
    if (p != end && (*p == '-' || *p == '+')) {
        negative = *p == '-';
        ++p;
    }
    if (p == end)
        return false;
    long long v = 0;
    for (; p != end; ++p) {
        if (*p < '0' || *p > '9')
            return false;
        v = v * 10 + (*p - '0');
        if (v > 2147483648LL)
            return false;
    }
    if (negative)
        v = -v;
    if (v > std::numeric_limits<int>::max() || v < std::numeric_limits<int>::min())
        return false;
    *value = int(v);
    return true;
}

int strToInt(const QByteArray &text)
{
    int value = 0;
    if (!tryStrToInt(text, &value))
        throw ConversionError(text);
    return value;
}

QByteArray intToStr(int value)
{
    return QByteArray::number(value);
}

char decimalSeparator()
{
    static const char separator = [] {
        const QString point = QLocale::system().decimalPoint();
        return point.size() == 1 && point.at(0).unicode() < 0x80 ? char(point.at(0).unicode())
                                                                 : '.';
    }();
    return separator;
}

namespace {

// Returns the trimmed span of a number text in C form ('.' as separator), or false.
bool normalizeNumber(const QByteArray &text, QByteArray *normalized)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin) == ' ')
        ++begin;
    while (end > begin && text.at(end - 1) == ' ')
        --end;
    const char sep = decimalSeparator();
    QByteArray out;
    out.reserve(end - begin);
    qsizetype i = begin;
    if (i < end && (text.at(i) == '+' || text.at(i) == '-'))
        out.append(text.at(i++));
    int digits = 0;
    bool seenSeparator = false;
    for (; i < end; ++i) {
        const char c = text.at(i);
        if (c >= '0' && c <= '9') {
            ++digits;
            out.append(c);
        } else if (c == sep && !seenSeparator) {
            seenSeparator = true;
            out.append('.');
        } else {
            break;
        }
    }
    if (digits == 0)
        return false;
    if (i < end && (text.at(i) == 'e' || text.at(i) == 'E')) {
        out.append('e');
        ++i;
        if (i < end && (text.at(i) == '+' || text.at(i) == '-'))
            out.append(text.at(i++));
        int expDigits = 0;
        for (; i < end && text.at(i) >= '0' && text.at(i) <= '9'; ++i, ++expDigits)
            out.append(text.at(i));
        if (expDigits == 0)
            return false;
    }
    if (i != end)
        return false;
    *normalized = out;
    return true;
}

} // namespace

bool isNumber(const QByteArray &text)
{
    QByteArray normalized;
    return normalizeNumber(text, &normalized);
}

bool toExtended(const QByteArray &text, long double *value)
{
    // Whole numbers, the usual content of score cells, convert exactly without strtold.
    const char *p = text.constData();
    const char *end = p + text.size();
    while (p != end && *p == ' ')
        ++p;
    while (end != p && end[-1] == ' ')
        --end;
    const bool negative = p != end && *p == '-';
    if (p != end && (*p == '-' || *p == '+'))
        ++p;
    if (p != end && end - p <= 18) {
        long long whole = 0;
        const char *q = p;
        for (; q != end && *q >= '0' && *q <= '9'; ++q)
            whole = whole * 10 + (*q - '0');
        if (q == end) {
            *value = negative ? -static_cast<long double>(whole) : static_cast<long double>(whole);
            return true;
        }
    }
    QByteArray normalized;
    if (!normalizeNumber(text, &normalized))
        return false;
    *value = std::strtold(normalized.constData(), nullptr);
    return true;
}

QByteArray formatGeneral(long double value, int digits)
{
    if (value == 0)
        return "0";
    // Round half up (away from zero) to `digits` significant digits.
    const long double magnitude = std::fabs(value);
    int exponent = int(std::floor(std::log10(magnitude)));
    long double scale = std::pow(10.0L, digits - 1 - exponent);
    long double mantissa = std::floor(magnitude * scale + 0.5L);
    if (mantissa >= std::pow(10.0L, digits)) {
        mantissa /= 10;
        ++exponent;
        scale /= 10;
    }
    const bool negative = value < 0;
    QByteArray mantissaDigits = QByteArray::number(qlonglong(mantissa));
    QByteArray result;
    if (exponent >= digits || exponent < -5) {
        QByteArray body = mantissaDigits.left(1);
        QByteArray fraction = mantissaDigits.mid(1);
        while (fraction.endsWith('0'))
            fraction.chop(1);
        if (!fraction.isEmpty())
            body += decimalSeparator() + fraction;
        char exp[16];
        std::snprintf(exp, sizeof exp, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
        result = body + exp;
    } else if (exponent >= 0) {
        QByteArray intPart = mantissaDigits.left(exponent + 1);
        QByteArray fraction = mantissaDigits.mid(exponent + 1);
        while (fraction.endsWith('0'))
            fraction.chop(1);
        result = intPart;
        if (!fraction.isEmpty())
            result += decimalSeparator() + fraction;
    } else {
        QByteArray fraction = QByteArray(-exponent - 1, '0') + mantissaDigits;
        while (fraction.endsWith('0'))
            fraction.chop(1);
        result = QByteArray("0") + decimalSeparator() + fraction;
    }
    return negative ? "-" + result : result;
}

} // namespace velquon
