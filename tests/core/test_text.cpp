/*
 * Checks the text helpers: strict and lenient number parsing, general formatting to a number of
 * significant digits, halves-up rounding of exact integer quotients, code page 932 conversion with
 * visible escapes for bytes that form no character, and a comparison that folds only single-byte
 * letters.
 */
#include "text/cp932.h"
#include "text/failure.h"
#include "text/lettercase.h"
#include "text/numbers.h"

#include <gtest/gtest.h>

using namespace velquon;

TEST(Numbers, StrictIntegerConversion)
{
    struct Case
    {
        const char *text;
        bool ok;
        int value;
    };
    // Only an optional sign followed by decimal digits within the int range is accepted.
    // Surrounding spaces, a decimal point, a hex prefix and a full-width digit all fail.
    const Case cases[] = {
            {"0", true, 0},
            {"144", true, 144},
            {"-7", true, -7},
            {"+5", true, 5},
            {"2147483647", true, 2147483647},
            {"-2147483648", true, -2147483647 - 1},
            {"2147483648", false, 0},
            {"", false, 0},
            {" 1", false, 0},
            {"1 ", false, 0},
            {"1.0", false, 0},
            {"-", false, 0},
            {"0x10", false, 0},
            {"１", false, 0},
    };
    for (const Case &c : cases) {
        // The sentinel is compared only when the conversion succeeds.
        int value = -99;
        EXPECT_EQ(tryStrToInt(c.text, &value), c.ok) << c.text;
        if (c.ok)
            EXPECT_EQ(value, c.value) << c.text;
    }
}

TEST(Numbers, ConversionErrorCarriesTheCellText)
{
    try {
        strToInt(QByteArray("\x82\xa0x", 3)); // "あx" in code page 932
        FAIL();
    } catch (const ConversionError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("'あx' は整数ではありません"));
    }
}

TEST(Numbers, NumberTest)
{
    struct Case
    {
        const char *text;
        bool number;
    };
    // isNumber allows surrounding spaces, a point with digits on at least one side, and an
    // exponent that has digits. Thousands separators, a second point, a bare point or a bare
    // exponent fail.
    const Case cases[] = {
            {"12", true},
            {" 12 ", true},
            {"-1.5", true},
            {"+.5", true},
            {"5.", true},
            {"1e3", true},
            {"1E-3", true},
            {"", false},
            {"   ", false},
            {"1,000", false},
            {"1.2.3", false},
            {"e3", false},
            {"1e", false},
            {".", false},
            {"abc", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(isNumber(c.text), c.number) << c.text;
}

TEST(Numbers, ExtendedConversion)
{
    struct Case
    {
        const char *text;
        bool ok;
        long double value;
    };
    // toExtended keeps values beyond the 64-bit integer range and accepts spaces around the number
    // but not inside it.
    const Case cases[] = {
            {"12", true, 12},
            {" -7 ", true, -7},
            {"+0", true, 0},
            {"144", true, 144},
            {"123456789012345678", true, 123456789012345678.0L},
            {"1234567890123456789012", true, 1234567890123456789012.0L},
            {"2.5", true, 2.5L},
            {"1e2", true, 100},
            {"-1.5E-1", true, -0.15L},
            {"", false, 0},
            {"-", false, 0},
            {"12a", false, 0},
            {"1 2", false, 0},
    };
    for (const Case &c : cases) {
        long double value = -99;
        EXPECT_EQ(toExtended(c.text, &value), c.ok) << c.text;
        if (c.ok)
            EXPECT_EQ(value, c.value) << c.text;
    }
}

TEST(Numbers, GeneralFormatWithFourDigits)
{
    struct Case
    {
        long double value;
        const char *text;
    };
    // Four significant digits with trailing zeros dropped: 99.995 rounds to 100.0 and shows as
    // 100. 10000 would need a fifth digit, so it switches to the exponent form 1E+04.
    const Case cases[] = {
            {1234.0L / 3, "411.3"},
            {500, "500"},
            {1001.0L / 4, "250.3"},
            {565, "565"},
            {0, "0"},
            {9999, "9999"},
            {10000, "1E+04"},
            {0.5, "0.5"},
            {12.345, "12.35"},
            {99.995, "100"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(formatGeneral(c.value, 4), QByteArray(c.text)) << double(c.value);
}

TEST(Numbers, QuotientRoundsHalvesUpExactly)
{
    struct Case
    {
        qint64 numerator;
        qint64 denominator;
        const char *text;
    };
    // 19999 / 2 = 9999.5 rounds up to 10000 and so takes exponent form. -78.575 rounds away from
    // zero to -78.58. 1 / 3000 stays in fixed form as 0.0003333.
    const Case cases[] = {
            {3143, 40, "78.58"}, // 78.575: a double holds 78.57499..., which rounded down
            {1234, 3, "411.3"},
            {1001, 4, "250.3"},
            {1000, 2, "500"},
            {99995, 1000, "100"},
            {19999, 2, "1E+04"},
            {-3143, 40, "-78.58"},
            {1, 8, "0.125"},
            {1, 3000, "0.0003333"},
            {0, 7, "0"},
            {Q_INT64_C(9000000000000000000), 1, "9E+18"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(formatQuotient(c.numerator, c.denominator, 4), QByteArray(c.text))
                << c.numerator << "/" << c.denominator;
}

TEST(Cp932, MessagesShowBytesThatAreNoCharacter)
{
    struct Case
    {
        QByteArray cell;
        const char16_t *shown;
    };
    // A byte that begins no character, or a lead byte whose next byte cannot follow it, is shown
    // as \xHH in upper-case hex. In the second case only the lead byte is escaped, and the
    // following space shows as itself. Control bytes such as 0x7F and 0x1A are escaped too.
    const Case cases[] = {
            {"\xff", u"\\xFF"},
            {"5\x81", u"5\\x81"},    // a lead byte with nothing after it
            {"\x81\x20", u"\\x81 "}, // a lead byte before a byte that cannot follow it
            {"\x8e\x52\x93\x63\xb1", u"山田ｱ"},
            {"a\x7f\x1a\x80\xa0\xfd", u"a\\x7F\\x1A\\x80\\xA0\\xFD"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(visibleCp932(c.cell), QString::fromUtf16(c.shown)) << c.cell.toHex().constData();
        EXPECT_EQ(ConversionError(c.cell).message(),
                  QStringLiteral("'%1' は整数ではありません").arg(QString::fromUtf16(c.shown)));
    }
}

TEST(Cp932, RoundTripsJapaneseAndRefusesWhatItCannotHold)
{
    // The test needs the code page to be available. An emoji has no code page 932 form, so toCp932
    // returns false.
    ASSERT_TRUE(cp932Available());
    const QString typed = QStringLiteral("東京アーチェリー協会①Ｘ");
    QByteArray bytes;
    ASSERT_TRUE(toCp932(typed, &bytes));
    EXPECT_EQ(fromCp932(bytes), typed);
    EXPECT_FALSE(toCp932(QStringLiteral("😀"), &bytes));
}

TEST(LetterCase, FoldsSingleByteLettersOnly)
{
    struct Case
    {
        QByteArray a, b;
        bool equal;
    };
    // A byte after a lead byte is compared exactly, so a trail byte of 0x61 does not fold to 0x41.
    // ASCII letters elsewhere fold, and strings of different lengths differ.
    const Case cases[] = {
            {"Hits", "HITS", true},
            {"SETTEI0", "settei0", true},
            {"a[", "A{", false},             // only letters fold
            {"\x83\x41", "\x83\x41", true},  // ア
            {"\x83\x61", "\x83\x41", false}, // ヂ is not ア
            {"x\x83\x61", "X\x83\x61", true},
            {"\x83", "\x83", true}, // a lone lead byte at the end
            {"\x83", "\x84", false},
            {"ab", "abc", false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(equalIgnoringLetterCase(c.a, c.b), c.equal)
                << c.a.toHex().constData() << " " << c.b.toHex().constData();
    }
}
