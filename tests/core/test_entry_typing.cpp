#include "test_sheet_fixture.h"

using namespace velquon;
using namespace velquon::test;

namespace {

struct TypingCase
{
    const char *name;
    const char *keys;    // digits, 'b' for Backspace, 'x' for Escape
    const char *refused; // per key: '!' where the key is refused, '.' where it is taken
    QByteArray typed;
};

std::ostream &operator<<(std::ostream &out, const TypingCase &c)
{
    return out << c.name;
}

class Typing : public SheetFixture, public ::testing::WithParamInterface<TypingCase>
{
};

TEST_P(Typing, BuildsTheValueOrRefusesTheKey)
{
    const TypingCase &c = GetParam();
    const QByteArray ends = sheet.endGrid.rowTexts(1).join(',');
    for (int i = 0; c.keys[i]; ++i) {
        const char key = c.keys[i];
        const QByteArray before = sheet.typedScore();
        bool taken = true;
        if (key == 'b')
            sheet.eraseTypedDigit();
        else if (key == 'x')
            sheet.cancelTypedScore();
        else
            taken = sheet.typeDigit(key - '0');
        EXPECT_EQ(taken, c.refused[i] == '.') << "key " << i;
        if (!taken)
            EXPECT_EQ(sheet.typedScore(), before) << "a refused key changes nothing";
    }
    EXPECT_EQ(sheet.typedScore(), c.typed);
    EXPECT_EQ(sheet.endGrid.rowTexts(1).join(','), ends) << "typing alone writes no cell";
}

INSTANTIATE_TEST_SUITE_P(Keys,
                         Typing,
                         ::testing::Values(TypingCase{"OneDigit", "7", ".", "7"},
                                           TypingCase{"TwoDigits", "52", "..", "52"},
                                           TypingCase{"Sixty", "60", "..", "60"},
                                           TypingCase{"SixtyOneRefused", "61", ".!", "6"},
                                           TypingCase{"SeventyRefused", "70", ".!", "7"},
                                           TypingCase{"ThirdDigitRefused", "123", "..!", "12"},
                                           TypingCase{"LeadingZero", "05", "..", "05"},
                                           TypingCase{"BackspaceEdits", "5b3", "...", "3"},
                                           TypingCase{"BackspaceOnNothing", "b", ".", ""},
                                           TypingCase{"EscapeCancels", "45x", "...", ""},
                                           TypingCase{"RefusedThenCorrected", "690", ".!.", "60"}),
                         [](const auto &info) { return std::string(info.param.name); });

class TypedEntry : public SheetFixture
{
protected:
    void commit()
    {
        const auto value = sheet.takeTypedScore();
        ASSERT_TRUE(value.has_value());
        press(*value);
    }
    void type(const char *digits)
    {
        for (const char *p = digits; *p; ++p)
            ASSERT_TRUE(sheet.typeDigit(*p - '0'));
    }
};

TEST_F(TypedEntry, TakingEmptiesTheTypedValue)
{
    EXPECT_FALSE(sheet.takeTypedScore().has_value());
    type("05");
    EXPECT_EQ(sheet.takeTypedScore(), 5);
    EXPECT_EQ(sheet.typedScore(), QByteArray());
}

TEST_F(TypedEntry, ARoundTypedInModeThreeEqualsTheSameRoundPressed)
{
    sheet.settings.InputAssistMode = 3;
    const char *round[] = {"10", "9",  "60", "0",  "45", "55", "54", "44", "1", "2", "3", "4",
                           "59", "58", "57", "56", "30", "31", "32", "33", "5", "6", "7", "8"};
    select(2);
    for (const char *value : round) {
        type(value);
        commit();
    }
    EXPECT_EQ(archerRow(), 3) << "the last end moves to the next archer";
    for (const char *value : round)
        press(QByteArray(value).toInt());
    EXPECT_EQ(archerRow(), 4);
    EXPECT_EQ(sheet.scoreTable.rowTexts(2), sheet.scoreTable.rowTexts(3));
    EXPECT_EQ(cell(TableCol::Total, 2), QByteArray("669"));
}

TEST_F(TypedEntry, MovingTheCursorOrTheArcherDropsTheTypedDigits)
{
    select(2);
    type("4");
    setCursor(3, 2);
    EXPECT_EQ(sheet.typedScore(), QByteArray());

    type("4");
    select(3);
    EXPECT_EQ(sheet.typedScore(), QByteArray());

    type("4");
    press(9);
    EXPECT_EQ(sheet.typedScore(), QByteArray()) << "a score button wins over the typed digits";
    EXPECT_EQ(end(3, 2), QByteArray("9"));
}

TEST_F(TypedEntry, ClearingAnEndRecalculatesAndKeepsTheCursor)
{
    sheet.settings.InputAssistMode = 3;
    select(4);
    press(50);
    press(40);
    setCursor(1, 1);
    type("3");
    sheet.clearEnd();
    settle();
    EXPECT_EQ(sheet.typedScore(), QByteArray());
    EXPECT_EQ(end(1, 1), QByteArray());
    EXPECT_EQ(sheet.endGrid.col(), 1);
    EXPECT_EQ(sheet.endGrid.row(), 1);
    EXPECT_EQ(archerRow(), 4);
    EXPECT_EQ(cell(TableCol::end(1, 1), 4), QByteArray());
    EXPECT_EQ(cell(TableCol::subtotal(1), 4), QByteArray("40"));
    EXPECT_EQ(cell(TableCol::Total, 4), QByteArray("40"));
}

TEST_F(TypedEntry, ClearingNextToABrokenEndEmptiesItAndReportsTheBrokenOne)
{
    sheet.scoreTable.setCell(TableCol::end(2, 2), 5, "x");
    select(5);
    setCursor(1, 1);
    sheet.endGrid.setCell(1, 1, "7");
    EXPECT_THROW(sheet.clearEnd(), ConversionError);
    EXPECT_EQ(end(1, 1), QByteArray());
    EXPECT_EQ(end(2, 2), QByteArray("x"));
}

} // namespace

namespace {

class BibJump : public SheetFixture
{
protected:
    BibJump()
    {
        sheet.scoreTable.setCell(TableCol::Bib, 3, "12");
        sheet.scoreTable.setCell(TableCol::Bib, 7, sj("Ａ１"));
        sheet.scoreTable.setCell(TableCol::Bib, 9, "12");
        sheet.scoreTable.setCell(TableCol::Bib, 25, "99"); // beyond the row count
    }
};

TEST_F(BibJump, SelectsTheFirstRowWithExactlyThatBib)
{
    select(5);
    EXPECT_TRUE(sheet.selectArcherByBib("12"));
    EXPECT_EQ(archerRow(), 3);
    EXPECT_EQ(sheet.bibField.text(), QByteArray("12")) << "the archer is loaded";
    EXPECT_TRUE(sheet.selectArcherByBib(sj("Ａ１")));
    EXPECT_EQ(archerRow(), 7);
}

TEST_F(BibJump, LeavesTheSelectionWhenNoRowHasTheBib)
{
    select(5);
    for (const QByteArray &bib :
         {QByteArray("1"), QByteArray("12 "), QByteArray("99"), QByteArray()})
        EXPECT_FALSE(sheet.selectArcherByBib(bib)) << bib.constData();
    EXPECT_EQ(archerRow(), 5);
}

} // namespace
