/*
 * Checks that a results snapshot ranks a copy of the score table, and that the live JSON and HTML
 * pages built from it carry ranks, ties, teams and typed scores. Each test builds a StringGrid
 * with table() from Row literals. It turns the grid into a ResultsSnapshot, either through
 * snapshotOf() or through a hand-built SnapshotSource passed to buildResultsSnapshot. It then
 * reads the snapshot directly or through resultsJson, the page functions and renderResults. The
 * ranking tests also check that the operator's grid comes back unchanged, and the page tests check
 * escaping, hidden names and the per-archer card.
 */
#include "grid/sortgrid.h"
#include "live/livepages.h"
#include "live/resultssnapshot.h"
#include "results/rankings.h"
#include "text/cp932.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace velquon;

namespace {

// One archer row. The three texts are converted by cp932 before they are stored, while the score
// fields go into the grid exactly as written here.
struct Row
{
    QString bib, name, affiliation;
    const char *total;
    const char *hits, *tens, *xs;
    const char *endsA = ""; // the ends of distance A, comma-separated
};

// A score table of the given archers; an archer's subtotal A is the sum of its ends.
StringGrid table(const std::vector<Row> &rows)
{
    // Row 0 is never written and archers start at row 1, so the grid has one more row than there
    // are archers.
    StringGrid grid(TableCol::Count, int(rows.size()) + 1, 0, 1);
    for (int r = 0; r < int(rows.size()); ++r) {
        const Row &row = rows[r];
        const int at = r + 1;
        grid.setCell(TableCol::Bib, at, cp932(row.bib));
        grid.setCell(TableCol::Name, at, cp932(row.name));
        grid.setCell(TableCol::Affiliation, at, cp932(row.affiliation));
        grid.setCell(TableCol::Total, at, row.total);
        grid.setCell(TableCol::Hits, at, row.hits);
        grid.setCell(TableCol::Tens, at, row.tens);
        grid.setCell(TableCol::Xs, at, row.xs);
        // Splitting an empty endsA yields one empty element, so a row without ends gets an empty
        // end 1 of distance A. Ends beyond EndsPerDistance are dropped.
        const QList<QByteArray> ends = QByteArray(row.endsA).split(',');
        for (int e = 0; e < ends.size() && e < EndsPerDistance; ++e)
            grid.setCell(TableCol::end(1, e + 1), at, ends[e]);
        // Subtotal A takes the Total text. For archer 11, the six ends 50+52+48+50+50+50 add up to
        // the same 300.
        grid.setCell(TableCol::subtotal(1), at, row.total);
    }
    return grid;
}

// 12 leads on Total 310. 11 and 13 match on Total, Hits, Tens and Xs, and 14 loses to them only on
// Hits (35 against 36), so the expected ranks are 1, 2, 2, 4. The last row has every field empty
// and must yield no archer.
const std::vector<Row> kField = {
        {"11", "佐藤", "北高", "300", "36", "10", "4", "50,52,48,50,50,50"},
        {"12", "鈴木", "南高", "310", "36", "12", "5"},
        {"13", "高橋", "北高", "300", "36", "10", "4"},
        {"14", "田中", "南高", "300", "35", "10", "4"},
        {"", "", "", "", "", "", ""}, // a blank row: no archer
};

// The archer count passed is rowCount() - 1, every row but row 0, so kField's blank row is handed
// over and the snapshot has to drop it. The first label goes through cp932 so that its decoding
// back to ３０ｍ can be checked. change defaults to 7, which the snapshot echoes.
ResultsSnapshot snapshotOf(const StringGrid &grid, bool hideNames = false, quint64 change = 7)
{
    const DistanceLabels labels{cp932(QStringLiteral("３０ｍ")), "B", "C", "D"};
    SnapshotSource source{grid, grid.rowCount() - 1, labels, 2, QStringLiteral("県大会")};
    source.hideNames = hideNames;
    return buildResultsSnapshot(source, change);
}

// Bibs in snapshot order, so a whole ranked order can be compared in one assertion.
QStringList bibs(const ResultsSnapshot &snapshot)
{
    QStringList out;
    for (const ArcherResult &archer : snapshot.archers)
        out << archer.bib;
    return out;
}

QJsonObject parsed(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    // On a parse failure, the first 200 bytes of the JSON are printed and the test goes on with
    // the empty object that doc.object() then returns.
    EXPECT_EQ(error.error, QJsonParseError::NoError) << json.left(200).constData();
    return doc.object();
}

} // namespace

TEST(ResultsSnapshot, RanksACopyInScoreOrderWithSharedRanks)
{
    StringGrid grid = table(kField);
    const QList<QByteArray> before = grid.colTexts(TableCol::Bib);
    bool sheetHandlerRan = false;
    // The flag flips if building the snapshot selects a cell on the operator's grid. It must stay
    // false, so the ranking has to run on a copy.
    grid.onSelectCell = [&](int, int) { return sheetHandlerRan = true; };

    const ResultsSnapshot snapshot = snapshotOf(grid);

    EXPECT_EQ(bibs(snapshot), QStringList({"12", "11", "13", "14"}));
    std::vector<int> ranks;
    std::vector<bool> ties;
    for (const ArcherResult &archer : snapshot.archers) {
        ranks.push_back(archer.rank);
        ties.push_back(archer.tied);
    }
    EXPECT_EQ(ranks, std::vector<int>({1, 2, 2, 4}));
    EXPECT_EQ(ties, std::vector<bool>({false, true, true, false}));
    EXPECT_EQ(snapshot.archers[1].name, QStringLiteral("佐藤"));
    EXPECT_EQ(snapshot.distanceLabels[0], QStringLiteral("３０ｍ"));
    EXPECT_EQ(snapshot.change, 7u);
    // The operator's table keeps its order, its cells and its current row.
    EXPECT_EQ(grid.colTexts(TableCol::Bib), before);
    // Remark 1 is where a ranking with ranks writes rank numbers, so an empty cell shows that
    // nothing was written back to the operator's grid.
    EXPECT_TRUE(grid.cell(TableCol::Remark1, 1).isEmpty());
    EXPECT_FALSE(sheetHandlerRan);
}

TEST(ResultsSnapshot, TakesTheRankingItIsGiven)
{
    const StringGrid grid = table(kField);
    const DistanceLabels labels{"A", "B", "C", "D"};
    SnapshotSource source{grid, grid.rowCount() - 1, labels, 2, QString()};
    // The given ranking sorts the copy by bib and writes row numbers into Remark 1. The snapshot
    // must follow this order, whereas score order would put 12 first.
    source.ranking = [](SortGrid &copy) {
        rankTable(copy, RankingOrder::Bib, nullptr);
        for (int row = 1; row < copy.rowCount(); ++row)
            copy.setCell(TableCol::Remark1, row, QByteArray::number(row));
    };
    const ResultsSnapshot snapshot = buildResultsSnapshot(source, 1);
    EXPECT_EQ(bibs(snapshot), QStringList({"11", "12", "13", "14"}));
}

// Four archers on the same Total whose order each tie-break rule decides differently; 23
// and 24 are equal under every rule.
struct TieBreakCase
{
    const char *name;
    TieBreakRule rule;
    bool shootOff; // 24 beat 23 in a shoot-off
    // Expected bibs, ranks and tied flags, in snapshot order.
    QStringList order;
    std::vector<int> ranks;
    std::vector<bool> tied;
};

// Lets gtest name a failing case by its name instead of dumping its bytes.
void PrintTo(const TieBreakCase &c, std::ostream *out)
{
    *out << c.name;
}

class SnapshotTieBreak : public testing::TestWithParam<TieBreakCase>
{
};

TEST_P(SnapshotTieBreak, RanksByTheSheetsRuleAndShootOffs)
{
    const TieBreakCase &c = GetParam();
    // Every Total is 300. 21 has the most hits (36), 22 the most tens (11), and 23 and 24 the most
    // Xs (6), agreeing on every count.
    const StringGrid grid = table({
            {"21", "A", "北高", "300", "36", "10", "5"},
            {"22", "B", "南高", "300", "35", "11", "3"},
            {"23", "C", "北高", "300", "34", "10", "6"},
            {"24", "D", "南高", "300", "34", "10", "6"},
    });
    const DistanceLabels labels{"A", "B", "C", "D"};
    SnapshotSource source{grid, grid.rowCount() - 1, labels, 2, QString()};
    source.tieBreak = c.rule;
    // The shoot-off lists 24 ahead of 23, splitting the one pair that no count separates.
    if (c.shootOff)
        source.shootOffs = {ShootOff{{{"24", "D"}, {"23", "C"}}}};
    const ResultsSnapshot snapshot = buildResultsSnapshot(source, 1);

    EXPECT_EQ(bibs(snapshot), c.order);
    std::vector<int> ranks;
    std::vector<bool> tied;
    for (const ArcherResult &archer : snapshot.archers) {
        ranks.push_back(archer.rank);
        tied.push_back(archer.tied);
    }
    EXPECT_EQ(ranks, c.ranks);
    EXPECT_EQ(tied, c.tied);
    // The shared mark follows into the JSON and beside the rank on the pages.
    const QJsonArray archers = parsed(resultsJson(snapshot))["archers"].toArray();
    const QByteArray page = individualPage(snapshot);
    for (size_t i = 0; i < c.tied.size(); ++i) {
        EXPECT_EQ(archers[int(i)].toObject()["tied"].toBool(), c.tied[i]) << i;
        // A tied archer's rank cell carries the tie mark span and an untied one must not, so
        // contains() is compared with the flag both ways.
        const QByteArray cell = "<td class=\"rank\">" + QByteArray::number(c.ranks[i])
                                + "<span class=\"tie\">同</span></td>";
        EXPECT_EQ(page.contains(cell), c.tied[i]) << i;
    }
}

// HitsTensXs: hits 36, 35, 34, 34 give ranks 1, 2, 3, 3. TensXs ignores Hits: 22 leads with 11
// tens, then 23 and 24 beat 21 on Xs (6 against 5), sharing 2 ahead of 21 at 4. XsTens: 23 and 24
// share 1 on 6 Xs, 21 with 5 is 3 and 22 with 3 is 4. The shoot-off then turns the shared 1 into 1
// and 2.
INSTANTIATE_TEST_SUITE_P(Rules,
                         SnapshotTieBreak,
                         testing::Values(TieBreakCase{"HitsTensXs",
                                                      TieBreakRule::HitsTensXs,
                                                      false,
                                                      {"21", "22", "23", "24"},
                                                      {1, 2, 3, 3},
                                                      {false, false, true, true}},
                                         TieBreakCase{"TensXs",
                                                      TieBreakRule::TensXs,
                                                      false,
                                                      {"22", "23", "24", "21"},
                                                      {1, 2, 2, 4},
                                                      {false, true, true, false}},
                                         TieBreakCase{"XsTens",
                                                      TieBreakRule::XsTens,
                                                      false,
                                                      {"23", "24", "21", "22"},
                                                      {1, 1, 3, 4},
                                                      {true, true, false, false}},
                                         TieBreakCase{"XsTensAfterShootOff",
                                                      TieBreakRule::XsTens,
                                                      true,
                                                      {"24", "23", "21", "22"},
                                                      {1, 2, 3, 4},
                                                      {false, false, false, false}}),
                         [](const testing::TestParamInfo<TieBreakCase> &info) {
                             // The case name becomes the test name suffix, so it must be a valid
                             // gtest identifier.
                             return info.param.name;
                         });

TEST(ResultsSnapshot, TotalsTeamsOrExplainsWhyNot)
{
    const ResultsSnapshot snapshot = snapshotOf(table(kField));
    // 南高 sums 310 and 300 to 610 and 北高 sums 300 and 300 to 600, so 南高 leads and 北高 ranks 2. With
    // totals that parse, teamsRefusal stays empty.
    ASSERT_EQ(snapshot.teams.size(), 2u);
    EXPECT_EQ(snapshot.teams[0].name, QStringLiteral("南高"));
    EXPECT_EQ(snapshot.teams[0].topSum, "610");
    EXPECT_EQ(snapshot.teams[1].topSum, "600");
    EXPECT_EQ(snapshot.teams[1].rank, 2);
    EXPECT_TRUE(snapshot.teamsRefusal.isEmpty());

    std::vector<Row> broken = kField;
    // Full-width digits are not an integer to the team totals. Teams are refused with an
    // explanation, while all four archers are still listed.
    broken[0].total = "３００";
    const ResultsSnapshot refused = snapshotOf(table(broken));
    EXPECT_TRUE(refused.teams.empty());
    EXPECT_TRUE(refused.teamsRefusal.contains(QStringLiteral("整数ではありません")));
    EXPECT_EQ(refused.archers.size(), 4u);
}

TEST(ResultsSnapshot, AnEmptySheetHasNoArchers)
{
    // A single blank row gives an archer count of 1 with no archer in it.
    const ResultsSnapshot snapshot = snapshotOf(table({{"", "", "", "", "", "", ""}}));
    EXPECT_TRUE(snapshot.archers.empty());
    EXPECT_TRUE(snapshot.teams.empty());
    EXPECT_EQ(parsed(resultsJson(snapshot))["archers"].toArray().size(), 0);
}

TEST(LivePages, JsonCarriesEveryArcherWithTypedScores)
{
    std::vector<Row> rows = kField;
    // Archer 12's ends mix a number, an empty cell and a letter, to check how the JSON types each
    // one.
    rows[1].endsA = "55,,x";
    const QJsonObject root = parsed(resultsJson(snapshotOf(table(rows), false, 42)));

    EXPECT_EQ(root["change"].toInteger(), 42);
    EXPECT_EQ(root["title"].toString(), QStringLiteral("県大会"));
    EXPECT_EQ(root["distances"].toArray().first().toString(), QStringLiteral("３０ｍ"));
    const QJsonArray archers = root["archers"].toArray();
    ASSERT_EQ(archers.size(), 4);
    const QJsonObject first = archers[0].toObject();
    EXPECT_EQ(first["bib"].toString(), "12");
    EXPECT_EQ(first["name"].toString(), QStringLiteral("鈴木"));
    EXPECT_EQ(first["team"].toString(), QStringLiteral("南高"));
    EXPECT_EQ(first["rank"].toInt(), 1);
    EXPECT_EQ(first["total"].toInt(), 310);
    EXPECT_EQ(first["tens"].toInt(), 12);
    // ends holds one array per distance. In distance A's array, a number becomes a JSON integer,
    // an empty cell null and other text a string.
    const QJsonArray ends = first["ends"].toArray()[0].toArray();
    EXPECT_EQ(ends[0].toInt(), 55);
    EXPECT_TRUE(ends[1].isNull());
    EXPECT_EQ(ends[2].toString(), "x");
    EXPECT_EQ(first["subtotals"].toArray().size(), DistanceCount);
    EXPECT_TRUE(archers[1].toObject()["tied"].toBool());
    EXPECT_EQ(root["teams"].toArray()[0].toObject()["topSum"].toInt(), 610);
    // The average matches 610 over the two members of 南高, which is 305.0.
    EXPECT_EQ(root["teams"].toArray()[0].toObject()["average"].toDouble(), 305.0);
}

TEST(LivePages, EveryTextOfTheSheetIsEscaped)
{
    std::vector<Row> rows = kField;
    // Each text carries markup, and the bib also has a quote that would close an attribute.
    rows[0].name = "<script>alert(1)</script>";
    rows[0].affiliation = "\"A&B\" <b>";
    rows[0].bib = "1\"><img src=x>";
    const ResultsSnapshot snapshot = snapshotOf(table(rows));
    const QByteArray pages[] = {individualPage(snapshot),
                                teamPage(snapshot),
                                screenPage(snapshot),
                                archerPage(snapshot, rows[0].bib)};
    for (const QByteArray &page : pages) {
        EXPECT_FALSE(page.contains("<script>alert")) << page.constData();
        EXPECT_FALSE(page.contains("<img")) << page.constData();
        EXPECT_FALSE(page.contains("<b>")) << page.constData();
    }
    // Texts are HTML-escaped on the pages, but in the archer link the bib is percent-encoded: the
    // quote becomes %22, the brackets %3E and %3C, the space %20 and the equals sign %3D.
    EXPECT_TRUE(pages[0].contains("&lt;script&gt;alert(1)&lt;/script&gt;"));
    EXPECT_TRUE(pages[1].contains("&quot;A&amp;B&quot; &lt;b&gt;"));
    EXPECT_TRUE(pages[0].contains("href=\"/archer/1%22%3E%3Cimg%20src%3Dx%3E\""));
    EXPECT_TRUE(pages[3].contains("&lt;script&gt;alert(1)&lt;/script&gt;"));

    // The JSON keeps the raw name, since JSON string escaping applies there rather than HTML
    // escaping.
    const QJsonObject root = parsed(resultsJson(snapshot));
    bool found = false;
    for (const QJsonValue &archer : root["archers"].toArray())
        found = found || archer.toObject()["name"].toString() == rows[0].name;
    EXPECT_TRUE(found);
}

TEST(LivePages, HiddenNamesAppearNowhere)
{
    // With hideNames set, no output may contain any archer's name in UTF-8, nor the 氏名 heading,
    // while affiliations still appear.
    const ResultsSnapshot snapshot = snapshotOf(table(kField), true);
    const QByteArray outputs[] = {resultsJson(snapshot),
                                  individualPage(snapshot),
                                  teamPage(snapshot),
                                  screenPage(snapshot),
                                  archerPage(snapshot, "11")};
    for (const QByteArray &out : outputs) {
        for (const Row &row : kField) {
            if (!row.name.isEmpty())
                EXPECT_FALSE(out.contains(row.name.toUtf8())) << out.constData();
        }
        EXPECT_FALSE(out.contains("氏名")) << out.constData();
    }
    EXPECT_TRUE(outputs[1].contains("北高"));
    const QJsonObject first = parsed(outputs[0])["archers"].toArray()[0].toObject();
    // The name key is left out of the JSON rather than emptied, and namesHidden tells the client.
    EXPECT_FALSE(first.contains("name"));
    EXPECT_TRUE(parsed(outputs[0])["namesHidden"].toBool());
}

TEST(LivePages, ArcherCardRunsTotalsAndNamesItsRank)
{
    std::vector<Row> rows = kField;
    // The third end is empty: the running-total row leaves that cell empty, and the fourth end
    // carries on from 102 to 150.
    rows[0].endsA = "50,52,,48";
    const ResultsSnapshot snapshot = snapshotOf(table(rows));
    const QByteArray card = archerPage(snapshot, "11");
    EXPECT_TRUE(card.contains("<h2>11 佐藤</h2>"));
    // Archer 11 shares rank 2 with 13, so the card shows the tie mark beside its rank.
    EXPECT_TRUE(card.contains("<dd class=\"rank\">2<span class=\"tie\">同</span></dd>"));
    EXPECT_TRUE(card.contains("<tr class=\"running\"><th>累計</th><td>50</td><td>102</td><td></td>"
                              "<td>150</td>"));
    // The card carries the snapshot's change number, 7 by default.
    EXPECT_TRUE(card.contains("data-change=\"7\""));

    // An unknown bib yields a page saying no such archer exists, with the bib itself escaped.
    const QByteArray missing = archerPage(snapshot, "<99>");
    EXPECT_TRUE(missing.contains("ゼッケン &lt;99&gt; の選手はいません。"));
}

TEST(LivePages, RenderedOnceWithTheSnapshot)
{
    // renderResults builds the JSON and the pages once and keeps them beside the snapshot. Each
    // must equal what the single functions produce from that same snapshot.
    const auto rendered = renderResults(snapshotOf(table(kField)));
    EXPECT_EQ(rendered->snapshot->archers.size(), 4u);
    EXPECT_EQ(rendered->json, resultsJson(*rendered->snapshot));
    EXPECT_EQ(rendered->individual, individualPage(*rendered->snapshot));
    EXPECT_TRUE(rendered->individual.contains("<script src=\"/live.js\" defer></script>"));
    // changeJson carries nothing but the change number.
    EXPECT_EQ(changeJson(12), "{\"change\":12}");
}
