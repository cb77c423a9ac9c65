/*
 * Tests the panel's text field, its bounded number field and the text list. Change events fire
 * only on real changes, number text is parsed without clamping until a value is set or the field
 * is left, and sorted lists order by case-folded single-byte letters.
 */
#include "sheet/panelfields.h"
#include "sheet/textlist.h"

#include <gtest/gtest.h>

using namespace velquon;

TEST(TextField, RaisesChangeOnlyWhenTheTextReallyChanges)
{
    TextField field;
    QList<QByteArray> events;
    field.onTextChanged = [&] { events.append("shown " + field.text()); };
    field.OnChange = [&] { events.append("change " + field.text()); };

    // Each real change fires onTextChanged before OnChange; setting the same text again fires
    // neither.
    field.setText("abc");
    field.setText("abc");
    field.setText("");
    field.setText("");
    const QList<QByteArray> expected{"shown abc", "change abc", "shown ", "change "};
    EXPECT_EQ(events, expected);
    EXPECT_FALSE(field.readOnly());
    EXPECT_TRUE(TextField(TextField::ReadOnly).readOnly());
}

TEST(NumberField, ValueOfTheTextWithinBounds)
{
    struct Case
    {
        const char *text;
        int value;
    };
    const Case cases[] = {
            {"12", 12},
            {"0", 0},
            {"+7", 7},
            {"200", 200},
            {"-5", -5}, // typed out of bounds: not clamped yet
            {"", 0},
            {"-", 0},
            {"abc", 0},
            {"1.5", 0}, // not a number: the lower bound
    };
    for (const Case &c : cases) {
        // The bounds are 0 and 144; value() parses the text as it stands, and anything that is not
        // a whole number falls back to the lower bound, as the archers field's 1 shows.
        NumberField field(0, 144, 0);
        field.setText(c.text);
        EXPECT_EQ(field.value(), c.value) << c.text;
    }
    NumberField archers(1, 999, 20);
    archers.setText("");
    EXPECT_EQ(archers.value(), 1);
}

TEST(NumberField, SetValueAndLeavingClamp)
{
    struct Case
    {
        const char *typed;
        int setValue;
        const char *afterSet;
        const char *afterLeave;
    };
    const Case cases[] = {
            {"50", 200, "144", "144"},
            {"50", -3, "0", "0"},
            {"50", 77, "77", "77"},
            {"200", 77, "77", "77"},
    };
    for (const Case &c : cases) {
        NumberField field(0, 144, 0);
        field.setText(c.typed);
        // setValue clamps at once and writes the clamped number as text, so the later leave finds
        // nothing to change.
        field.setValue(c.setValue);
        EXPECT_EQ(field.text(), QByteArray(c.afterSet));
        field.leave();
        EXPECT_EQ(field.text(), QByteArray(c.afterLeave));
    }

    struct LeaveCase
    {
        const char *typed;
        const char *afterLeave;
        int changes;
    };
    const LeaveCase leaveCases[] = {
            {"200", "144", 1},
            {"-5", "0", 1},
            {"100", "100", 0},
            {"abc", "abc", 0},
            {"", "", 0},
    };
    // leave() clamps only a number outside 0..144 and fires OnChange once for it; text that is not
    // a number, or empty text, is left as typed with no event.
    for (const LeaveCase &c : leaveCases) {
        NumberField field(0, 144, 144);
        field.setText(c.typed);
        int changes = 0;
        field.OnChange = [&] { ++changes; };
        field.leave();
        EXPECT_EQ(field.text(), QByteArray(c.afterLeave)) << c.typed;
        EXPECT_EQ(changes, c.changes) << c.typed;
    }
}

TEST(TextList, SortedModeIgnoresLetterCaseAndKeepsOrderWhenSwitchedOff)
{
    TextList list;
    list.setSorted(true);
    for (const char *text : {"beta", "Alpha", "alpha", "Gamma", "Beta"})
        list.add(text);
    // Case is ignored, and names that fold equal keep the order they were added: Alpha before
    // alpha, beta before Beta.
    const QList<QByteArray> sorted{"Alpha", "alpha", "beta", "Beta", "Gamma"};
    EXPECT_EQ(list.items(), sorted);

    list.setSorted(false);
    // With sorting off, add appends at the end and returns the new index.
    EXPECT_EQ(list.add("Aardvark"), 5);
    EXPECT_EQ(list.at(5), QByteArray("Aardvark"));
    list.removeAt(0);
    EXPECT_EQ(list.indexOf("Gamma"), 3);
    list.clear();
    EXPECT_EQ(list.count(), 0);
}

TEST(TextList, SecondBytesOfTwoByteCharactersAreNotCaseFolded)
{
    // 0x83 0x41 and 0x83 0x61 are two different katakana, not "A" and "a".
    TextList list;
    list.setSorted(true);
    list.add("\x83\x61");
    list.add("\x83\x41");
    EXPECT_EQ(list.at(0), QByteArray("\x83\x41"));
    // Only single-byte letters are folded, so "a" and "A" compare equal while the two-byte codes
    // compare by their raw second byte.
    EXPECT_TRUE(textListLess("\x83\x41", "\x83\x61"));
    EXPECT_FALSE(textListLess("a", "A"));
    EXPECT_FALSE(textListLess("A", "a"));
}
