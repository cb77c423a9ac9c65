/*
 * Turns a ResultsSnapshot into what the live results pages serve: a compact JSON document, a tiny
 * change-only JSON, and HTML pages for individuals, teams, a combined screen and single archers.
 * Each page starts as a Page, which writes the shared head, header and navigation; the table
 * helpers then append rows to it, and finish() closes the document. Snapshot text reaches the HTML
 * only through esc(). The snapshot's change number goes both into the body's data-change attribute
 * and into the JSON's change field. renderResults renders the JSON and three fixed pages at once
 * and keeps the snapshot beside them.
 */
#include "livepages.h"

#include "text/numbers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace velquon {

namespace {

QByteArray esc(const QString &text)
{
    return text.toHtmlEscaped().toUtf8();
}

// Empty cells become JSON null, whole numbers become JSON numbers, and anything else stays a
// string. For example, "" gives null, "287" gives 287 and "M" gives "M".
QJsonValue scoreValue(const QString &cell)
{
    if (cell.isEmpty())
        return QJsonValue::Null;
    int value = 0;
    if (tryStrToInt(cell.toUtf8(), &value))
        return value;
    return cell;
}

// Like scoreValue but keeps fractions, for team averages: "281.5" gives 281.5, "" gives null, and
// text that does not parse stays a string.
QJsonValue averageValue(const QString &cell)
{
    bool isNumber = false;
    const double value = cell.toDouble(&isNumber);
    if (cell.isEmpty())
        return QJsonValue::Null;
    return isNumber ? QJsonValue(value) : QJsonValue(cell);
}

// With namesHidden the name key is left out entirely rather than sent empty. ends holds one array
// per distance, each of them run through scoreValue.
QJsonObject archerJson(const ArcherResult &archer, bool namesHidden)
{
    QJsonObject object;
    object.insert("rank", archer.rank);
    object.insert("tied", archer.tied);
    object.insert("bib", archer.bib);
    if (!namesHidden)
        object.insert("name", archer.name);
    object.insert("affiliation", archer.affiliation);
    // The affiliation is sent twice, under affiliation and under team, so readers of either key
    // find it.
    object.insert("team", archer.affiliation);
    object.insert("total", scoreValue(archer.total));
    QJsonArray subtotals;
    QJsonArray ends;
    for (int d = 0; d < DistanceCount; ++d) {
        subtotals.append(scoreValue(archer.subtotals[d]));
        QJsonArray distanceEnds;
        for (const QString &end : archer.ends[d])
            distanceEnds.append(scoreValue(end));
        ends.append(distanceEnds);
    }
    object.insert("subtotals", subtotals);
    object.insert("ends", ends);
    object.insert("hits", scoreValue(archer.hits));
    object.insert("tens", scoreValue(archer.tens));
    object.insert("xs", scoreValue(archer.xs));
    return object;
}

// The frame every page shares; `kind` names the page for the stylesheet and the script.
class Page
{
public:
    // An empty snapshot title falls back to "速報" in both the title element and the h1. The kind
    // string is written unescaped into the class attribute, so only literal page names may be
    // passed.
    Page(const ResultsSnapshot &snapshot, const char *kind, const QString &heading)
    {
        const QString title = snapshot.title.isEmpty() ? QStringLiteral("速報") : snapshot.title;
        m_out.reserve(64 * 1024);
        m_out += "<!DOCTYPE html>\n<html lang=\"ja\">\n<head>\n<meta charset=\"utf-8\">\n"
                 "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
                 "<title>";
        m_out += esc(heading + QStringLiteral(" - ") + title);
        m_out += "</title>\n<link rel=\"stylesheet\" href=\"/live.css\">\n"
                 "<script src=\"/live.js\" defer></script>\n</head>\n<body class=\"";
        m_out += kind;
        m_out += "\" data-change=\"";
        m_out += QByteArray::number(snapshot.change);
        m_out += "\">\n<header><h1>";
        m_out += esc(title);
        m_out += "</h1><nav><a href=\"/\">個人</a> <a href=\"/teams\">団体</a> "
                 "<a href=\"/screen\">スクリーン</a></nav>"
                 "<span id=\"live-status\"></span></header>\n<main id=\"live\">\n<h2>";
        m_out += esc(heading);
        m_out += "</h2>\n";
    }

    Page &operator<<(const QByteArray &text)
    {
        m_out += text;
        return *this;
    }
    Page &operator<<(const char *text)
    {
        m_out += text;
        return *this;
    }
    // With no class the cell is a bare td; the text is always HTML-escaped.
    Page &cell(const QString &text, const char *cls = nullptr)
    {
        m_out += cls ? QByteArray("<td class=\"") + cls + "\">" : QByteArray("<td>");
        m_out += esc(text);
        m_out += "</td>";
        return *this;
    }

    // Closes main, body and html and returns the whole buffer. Anything appended after this call
    // is not part of the page returned.
    QByteArray finish()
    {
        m_out += "</main>\n</body>\n</html>\n";
        return m_out;
    }

private:
    QByteArray m_out;
};

// The bib is percent-encoded first, so the path segment survives spaces or slashes in it, and then
// HTML-escaped for the href attribute.
QByteArray archerLink(const QString &bib)
{
    return "/archer/" + esc(QString::fromLatin1(QUrl::toPercentEncoding(bib)));
}

// Tied ranks get the "同" marker after the number, as raw HTML, so the result must go through
// operator<< and not cell().
QByteArray rankText(const ArcherResult &archer)
{
    QByteArray out = QByteArray::number(archer.rank);
    if (archer.tied)
        out += "<span class=\"tie\">同</span>";
    return out;
}

// One sub header is written per distance label but one sub cell per archer subtotal, so the
// columns line up only when those counts match. withLinks turns the bib into a link to its archer
// page; the screen page passes false.
void individualTable(Page &page, const ResultsSnapshot &snapshot, bool withLinks)
{
    page << "<table class=\"results individual\">\n<thead><tr><th>順位</th><th>ゼッケン</th>";
    if (!snapshot.namesHidden)
        page << "<th>氏名</th>";
    page << "<th>所属</th>";
    for (const QString &label : snapshot.distanceLabels)
        page << "<th class=\"sub\">" << esc(label) << "</th>";
    page << "<th>合計</th><th class=\"count\">的中</th><th class=\"count\">10</th>"
            "<th class=\"count\">X</th></tr></thead>\n<tbody>\n";
    for (const ArcherResult &archer : snapshot.archers) {
        // data-search holds the bib, affiliation and, unless hidden, the name, lowercased, for the
        // page's search box. Hidden names are kept out of it so they cannot be found through the
        // markup.
        QString search = archer.bib + u' ' + archer.affiliation;
        if (!snapshot.namesHidden)
            search += u' ' + archer.name;
        page << "<tr data-search=\"" << esc(search.toLower()) << "\"><td class=\"rank\">"
             << rankText(archer) << "</td>";
        if (withLinks)
            page << "<td class=\"bib\"><a href=\"" << archerLink(archer.bib) << "\">"
                 << esc(archer.bib) << "</a></td>";
        else
            page.cell(archer.bib, "bib");
        if (!snapshot.namesHidden)
            page.cell(archer.name, "name");
        page.cell(archer.affiliation, "team");
        for (const QString &subtotal : archer.subtotals)
            page.cell(subtotal, "sub");
        page.cell(archer.total, "total")
                .cell(archer.hits, "count")
                .cell(archer.tens, "count")
                .cell(archer.xs, "count");
        page << "</tr>\n";
    }
    page << "</tbody>\n</table>\n";
}

void teamTable(Page &page, const ResultsSnapshot &snapshot)
{
    // A non-empty refusal text replaces the whole team table with a note.
    if (!snapshot.teamsRefusal.isEmpty()) {
        page << "<p class=\"note\">" << esc(snapshot.teamsRefusal) << "</p>\n";
        return;
    }
    page << "<table class=\"results teams\">\n<thead><tr><th>順位</th><th>チーム</th><th>上位"
         << QByteArray::number(snapshot.teamTopCount)
         << "名計</th><th>合計</th><th>平均</th></tr></thead>\n<tbody>\n";
    for (const TeamResult &team : snapshot.teams) {
        page << "<tr><td class=\"rank\">" << QByteArray::number(team.rank) << "</td>";
        page.cell(team.name, "team")
                .cell(team.topSum, "total")
                .cell(team.sum, "sub")
                .cell(team.average, "sub");
        page << "</tr>\n";
    }
    page << "</tbody>\n</table>\n";
}

} // namespace

QByteArray resultsJson(const ResultsSnapshot &snapshot)
{
    QJsonObject root;
    // The quint64 change is stored as qint64, the widest integer type QJsonValue takes.
    root.insert("change", qint64(snapshot.change));
    root.insert("title", snapshot.title);
    root.insert("namesHidden", snapshot.namesHidden);
    QJsonArray labels;
    for (const QString &label : snapshot.distanceLabels)
        labels.append(label);
    root.insert("distances", labels);
    root.insert("teamTopCount", snapshot.teamTopCount);
    QJsonArray archers;
    for (const ArcherResult &archer : snapshot.archers)
        archers.append(archerJson(archer, snapshot.namesHidden));
    root.insert("archers", archers);
    QJsonArray teams;
    for (const TeamResult &team : snapshot.teams) {
        teams.append(QJsonObject{{"rank", team.rank},
                                 {"name", team.name},
                                 {"topSum", scoreValue(team.topSum)},
                                 {"sum", scoreValue(team.sum)},
                                 {"average", averageValue(team.average)}});
    }
    root.insert("teams", teams);
    // The refusal is null rather than an empty string when there is none.
    root.insert("teamsRefusal",
                snapshot.teamsRefusal.isEmpty() ? QJsonValue::Null
                                                : QJsonValue(snapshot.teamsRefusal));
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

// Built by hand, without QJsonDocument, because the object only ever holds one number.
QByteArray changeJson(quint64 change)
{
    return "{\"change\":" + QByteArray::number(change) + "}";
}

QByteArray individualPage(const ResultsSnapshot &snapshot)
{
    Page page(snapshot, "individual", QStringLiteral("個人成績"));
    // The placeholder leaves out the name when names are hidden, matching what data-search
    // contains.
    page << "<input id=\"search\" type=\"search\" placeholder=\""
         << (snapshot.namesHidden ? "ゼッケン・所属で検索" : "ゼッケン・氏名・所属で検索")
         << "\" autocomplete=\"off\">\n";
    individualTable(page, snapshot, true);
    return page.finish();
}

QByteArray teamPage(const ResultsSnapshot &snapshot)
{
    Page page(snapshot, "teams", QStringLiteral("団体成績"));
    teamTable(page, snapshot);
    return page.finish();
}

QByteArray screenPage(const ResultsSnapshot &snapshot)
{
    Page page(snapshot, "screen", QStringLiteral("個人成績"));
    page << "<section class=\"screen-individual\">\n";
    individualTable(page, snapshot, false);
    page << "</section>\n<section class=\"screen-teams\">\n<h2>団体成績</h2>\n";
    teamTable(page, snapshot);
    page << "</section>\n";
    return page.finish();
}

// An unknown bib still gets a complete page, with the heading "選手" and a note saying no such
// archer exists, rather than an error.
QByteArray archerPage(const ResultsSnapshot &snapshot, const QString &bib)
{
    const int index = snapshot.archerIndex(bib);
    if (index < 0) {
        Page page(snapshot, "archer", QStringLiteral("選手"));
        page << "<p class=\"note\">ゼッケン " << esc(bib) << " の選手はいません。</p>\n";
        return page.finish();
    }
    const ArcherResult &archer = snapshot.archers[size_t(index)];
    // The heading is the bib plus, unless hidden, the name; Page escapes it.
    QString heading = archer.bib;
    if (!snapshot.namesHidden)
        heading += u' ' + archer.name;
    Page page(snapshot, "archer", heading);
    page << "<dl class=\"card\"><dt>所属</dt><dd>" << esc(archer.affiliation)
         << "</dd><dt>順位</dt><dd class=\"rank\">" << rankText(archer)
         << "</dd><dt>合計</dt><dd class=\"total\">" << esc(archer.total)
         << "</dd><dt>的中</dt><dd>" << esc(archer.hits) << "</dd><dt>10</dt><dd>"
         << esc(archer.tens) << "</dd><dt>X</dt><dd>" << esc(archer.xs) << "</dd></dl>\n";
    page << "<table class=\"results ends\">\n<thead><tr><th></th>";
    for (int e = 1; e <= EndsPerDistance; ++e)
        page << "<th>" << QByteArray::number(e) << "</th>";
    page << "<th>計</th></tr></thead>\n<tbody>\n";
    // The running total stops at the first end that is not a whole number.
    qint64 running = 0;
    bool counting = true;
    for (int d = 0; d < DistanceCount; ++d) {
        QByteArray runningRow = "<tr class=\"running\"><th>累計</th>";
        // Indexes distanceLabels for every d below DistanceCount, so the snapshot needs at least
        // that many labels.
        page << "<tr><th>" << esc(snapshot.distanceLabels[d]) << "</th>";
        for (const QString &end : archer.ends[d]) {
            page.cell(end, "end");
            int value = 0;
            // Empty ends leave counting unchanged and add nothing; value stays 0 because
            // tryStrToInt is never called for them. A non-empty end that is not a whole number
            // turns counting off for the rest of the page. For example, ends "9", "", "M", "10"
            // give the running cells 9, blank, blank, blank.
            if (end.isEmpty() || !tryStrToInt(end.toUtf8(), &value))
                counting = counting && end.isEmpty();
            running += value;
            runningRow += "<td>";
            if (counting && !end.isEmpty())
                runningRow += QByteArray::number(running);
            runningRow += "</td>";
        }
        page.cell(archer.subtotals[d], "sub");
        // The running row ends with an empty cell under the 計 column, keeping it as wide as the
        // score row.
        page << "</tr>\n" << runningRow << "<td></td></tr>\n";
    }
    page << "</tbody>\n</table>\n";
    return page.finish();
}

// The snapshot is taken by value and moved into shared storage only after all four renders, since
// they read it and a moved-from snapshot would be empty. The result is const, so every holder of
// the pointer shares one unchanging copy.
std::shared_ptr<const RenderedResults> renderResults(ResultsSnapshot snapshot)
{
    auto rendered = std::make_shared<RenderedResults>();
    rendered->json = resultsJson(snapshot);
    rendered->individual = individualPage(snapshot);
    rendered->teams = teamPage(snapshot);
    rendered->screen = screenPage(snapshot);
    rendered->snapshot = std::make_shared<const ResultsSnapshot>(std::move(snapshot));
    return rendered;
}

} // namespace velquon
