#pragma once

#include "publish/scorecard.h"
#include "sheet/layout.h"

#include <QByteArray>

#include <array>
#include <optional>
#include <vector>

namespace velquon {

class StringGrid;

// An archer whose ends are not all entered yet: which ends (1 to 6) of which distance still
// have an empty cell in the score table. An end entered as 0 is entered.
struct MissingEnds
{
    ScoreCard archer;
    std::array<std::vector<int>, DistanceCount> ends;

    int count() const;
};

// The archers of the score table (rows as for the score cards) lacking at least one end, in
// table order.
std::vector<MissingEnds> missingEnds(const StringGrid &table);

// One line of the list: bib, name and per distance its label and missing ends, runs joined:
// "1001 山田 A:4-6 C:1,3".
QByteArray describeMissingEnds(const MissingEnds &missing, const DistanceLabels &labels);

// The cards of the archers in the list, for printing theirs only.
std::vector<ScoreCard> cardsOf(const std::vector<MissingEnds> &list);

// Where entry goes on for an archer: the first end (distance, end) whose cell in table row
// `row` is empty, or none when all are entered.
struct EndPosition
{
    int distance = 1;
    int end = 1;
    bool operator==(const EndPosition &) const = default;
};
std::optional<EndPosition> firstEmptyEnd(const StringGrid &table, int row);

} // namespace velquon
