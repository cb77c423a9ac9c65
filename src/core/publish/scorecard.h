#pragma once

#include "publish/printcanvas.h"
#include "sheet/layout.h"

#include <QByteArray>
#include <QRect>

#include <climits>
#include <vector>

namespace velquon {

class Printer;
class StringGrid;

// One archer's score card: who it belongs to, from the score table.
struct ScoreCard
{
    int row = 0; // the score table row it was made from
    QByteArray bib;
    QByteArray name;
    QByteArray affiliation;
};

// The cards of the archers in score table rows `first` to `last` (kept within the body
// rows), in table order. A row without bib, name and affiliation holds no archer.
std::vector<ScoreCard> scoreCardsOf(const StringGrid &table, int first = 1, int last = INT_MAX);

// The distance labels a sheet's header row carries ("A計" … above the subtotals), or "A" to
// "D" for a header without them.
DistanceLabels distanceLabelsOf(const StringGrid &table);

// Lays score cards out on A4 portrait pages, 1, 2 or 4 to a page: bib, name and affiliation
// beside a QR code holding the bib, then per distance a grid of 6 ends x 6 arrows with the
// end total and the running total and a box for the distance total, then boxes for Hits,
// 10s and Xs and the signatures of archer and scorer. Everything is measured in millimetres
// and drawn in the canvas's device pixels; texts are cut at their boxes.
class ScoreCardLayout
{
public:
    static constexpr int PerPageChoices[] = {1, 2, 4};

    explicit ScoreCardLayout(const DistanceLabels &labels, int perPage = 1);
    int perPage() const { return m_perPage; }
    int pageCount(int cards) const { return (cards + m_perPage - 1) / m_perPage; }

    // The rectangle of the card in place `slot` (0 to perPage - 1) of a page, in device pixels.
    QRect cardRect(const DeviceMetrics &device, int slot) const;

    // Draws the cards into a document already open on the canvas, starting a new page after
    // every perPage cards. No cards is a Failure: there is nothing to print.
    void print(const std::vector<ScoreCard> &cards, PrintCanvas &canvas) const;

private:
    DistanceLabels m_labels;
    int m_perPage = 1;
};

// Prints the cards on the default printer: opens a document, prints every page and closes it,
// also after a failure (the pages already drawn are sent), which is then raised.
void printScoreCards(const ScoreCardLayout &layout,
                     const std::vector<ScoreCard> &cards,
                     Printer &printer);

} // namespace velquon
