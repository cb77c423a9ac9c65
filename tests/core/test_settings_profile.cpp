/*
 * Checks the profile reader and writer against fixed byte strings: readValue finds a key in a
 * section, toInteger parses a value as a number, and writeValue returns the whole new file
 * content. Each test walks a table of cases. The write test reads every result back with
 * readValue, so reader and writer must agree on how sections and keys are matched.
 */
#include "settings/profile.h"

#include <QList>

#include <gtest/gtest.h>

#include <optional>

using namespace velquon;

namespace {

QByteArray bytes(const char *text)
{
    return QByteArray(text);
}

} // namespace

TEST(Profile, ReadsValuesByTheProfileRules)
{
    // An empty value means the key must not be found at all, which differs from a key found with
    // an empty value.
    struct Case
    {
        const char *content;
        const char *section;
        const char *key;
        std::optional<const char *> value;
    };
    // Traced: "a=   90 \t" gives "90" because spaces and tabs are trimmed. A matching pair of
    // double or single quotes is removed, but the spaces inside stay, and an unpaired quote is
    // kept. The value is split at the first '=', so "e=x=y" gives "x=y". Section and key match
    // without regard to case, and the first matching key wins. A line with no '=' or a longer key
    // such as "aa" does not match, and an unclosed bracket opens no section.
    const Case cases[] = {
            {"[SETTEI0]\r\na=90\r\n", "SETTEI0", "a", "90"},
            {"[SETTEI0]\na=   90 \t\n", "SETTEI0", "a", "90"},
            {"[SETTEI0]\na = \"70\" \n", "SETTEI0", "a", "70"},
            {"[SETTEI0]\na='70'\n", "SETTEI0", "a", "70"},
            {"[SETTEI0]\na=\" A B \"\n", "SETTEI0", "a", " A B "},
            {"[SETTEI0]\na=\"\"A\"\"\n", "SETTEI0", "a", "\"A\""},
            {"[SETTEI0]\na=\"A'\n", "SETTEI0", "a", "\"A'"},
            {"[SETTEI0]\na=\"\n", "SETTEI0", "a", "\""},
            {"[SETTEI0]\na=\"\"\n", "SETTEI0", "a", ""},
            {"[SETTEI0]\na=\n", "SETTEI0", "a", ""},
            {"[SETTEI0]\ne=x=y\n", "SETTEI0", "e", "x=y"},
            {"[settei0]\nA=1\n", "SETTEI0", "a", "1"},
            {"  [Settei0]  \r\n  RADIO1 =2\r\n", "SETTEI0", "radio1", "2"},
            {"[SETTEI0]\na=1\n[SETTEI0]\na=2\nb=3\n", "SETTEI0", "a", "1"},
            {"[SETTEI0]\na=1\na=2\n", "SETTEI0", "a", "1"},
            {"[SETTEI0]\na=1", "SETTEI0", "a", "1"},
            // The first section of a name is the only one looked in.
            {"[SETTEI0]\na=1\n[SETTEI0]\nb=3\n", "SETTEI0", "b", std::nullopt},
            {"a=1\n[SETTEI0]\n", "SETTEI0", "a", std::nullopt},
            {"[SETTEI1]\na=1\n", "SETTEI0", "a", std::nullopt},
            {"[SETTEI0]\n[SETTEI1]\na=1\n", "SETTEI0", "a", std::nullopt},
            {"[SETTEI0]\na\n", "SETTEI0", "a", std::nullopt},
            {"[SETTEI0\na=1\n", "SETTEI0", "a", std::nullopt},
            {"[SETTEI0]\naa=1\n", "SETTEI0", "a", std::nullopt},
            {"", "SETTEI0", "a", std::nullopt},
            // Code page 932: a trail byte that looks like "a" or "]" is part of its character.
            {"[\x83\x61]\nk=1\n", "\x83\x41", "k", std::nullopt},
            {"[\x83\x41]\nk=1\n", "\x83\x41", "k", "1"},
            {"[S]\n[\x83\x5D\nk=1\n", "S", "k", "1"},
            {"[S]\na=\x83\x5D\x82\xA0\n", "S", "a", "\x83\x5D\x82\xA0"},
    };
    for (const Case &c : cases) {
        // readValue is given the whole file content as bytes, so no file is read.
        const auto value = profile::readValue(bytes(c.content), c.section, c.key);
        // ASSERT ends the test at the first case whose presence is wrong, so the line below never
        // dereferences a missing value.
        ASSERT_EQ(value.has_value(), c.value.has_value()) << c.content;
        if (value)
            EXPECT_EQ(*value, bytes(*c.value)) << c.content;
    }
}

TEST(Profile, CutsLongValuesAt2047BytesWithoutSplittingACharacter)
{
    struct Case
    {
        QByteArray value;
        QByteArray read;
    };
    // x2046 leaves room for one more byte under the 2047-byte limit. A two-byte character after it
    // would end at byte 2048, so it is dropped whole and 2046 bytes come back.
    const QByteArray x2046(2046, 'x');
    // The quoted case reads 2047 'y' bytes although the line holds 2049, so the quotes come off
    // before the limit applies. In "yz  " the 'z' past byte 2047 and the trailing spaces are lost.
    const Case cases[] = {
            {QByteArray(2047, 'x'), QByteArray(2047, 'x')},
            {QByteArray(3000, 'x'), QByteArray(2047, 'x')},
            {x2046 + "\x82\xA0", x2046},
            {"'" + QByteArray(2047, 'y') + "'", QByteArray(2047, 'y')},
            {x2046 + "yz  ", x2046 + "y"},
    };
    for (const Case &c : cases) {
        const auto value = profile::readValue("[S]\r\nk=" + c.value + "\r\n", "S", "k");
        ASSERT_TRUE(value);
        EXPECT_EQ(*value, c.read);
    }
}

TEST(Profile, ReadsIntegersAsTheProfileReaderDoes)
{
    struct Case
    {
        const char *text;
        std::optional<int> value;
    };
    // "0xFFFFFFFF" gives -1, so hex values wrap into 32 bits, while decimal "2147483648" and
    // "0x100000000" fail instead of wrapping. '$' is a second hex prefix and may follow a minus,
    // but "-0x5" fails. A leading space or any trailing non-digit makes the result empty.
    const Case cases[] = {
            {"0", 0},
            {"144", 144},
            {"-5", -5},
            {"+5", 5},
            {"007", 7},
            {"0x0A", 10},
            {"0X1f", 31},
            {"0x0", 0},
            {"$1F", 31},
            {"-$1F", -31},
            {"0xFFFFFFFF", -1},
            {"2147483647", 2147483647},
            {"0x", {}},
            {"0X", {}},
            {"ten", {}},
            {"", {}},
            {"$", {}},
            {"-", {}},
            {"0x1G", {}},
            {"0x-1", {}},
            {"-0x5", {}},
            {"12abc", {}},
            {" 5", {}},
            {"2147483648", {}},
            {"0x100000000", {}},
            {"$G", {}},
            {"1.5", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(profile::toInteger(c.text), c.value) << c.text;
}

TEST(Profile, WritesKeepingEveryOtherByte)
{
    struct Case
    {
        QByteArray content;
        const char *section;
        const char *key;
        const char *value;
        QByteArray expected;
    };
    // In the second case the replaced line loses its indentation and spaces but keeps the key's
    // own case, giving "F2=10". Content without a final line end gets one before an added line,
    // but "[S]\na=" stays unterminated after a replacement. Empty content gets CRLF line ends.
    const Case cases[] = {
            // An existing key is replaced in place, the rest kept byte for byte.
            {"; note\r\n[SETTEI0]\r\nRADIO1=0\r\nf2=6\r\n  odd line  \r\n",
             "SETTEI0",
             "f2",
             "10",
             "; note\r\n[SETTEI0]\r\nRADIO1=0\r\nf2=10\r\n  odd line  \r\n"},
            {"[a]\nX = 1 \n[settei0]\n  F2 = 6  \nz=1\n",
             "SETTEI0",
             "f2",
             "10",
             "[a]\nX = 1 \n[settei0]\nF2=10\nz=1\n"},
            {QByteArray("[S]\r\nx=\x82\xA0\xFF\0\x01\r\na=1\r\n", 17),
             "S",
             "a",
             "2",
             QByteArray("[S]\r\nx=\x82\xA0\xFF\0\x01\r\na=2\r\n", 17)},
            {"[S]\na=1", "S", "a", "", "[S]\na="},
            // A new key goes after the last non-blank line of its section.
            {"[S]\r\na=1\r\n\r\n[T]\r\nb=2\r\n",
             "s",
             "c",
             "3",
             "[S]\r\na=1\r\nc=3\r\n\r\n[T]\r\nb=2\r\n"},
            {"[S]\r\na=1", "S", "b", "2", "[S]\r\na=1\r\nb=2\r\n"},
            {"[S]\r\n", "S", "a", "1", "[S]\r\na=1\r\n"},
            {"[S]\n[T]\n", "S", "a", "1", "[S]\na=1\n[T]\n"},
            {"[S]\r\n[S]\r\n", "S", "a", "1", "[S]\r\na=1\r\n[S]\r\n"},
            // A new section goes at the end, with the file's own line ends.
            {"", "SETTEI0", "RADIO1", "0", "[SETTEI0]\r\nRADIO1=0\r\n"},
            {"[S]\na=1\n", "T", "b", "2", "[S]\na=1\n[T]\nb=2\n"},
            {"[S]\na=1", "T", "b", "2", "[S]\na=1\n[T]\nb=2\n"},
            {"[S]\r\na=1\r\n\r\n", "T", "b", "2", "[S]\r\na=1\r\n\r\n[T]\r\nb=2\r\n"},
            // A value is one line.
            {"[S]\r\n", "S", "a", "x\r\n[T]", "[S]\r\na=x\r\n"},
            // The value already there: nothing changes, not even the spacing.
            {"[S]\na = 1 \n", "S", "A", "1", "[S]\na = 1 \n"},
    };
    for (const Case &c : cases) {
        const QByteArray written = profile::writeValue(c.content, c.section, c.key, c.value);
        EXPECT_EQ(written, c.expected) << c.content.constData();
        // Every written result must read back to the value cut at its first CR, so a value is
        // never stored across lines.
        const auto back = profile::readValue(written, c.section, c.key);
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, QByteArray(c.value).split('\r').first());
    }
}
