#pragma once

#include "live/resultssnapshot.h"

#include <QByteArray>

#include <memory>

namespace velquon {

// The live results pages and their JSON, in UTF-8, rendered from one snapshot. Every text
// of the sheet is escaped for where it goes. Each page loads "/live.css" and "/live.js"
// (served beside them) and names its change in body's data-change, so the script can
// replace the page's <main> when a later change arrives.

// "/api/v1/results": every archer in ranking order with ends, subtotals, counts, rank and
// team, the teams, the distance labels and the change counter. A score cell is a number
// when it holds a whole number, null when empty and its text otherwise.
QByteArray resultsJson(const ResultsSnapshot &snapshot);
// "/api/v1/change": {"change":N}, what a page polls while its push connection is down.
QByteArray changeJson(quint64 change);

QByteArray individualPage(const ResultsSnapshot &snapshot); // "/"
QByteArray teamPage(const ResultsSnapshot &snapshot);       // "/teams"
QByteArray screenPage(const ResultsSnapshot &snapshot);     // "/screen"
// "/archer/<bib>": the archer's ends, subtotals, running totals and rank; an unknown bib
// gives a page that says so and keeps following the results.
QByteArray archerPage(const ResultsSnapshot &snapshot, const QString &bib);

// A snapshot with the pages every request of its change shares, rendered once.
struct RenderedResults
{
    std::shared_ptr<const ResultsSnapshot> snapshot;
    QByteArray json;
    QByteArray individual;
    QByteArray teams;
    QByteArray screen;
};

std::shared_ptr<const RenderedResults> renderResults(ResultsSnapshot snapshot);

} // namespace velquon
