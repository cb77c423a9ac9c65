/*
 * Checks typed score entry on the sheet fixture. Digits collect in a typed buffer that the sheet
 * shows. 60 is accepted as a score, while 61 and 70 are only shown, and a fourth digit is refused.
 * Nothing reaches the grid until takeTypedScore empties the buffer and the value goes to press or
 * enterScore. Further tests check four more things: late grid drawing never moves a key to another
 * archer or end, a jump to an archer puts the cursor on its first empty end, moving drops typed
 * digits, and clearing an end recalculates totals. A final group checks that a bib jump selects
 * the first exact match.
 */
#include "test_sheet_fixture.h"

#include <functional>
#include <random>
#include <variant>

using namespace velquon;
using namespace velquon::test;

namespace {

// Each character of keys pairs with the character at the same index of scores. For 'b' and 'x'
// that scores character is never read, so any placeholder fits. typed is the buffer expected after
// the last key.
struct TypingCase
{
    const char *name;
    const char *keys;   // digits, 'b' for Backspace, 'x' for Escape
    const char *scores; // per digit: '.' a score so far, '!' shown but no score, '-' refused
    QByteArray typed;
};

// Prints only the case name, so gtest messages name a failing case by it.
std::ostream &operator<<(std::ostream &out, const TypingCase &c)
{
    return out << c.name;
}

class Typing : public SheetFixture, public ::testing::WithParamInterface<TypingCase>
{
};

TEST_P(Typing, BuildsTheValueAndShowsWhatIsNoScore)
{
    const TypingCase &c = GetParam();
    // Snapshot of the end grid's first row before any key, compared after the loop to show that
    // typing, erasing and cancelling alone write no cell.
    const QByteArray ends = sheet.endGrid.rowTexts(1).join(',');
    for (int i = 0; c.keys[i]; ++i) {
        const char key = c.keys[i];
        // The text before this key: a refused digit must leave it exactly so, and an accepted or
        // shown digit must append itself to it.
        const QByteArray before = sheet.typedScore();
        // Backspace and Escape get no per-key check; the checks after the loop see their effect,
        // e.g. "5b3" ends as "3" and "45x" ends empty.
        if (key == 'b') {
            sheet.eraseTypedDigit();
            continue;
        }
        if (key == 'x') {
            sheet.cancelTypedScore();
            continue;
        }
        // typeDigit answers true only when the new text is a score so far; for '!' it keeps the
        // digit but answers false. In "69b0", 6 is true, 69 is false but shown, Backspace gives 6
        // again, and 0 makes 60, true.
        EXPECT_EQ(sheet.typeDigit(key - '0'), c.scores[i] == '.') << "key " << i;
        // typedScoreValid must agree with typeDigit's answer after every digit.
        EXPECT_EQ(sheet.typedScoreValid(), c.scores[i] == '.') << "key " << i;
        if (c.scores[i] == '-')
            EXPECT_EQ(sheet.typedScore(), before) << "a refused key changes nothing";
        else
            EXPECT_EQ(sheet.typedScore(), before + key) << "the digit is shown";
    }
    EXPECT_EQ(sheet.typedScore(), c.typed);
    EXPECT_EQ(sheet.endGrid.rowTexts(1).join(','), ends) << "typing alone writes no cell";
}

// Among the cases, "05" is kept as typed, a third digit is shown but not a score, the fourth is
// refused so "1234" stops at "123", and Backspace on an empty buffer leaves it empty.
INSTANTIATE_TEST_SUITE_P(Keys,
                         Typing,
                         ::testing::Values(TypingCase{"OneDigit", "7", ".", "7"},
                                           TypingCase{"TwoDigits", "52", "..", "52"},
                                           TypingCase{"Sixty", "60", "..", "60"},
                                           TypingCase{"SixtyOneShown", "61", ".!", "61"},
                                           TypingCase{"SeventyShown", "70", ".!", "70"},
                                           TypingCase{"ThirdDigitShown", "123", "..!", "123"},
                                           TypingCase{"FourthDigitRefused", "1234", "..!-", "123"},
                                           TypingCase{"LeadingZero", "05", "..", "05"},
                                           TypingCase{"BackspaceEdits", "5b3", "...", "3"},
                                           TypingCase{"BackspaceOnNothing", "b", ".", ""},
                                           TypingCase{"EscapeCancels", "45x", "...", ""},
                                           TypingCase{
                                                   "NoScoreThenCorrected", "69b0", ".!..", "60"}),
                         [](const auto &info) { return std::string(info.param.name); });

// Helpers that type digits and then enter the taken value the way a score button would.
class TypedEntry : public SheetFixture
{
protected:
    // Empties the typed buffer through takeTypedScore and enters the number with press; the
    // assertion fails when nothing typed is a score.
    void commit()
    {
        const auto value = sheet.takeTypedScore();
        ASSERT_TRUE(value.has_value());
        press(*value);
    }
    // Asserts every digit is accepted, so only texts that stay scores at each step, like "05" or
    // "60", may be passed.
    void type(const char *digits)
    {
        for (const char *p = digits; *p; ++p)
            ASSERT_TRUE(sheet.typeDigit(*p - '0'));
    }
};

TEST_F(TypedEntry, TakingEmptiesTheTypedValue)
{
    // With nothing typed there is no value; "05" is taken as the number 5 and leaves the buffer
    // empty.
    EXPECT_FALSE(sheet.takeTypedScore().has_value());
    type("05");
    EXPECT_EQ(sheet.takeTypedScore(), 5);
    EXPECT_EQ(sheet.typedScore(), QByteArray());
}

// "6 1 Enter" must not store 6: the typed "61" stays, and nothing is entered until it is
// corrected or cancelled.
TEST_F(TypedEntry, NoScoreTypedEntersNothingUntilCorrected)
{
    // In mode 3 the cursor stays on end 1 while "61" waits; after Backspace leaves "6", commit
    // stores it in end 1 of row 2 and the cursor moves to end 2.
    sheet.settings.InputAssistMode = 3;
    select(2);
    sheet.typeDigit(6);
    sheet.typeDigit(1);
    EXPECT_FALSE(sheet.takeTypedScore().has_value());
    EXPECT_EQ(sheet.typedScore(), QByteArray("61"));
    EXPECT_EQ(end(1, 1), QByteArray());
    EXPECT_EQ(sheet.endGrid.col(), 1);
    sheet.eraseTypedDigit();
    commit();
    EXPECT_EQ(cell(TableCol::end(1, 1), 2), QByteArray("6"));
    EXPECT_EQ(sheet.endGrid.col(), 2);
}

TEST_F(TypedEntry, ARoundTypedInModeThreeEqualsTheSameRoundPressed)
{
    sheet.settings.InputAssistMode = 3;
    // One value per end; their sum, 277 + 10 + 230 + 126 + 26 = 669, is the total asserted below,
    // and the set includes 0, 60 and single digits.
    const char *round[] = {"10", "9",  "60", "0",  "45", "55", "54", "44", "1", "2", "3", "4",
                           "59", "58", "57", "56", "30", "31", "32", "33", "5", "6", "7", "8"};
    select(2);
    for (const char *value : round) {
        type(value);
        commit();
    }
    EXPECT_EQ(archerRow(), 3) << "the last end moves to the next archer";
    // The same round by score buttons for archer 3; the two rows must match cell for cell, so the
    // typed path enters exactly what press does.
    for (const char *value : round)
        press(QByteArray(value).toInt());
    EXPECT_EQ(archerRow(), 4);
    EXPECT_EQ(sheet.scoreTable.rowTexts(2), sheet.scoreTable.rowTexts(3));
    EXPECT_EQ(cell(TableCol::Total, 2), QByteArray("669"));
}

// Keys the way the window forwards them: digits, Enter, Page Up and Page Down.
enum class Key { Commit, PageUp, PageDown };
using KeyOrDigit = std::variant<int, Key>;

// One run: the assist mode, the seed for the draw decisions, and how often the grid is drawn.
struct TypeAheadCase
{
    int mode;
    unsigned seed;
    int drawPercent; // how often the end grid gets drawn between two keys
};

std::ostream &operator<<(std::ostream &out, const TypeAheadCase &c)
{
    return out << "mode " << c.mode << " seed " << c.seed << " draws " << c.drawPercent << "%";
}

class TypeAhead : public SheetFixture, public ::testing::WithParamInterface<TypeAheadCase>
{
protected:
    static constexpr int kArchers = 3;
    static constexpr int kEnds = DistanceCount * EndsPerDistance;

    // Modulo 61 keeps every value from 0 to 60, so each one is a valid score; e.g. archer 2, end 3
    // gives (34 + 39) % 61 = 12.
    static int score(int archer, int end) { return (archer * 17 + end * 13) % 61; }

    // Appends the decimal digits of value and then Enter, e.g. 12 becomes 1, 2, Commit.
    static void typeScore(QList<KeyOrDigit> &keys, int value)
    {
        for (const char digit : QByteArray::number(value))
            keys.append(digit - '0');
        keys.append(Key::Commit);
    }

    // What an operator types to fill 3 archers × 24 ends in the mode.
    static QList<KeyOrDigit> keysFor(int mode)
    {
        QList<KeyOrDigit> keys;
        if (mode == 2) { // one end for every archer, then back to the first archer
            for (int e = 0; e < kEnds; ++e) {
                for (int a = 0; a < kArchers; ++a)
                    typeScore(keys, score(a, e));
                keys.append({Key::PageUp, Key::PageUp});
            }
            return keys;
        }
        // Modes 1 and 3 fill one archer's ends in order; mode 1 needs a Page Down to reach the
        // next archer, mode 3 moves on by itself after the last end.
        for (int a = 0; a < kArchers; ++a) {
            for (int e = 0; e < kEnds; ++e)
                typeScore(keys, score(a, e));
            if (mode == 1)
                keys.append(Key::PageDown);
        }
        return keys;
    }
};

// However late the end grid gets drawn, every key goes to the archer and end that were
// current when it was typed.
TEST_P(TypeAhead, EveryEndLandsWhereItWasTyped)
{
    const TypeAheadCase &c = GetParam();
    sheet.settings.InputAssistMode = c.mode;
    // Three archers, matching kArchers, so the key list covers the whole field.
    sheet.archerCountField.setValue(kArchers);
    select(1);
    // A fixed seed makes each case's draw pattern repeatable.
    std::mt19937 random(c.seed);
    for (const KeyOrDigit &key : keysFor(c.mode)) {
        if (const int *digit = std::get_if<int>(&key)) {
            sheet.typeDigit(*digit);
        } else if (std::get<Key>(key) == Key::Commit) {
            // An Enter with no score typed enters nothing, as in the window.
            if (const auto value = sheet.takeTypedScore())
                sheet.enterScore(*value);
        } else if (std::get<Key>(key) == Key::PageUp) {
            sheet.previousArcher();
        } else {
            sheet.nextArcher();
        }
        // Draws the grid after about drawPercent percent of keys, so entry runs ahead of the
        // display by a varying number of keys; at 0 the grid is drawn only once the last key is
        // in.
        if (int(random() % 100) < c.drawPercent)
            settle();
    }
    // A final draw lets every pending entry reach the table before it is checked.
    settle();
    int wrong = 0;
    for (int a = 0; a < kArchers; ++a) {
        for (int e = 0; e < kEnds; ++e) {
            // The zero-based end e splits into the one-based distance e / EndsPerDistance + 1 and
            // the one-based end e % EndsPerDistance + 1 within it.
            const int col = TableCol::end(e / EndsPerDistance + 1, e % EndsPerDistance + 1);
            if (cell(col, a + 1) != QByteArray::number(score(a, e))) {
                ++wrong;
                ADD_FAILURE() << "archer " << a + 1 << " end " << e + 1 << ": "
                              << cell(col, a + 1).constData();
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}

// Each mode runs with no draws between keys and with draws; mode 3 also runs with draws after most
// keys.
INSTANTIATE_TEST_SUITE_P(Modes,
                         TypeAhead,
                         ::testing::Values(TypeAheadCase{3, 1, 0},
                                           TypeAheadCase{3, 2, 30},
                                           TypeAheadCase{3, 3, 80},
                                           TypeAheadCase{2, 4, 0},
                                           TypeAheadCase{2, 5, 30},
                                           TypeAheadCase{1, 6, 0},
                                           TypeAheadCase{1, 7, 30}));

// After a jump the operator types on where that archer's entry stopped.
TEST_F(TypedEntry, AJumpPutsTheCursorOnTheArchersFirstEmptyEnd)
{
    // Row 4 has ends 1 to 8, through end 2 of distance 2, so its first empty end is end 3 of
    // distance 2. Row 6 is full but for end 3 of distance 1. Row 2 is empty.
    sheet.settings.InputAssistMode = 0;
    sheet.scoreTable.setCell(TableCol::Bib, 4, "104");
    for (int e = 1; e <= 8; ++e)
        sheet.scoreTable.setCell(TableCol::end((e - 1) / 6 + 1, (e - 1) % 6 + 1), 4, "9");
    for (int d = 1; d <= DistanceCount; ++d)
        for (int e = 1; e <= EndsPerDistance; ++e)
            sheet.scoreTable.setCell(TableCol::end(d, e), 6, "8");
    sheet.scoreTable.setCell(TableCol::end(1, 3), 6, ""); // a gap comes first
    // col is the end within the distance and row the distance; each jump starts with the cursor
    // moved to (5, 4), so a cursor left in place fails.
    const struct
    {
        const char *name;
        std::function<void()> jump;
        int archer, col, row;
    } cases[] = {
            {"page down", [&] { sheet.nextArcher(); }, 4, 3, 2},
            {"bib", [&] { sheet.selectArcherByBib("104"); }, 4, 3, 2},
            {"click", [&] { sheet.selectArcher(6); }, 6, 3, 1},
            {"page up", [&] { sheet.previousArcher(); }, 2, 1, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Page down and bib start from row 3, click from row 5, and page up from row 3.
        select(c.archer == 2 ? 3 : c.archer - 1);
        setCursor(5, 4);
        c.jump();
        EXPECT_EQ(archerRow(), c.archer);
        EXPECT_EQ(sheet.endGrid.col(), c.col);
        EXPECT_EQ(sheet.endGrid.row(), c.row);
    }
    // With the gap filled, row 6 has no empty end, so the jump puts the cursor on the last end of
    // the last distance.
    sheet.scoreTable.setCell(TableCol::end(1, 3), 6, "8");
    select(5);
    sheet.nextArcher();
    EXPECT_EQ(sheet.endGrid.col(), EndsPerDistance) << "all entered: the last end";
    EXPECT_EQ(sheet.endGrid.row(), DistanceCount);
}

TEST_F(TypedEntry, MovingTheCursorOrTheArcherDropsTheTypedDigits)
{
    // Each of three moves drops a pending "4": a cursor move, a change of archer, and a score
    // button, which enters its own 9 instead.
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
    // Ends 50 and 40 are entered, then a digit is typed on end 1. Clearing removes both the
    // pending digit and the 50, so subtotal and total fall from 90 to 40 while cursor and archer
    // stay.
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
    // The non-numeric end in the same row makes clearEnd throw ConversionError, yet the cleared
    // end is already empty and the broken text is left as it was.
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

// Bib "12" sits on rows 3 and 9, a bib set through sj on row 7, and "99" only on row 25, past the
// archer rows, where no search reaches.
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
    // Of rows 3 and 9, the lower row 3 wins, and the archer's fields are loaded with it.
    EXPECT_TRUE(sheet.selectArcherByBib("12"));
    EXPECT_EQ(archerRow(), 3);
    EXPECT_EQ(sheet.bibField.text(), QByteArray("12")) << "the archer is loaded";
    EXPECT_TRUE(sheet.selectArcherByBib(sj("Ａ１")));
    EXPECT_EQ(archerRow(), 7);
}

TEST_F(BibJump, LeavesTheSelectionWhenNoRowHasTheBib)
{
    select(5);
    // A prefix, a bib with a trailing space, a bib only past the archer rows, and an empty text
    // all fail, so the selection stays on row 5.
    for (const QByteArray &bib :
         {QByteArray("1"), QByteArray("12 "), QByteArray("99"), QByteArray()})
        EXPECT_FALSE(sheet.selectArcherByBib(bib)) << bib.constData();
    EXPECT_EQ(archerRow(), 5);
}

} // namespace
