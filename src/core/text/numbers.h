#pragma once

#include <QByteArray>

#include <limits>

namespace velquon {

// Strict decimal conversion of a cell: optional sign, decimal digits, 32-bit range;
// anything else (empty text, blanks, a decimal point) raises ConversionError.
int strToInt(const QByteArray &text);
// As strToInt, without raising: false when the text is not a whole number.
bool tryStrToInt(const QByteArray &text, int *value);
// Plain integer-to-text: no leading zeros, no grouping, "-" only for negatives.
QByteArray intToStr(int value);
// The text of a sum the program writes into a cell. Every number written into a cell must
// read back with strToInt, so a sum outside the 32-bit range raises ConversionError on
// its digits ("'4000000001' は整数ではありません").
QByteArray sumToStr(qint64 sum);
inline bool fitsInt(qint64 value)
{
    return value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max();
}

// The number test of the column sort: blanks around ignored, optional sign, digits with
// at most one decimal separator ("." or the locale's) among them, optional exponent (E/e, sign,
// digits).
bool isNumber(const QByteArray &text);
// Converts a text that passes isNumber; false otherwise.
bool toExtended(QByteArrayView text, long double *value);

} // namespace velquon

namespace velquon {

// General number format with the given significant digits: rounded half up, trailing
// zeros and a trailing separator dropped, scientific form (at least two exponent digits)
// once the value needs more integer digits than that. 1234/3 -> "411.3", 500 -> "500".
QByteArray formatGeneral(long double value, int digits);

// numerator / denominator in the same form, rounded on the exact quotient: 3143 / 40 ->
// "78.58", where a binary floating-point 78.575 would round down.
QByteArray formatQuotient(qint64 numerator, qint64 denominator, int digits);

// The system locale's decimal separator (an ASCII character). The number test takes it
// beside "."; numbers the program writes always use ".", whatever the locale, so a file
// written under a decimal-comma locale keeps its fields.
char decimalSeparator();

} // namespace velquon
