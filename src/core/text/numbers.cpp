/*
 * Converts between cell bytes and numbers: strict 32-bit integers that raise ConversionError
 * through strToInt and sumToStr, the looser number test and long double reading of the column
 * sort, and general-format output. formatGeneral rounds a long double and formatQuotient rounds an
 * exact quotient in 128-bit integers; both pass a mantissa and exponent to generalForm for the
 * text.
 */
#include "numbers.h"

#include "failure.h"

#include <QLocale>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include <locale.h>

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
    // An empty text or a lone sign is not a number.
    if (p == end)
        return false;
    long long v = 0;
    for (; p != end; ++p) {
        if (*p < '0' || *p > '9')
            return false;
        v = v * 10 + (*p - '0');
        // Stops once past 2147483648, the magnitude of the int minimum, so v never overflows;
        // "-2147483648" passes and "+2147483648" is refused at the range check below.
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

QByteArray sumToStr(qint64 sum)
{
    // The digits are made first so the error shows the sum itself.
    const QByteArray text = QByteArray::number(sum);
    if (!fitsInt(sum))
        throw ConversionError(text);
    return text;
}

char decimalSeparator()
{
    // Worked out on the first call; a separator longer than one character or outside ASCII falls
    // back to '.'.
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
    // Only spaces are trimmed: a tab stays and fails the digit scan.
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
        } else if ((c == '.' || c == sep) && !seenSeparator) {
            seenSeparator = true;
            out.append('.');
        } else {
            break;
        }
    }
    // Digits may sit on either side of the separator: ".5" and "5." pass, "." and "-" do not.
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
        // An exponent mark needs a digit: "1e" and "1e+" are refused.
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

bool toExtended(QByteArrayView text, long double *value)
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
    // At most 18 digits stay below 10^18, inside long long; longer or non-integer texts go to
    // normalizeNumber with the whole text, which it trims itself.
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
    if (!normalizeNumber(text.toByteArray(), &normalized))
        return false;
    // In the C locale: the program's locale may take "," for the decimal point.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    *value = strtold_l(normalized.constData(), nullptr, cLocale);
    return true;
}

namespace {

// The general number form of mantissa * 10^(exponent - digits + 1), mantissa holding
// exactly `digits` digits.
QByteArray generalForm(bool negative, qlonglong mantissa, int exponent, int digits)
{
    const QByteArray mantissaDigits = QByteArray::number(mantissa);
    QByteArray result;
    // Scientific when the integer part needs more than `digits` digits or the value is below
    // 0.00001: mantissa 1235, exponent 4, 4 digits gives "1.235E+04".
    if (exponent >= digits || exponent < -5) {
        QByteArray body = mantissaDigits.left(1);
        QByteArray fraction = mantissaDigits.mid(1);
        while (fraction.endsWith('0'))
            fraction.chop(1);
        if (!fraction.isEmpty())
            body += '.' + fraction;
        char exp[16];
        // %02d pads the exponent to at least two digits, as in E+04 or E-07.
        std::snprintf(exp, sizeof exp, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
        result = body + exp;
    } else if (exponent >= 0) {
        QByteArray intPart = mantissaDigits.left(exponent + 1);
        QByteArray fraction = mantissaDigits.mid(exponent + 1);
        while (fraction.endsWith('0'))
            fraction.chop(1);
        result = intPart;
        if (!fraction.isEmpty())
            result += '.' + fraction;
    } else {
        // Zeros after the point: exponent -3, mantissa 1500, 4 digits gives "001500", chopped to
        // "0.0015".
        QByteArray fraction = QByteArray(-exponent - 1, '0') + mantissaDigits;
        while (fraction.endsWith('0'))
            fraction.chop(1);
        result = QByteArray("0") + '.' + fraction;
    }
    return negative ? "-" + result : result;
}

using Wide = __int128;

Wide power10(int n)
{
    Wide p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

} // namespace

QByteArray formatGeneral(long double value, int digits)
{
    if (value == 0)
        return "0";
    // Round half up (away from zero) to `digits` significant digits.
    const long double magnitude = std::fabs(value);
    int exponent = int(std::floor(std::log10(magnitude)));
    long double scale = std::pow(10.0L, digits - 1 - exponent);
    long double mantissa = std::floor(magnitude * scale + 0.5L);
    // Rounding may carry into one more digit: 9999.6 at 4 digits gives 10000, cut to 1000 with
    // exponent 4, written "1E+04".
    if (mantissa >= std::pow(10.0L, digits)) {
        mantissa /= 10;
        ++exponent;
    }
    return generalForm(value < 0, qlonglong(mantissa), exponent, digits);
}

QByteArray formatQuotient(qint64 numerator, qint64 denominator, int digits)
{
    // A zero denominator also gives "0".
    if (numerator == 0 || denominator == 0)
        return "0";
    const bool negative = (numerator < 0) != (denominator < 0);
    // In 128 bits, negating the qint64 minimum does not overflow.
    const Wide n = numerator < 0 ? -Wide(numerator) : Wide(numerator);
    const Wide d = denominator < 0 ? -Wide(denominator) : Wide(denominator);
    // exponent: 10^exponent <= n / d < 10^(exponent + 1).
    int exponent = 0;
    // For 3143 / 40 this loop stops at exponent 1 (3143 < 4000); for 1 / 8 the loop below goes
    // down to -1 (10 >= 8).
    while (n >= d * power10(exponent + 1))
        ++exponent;
    while (n * power10(-exponent) < d)
        --exponent;
    // mantissa = n / d * 10^shift rounded half up, worked out as (2 n 10^shift + d) / 2d.
    const int shift = digits - 1 - exponent;
    const Wide scaledN = shift >= 0 ? n * power10(shift) : n;
    const Wide scaledD = shift >= 0 ? d : d * power10(-shift);
    // 3143 / 40 at 4 digits: shift 2, (628600 + 40) / 80 = 7858, written "78.58".
    Wide mantissa = (2 * scaledN + scaledD) / (2 * scaledD);
    // 99999 / 10000 at 4 digits rounds to 10000, which becomes 1000 with exponent 1, written "10".
    if (mantissa >= power10(digits)) {
        mantissa /= 10;
        ++exponent;
    }
    return generalForm(negative, qlonglong(mantissa), exponent, digits);
}

} // namespace velquon
