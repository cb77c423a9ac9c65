/*
 * Tests score cards: which table rows become cards, where the distance labels come from, and how
 * ScoreCardLayout places cards on pages. scoreCardsOf builds cards from a StringGrid and
 * distanceLabelsOf reads the labels from its header row. print draws onto a RecordingCanvas, which
 * keeps, for each sheet, the texts with their clip rectangles and anchor points, the codes with
 * their data and boxes, the outlines and a reset count. The layout checks run for 1, 2 and 4 cards
 * per page on A4 at 300 dpi; any other count per page, and an empty card list, throw Failure.
 */
#include "recordingcanvas.h"

#include "grid/stringgrid.h"
#include "publish/scorecard.h"
#include "sheet/layout.h"
#include "text/cp932.h"
#include "text/failure.h"

#include <gtest/gtest.h>

#include <string>

using namespace velquon;

namespace {

// A4 portrait at 300 dpi, as the PDF and most printers give it.
constexpr DeviceMetrics kA4{300, 300, 96, 96, 2480, 3508};

// Encodes to CP932 bytes as a std::string, the form in which the canvas records texts and code
// data.
std::string sjis(const QString &text)
{
    return cp932(text).toStdString();
}

// Rows of bib, name, affiliation under an empty header row.
StringGrid tableOf(const std::vector<std::array<QByteArray, 3>> &rows)
{
    // Row 0 is the empty header row, so the grid has one row more than rows, with bib, name and
    // affiliation in columns 0 to 2.
    StringGrid table(TableCol::Count, int(rows.size()) + 1, 0, 1);
    for (int r = 0; r < int(rows.size()); ++r) {
        for (int c = 0; c < 3; ++c)
            table.setCell(c, r + 1, rows[r][c]);
    }
    return table;
}

// Card i has row i and bib "B" + (100 + i), so card 1's bib is "B101"; its name and affiliation
// are CP932 bytes.
std::vector<ScoreCard> numberedCards(int count)
{
    std::vector<ScoreCard> cards;
    for (int i = 1; i <= count; ++i)
        cards.push_back({i,
                         "B" + QByteArray::number(100 + i),
                         cp932(QStringLiteral("山田%1").arg(i)),
                         cp932(QStringLiteral("弓友会"))});
    return cards;
}

bool inside(const QRect &outer, const QRect &inner)
{
    // True only when inner lies wholly inside outer; a shared edge still counts as inside.
    return outer.contains(inner);
}

} // namespace

TEST(ScoreCards, AreTheTablesArchersInTableOrderWithinTheRowsAsked)
{
    const StringGrid table = tableOf({{"7", "Ann", "East"},
                                      {"", "", ""},
                                      {"3", "Bob", ""},
                                      {"", "Cy", ""},
                                      {"", "", "West"}});
    struct Case
    {
        int first;
        int last;
        std::vector<int> rows;
    };
    // first and last are inclusive row numbers: {3, 4} gives both rows.
    const Case cases[] = {
            {1, INT_MAX, {1, 3, 4, 5}},
            {3, 4, {3, 4}},
            {0, 1, {1}},   // row 0 is the header, never a card
            {2, 2, {}},    // a blank row is no archer
            {5, 999, {5}}, // past the last row
            {7, 9, {}},
    };
    for (const Case &c : cases) {
        std::vector<int> rows;
        for (const ScoreCard &card : scoreCardsOf(table, c.first, c.last))
            rows.push_back(card.row);
        EXPECT_EQ(rows, c.rows) << c.first << "-" << c.last;
    }
    // The default arguments take every row, so cards[1] is row 3, Bob.
    const std::vector<ScoreCard> cards = scoreCardsOf(table);
    EXPECT_EQ(cards[0].bib, "7");
    EXPECT_EQ(cards[0].name, "Ann");
    EXPECT_EQ(cards[0].affiliation, "East");
    EXPECT_EQ(cards[1].bib, "3");
}

TEST(ScoreCards, TakeTheDistanceLabelsFromTheHeaderRow)
{
    StringGrid table(TableCol::Count, 2, 0, 1);
    // With the header row empty, every distance falls back to its letter, A to D.
    EXPECT_EQ(distanceLabelsOf(table), (DistanceLabels{"A", "B", "C", "D"}));
    writeDistanceHeaders(table, {"90", "70", "50", "30"});
    EXPECT_EQ(distanceLabelsOf(table), (DistanceLabels{"90", "70", "50", "30"}));
    // A header that is not a label with its total mark keeps that distance's own letter.
    table.setCell(TableCol::subtotal(2), 0, cp932(QStringLiteral("計")));
    table.setCell(TableCol::subtotal(3), 0, "Total 50");
    EXPECT_EQ(distanceLabelsOf(table), (DistanceLabels{"90", "B", "C", "30"}));
}

class ScoreCardPages : public ::testing::TestWithParam<int>
{
};

// Every card lies in its own place of its page, with its code holding the bib and all its
// texts inside it; the pages hold perPage cards each, in order.
TEST_P(ScoreCardPages, PlaceEachCardWithItsCodeAndTextsInsideIt)
{
    const int perPage = GetParam();
    const ScoreCardLayout layout({"90", "70", "50", "30"}, perPage);
    const std::vector<ScoreCard> cards = numberedCards(5);
    RecordingCanvas canvas(kA4);
    layout.print(cards, canvas);

    // Rounds up: 5 cards at 2 per page need (5 + 1) / 2 = 3 pages, and at 4 per page 2.
    const int pages = (5 + perPage - 1) / perPage;
    ASSERT_EQ(int(canvas.sheets.size()), pages);
    EXPECT_EQ(layout.pageCount(5), pages);
    const QRect page(0, 0, kA4.pageWidth, kA4.pageHeight);
    // Every slot lies on the page and overlaps no slot before it.
    for (int slot = 0; slot < perPage; ++slot) {
        const QRect card = layout.cardRect(kA4, slot);
        EXPECT_TRUE(inside(page, card)) << "slot " << slot;
        for (int other = 0; other < slot; ++other)
            EXPECT_FALSE(card.intersects(layout.cardRect(kA4, other)));
    }

    const std::string wanted[] = {sjis(QStringLiteral("ゼッケン")),
                                  sjis(QStringLiteral("氏名")),
                                  sjis(QStringLiteral("所属")),
                                  "90",
                                  "70",
                                  "50",
                                  "30",
                                  sjis(QStringLiteral("累計")),
                                  sjis(QStringLiteral("小計")),
                                  "Hits",
                                  sjis(QStringLiteral("選手署名")),
                                  sjis(QStringLiteral("記録係署名"))};
    for (int i = 0; i < 5; ++i) {
        // Card i is on sheet i / perPage in slot i % perPage; for example, card 4 at 2 per page is
        // on sheet 2, slot 0.
        const RecordingCanvas::Sheet &sheet = canvas.sheets[i / perPage];
        const QRect card = layout.cardRect(kA4, i % perPage);
        // A full sheet holds perPage codes and the last holds the rest: at 4 per page, sheet 1 has
        // 5 - 4 = 1.
        ASSERT_EQ(int(sheet.codes.size()), std::min(perPage, 5 - i / perPage * perPage));
        const RecordingCanvas::Code &code = sheet.codes[i % perPage];
        EXPECT_EQ(code.data, cards[i].bib.toStdString());
        EXPECT_TRUE(inside(card, code.box)) << "card " << i;
        EXPECT_EQ(code.box.width(), code.box.height());
        // Big enough for a hand scanner: at least 15 mm.
        EXPECT_GE(code.box.width(), 15 * 300 / 25);

        std::vector<std::string> texts;
        for (const RecordingCanvas::Text &text : sheet.texts) {
            // A text belongs to this card when its clip lies inside the card.
            if (!card.contains(text.clip))
                continue;
            EXPECT_TRUE(text.clip.contains(text.at)) << text.text;
            texts.push_back(text.text);
        }
        for (const std::string &expected : wanted)
            EXPECT_NE(std::ranges::find(texts, expected), texts.end()) << expected << " card " << i;
        for (const QByteArray &own : {cards[i].bib, cards[i].name, cards[i].affiliation})
            EXPECT_NE(std::ranges::find(texts, own.toStdString()), texts.end()) << "card " << i;
        for (const RecordingCanvas::Outline &outline : sheet.outlines)
            EXPECT_TRUE(inside(card, outline.rect) || !card.intersects(outline.rect));
    }
    for (const RecordingCanvas::Sheet &sheet : canvas.sheets) {
        for (const RecordingCanvas::Text &text : sheet.texts)
            EXPECT_GT(text.clip.width(), 0);
        // Every sheet is reset exactly once.
        EXPECT_EQ(sheet.resets, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(PerPage, ScoreCardPages, ::testing::Values(1, 2, 4));

TEST(ScoreCards, CutALongNameAtItsBoxBesideTheCode)
{
    ScoreCard card = numberedCards(1).front();
    // 300 wide characters, far more than the name box holds.
    card.name = cp932(QString(300, QChar(u'弓')));
    const ScoreCardLayout layout({"A", "B", "C", "D"}, 4);
    RecordingCanvas canvas(kA4);
    layout.print({card}, canvas);
    const RecordingCanvas::Sheet &sheet = canvas.sheets.front();
    const auto name
            = std::ranges::find(sheet.texts, card.name.toStdString(), &RecordingCanvas::Text::text);
    ASSERT_NE(name, sheet.texts.end());
    ASSERT_EQ(sheet.codes.size(), 1u);
    // The name's clip stops left of the code box, so the name is cut rather than drawn over the
    // code.
    EXPECT_LT(name->clip.right(), sheet.codes.front().box.left());
    EXPECT_TRUE(layout.cardRect(kA4, 0).contains(name->clip));
}

TEST(ScoreCards, RefuseAnOddCountPerPageAndAnEmptyList)
{
    // Zero, 3, 5 and -1 cards per page are all refused when the layout is built.
    for (const int perPage : {0, 3, 5, -1})
        EXPECT_THROW(ScoreCardLayout({"A", "B", "C", "D"}, perPage), Failure) << perPage;
    RecordingCanvas canvas(kA4);
    // Built with the default count per page, the layout still refuses to print no cards.
    EXPECT_THROW(ScoreCardLayout({"A", "B", "C", "D"}).print({}, canvas), Failure);
}
