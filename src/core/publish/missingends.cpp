/*
 * Finds the archers in a score table who still have empty end cells, and turns them into list
 * lines, cards and a resume position. missingEnds walks the table's score cards, records each
 * empty end per distance in ascending order, and keeps only archers with at least one;
 * describeMissingEnds then joins those ascending ends into runs through runsOf.
 */
#include "missingends.h"

#include "grid/stringgrid.h"

namespace velquon {

namespace {

// "1-3,5": the ends in runs.
QByteArray runsOf(const std::vector<int> &ends)
{
    QByteArray text;
    for (std::size_t i = 0; i < ends.size();) {
        std::size_t last = i;
        // Grows the run while each next end is one more than the last, so ascending ends 1,2,3,5
        // give "1-3,5".
        while (last + 1 < ends.size() && ends[last + 1] == ends[last] + 1)
            ++last;
        if (!text.isEmpty())
            text += ',';
        text += QByteArray::number(ends[i]);
        // A run of one end is written as its number alone.
        if (last > i)
            text += '-' + QByteArray::number(ends[last]);
        i = last + 1;
    }
    return text;
}

} // namespace

int MissingEnds::count() const
{
    int total = 0;
    for (const std::vector<int> &distance : ends)
        total += int(distance.size());
    return total;
}

std::vector<MissingEnds> missingEnds(const StringGrid &table)
{
    std::vector<MissingEnds> list;
    for (ScoreCard &archer : scoreCardsOf(table)) {
        MissingEnds missing{std::move(archer), {}};
        // Distances and ends count from 1 here, while the ends array is indexed from 0.
        for (int d = 1; d <= DistanceCount; ++d) {
            for (int e = 1; e <= EndsPerDistance; ++e) {
                if (table.cellView(TableCol::end(d, e), missing.archer.row).isEmpty())
                    missing.ends[d - 1].push_back(e);
            }
        }
        if (missing.count() > 0)
            list.push_back(std::move(missing));
    }
    return list;
}

QByteArray describeMissingEnds(const MissingEnds &missing, const DistanceLabels &labels)
{
    QByteArray line = missing.archer.bib + ' ' + missing.archer.name;
    for (int d = 0; d < DistanceCount; ++d) {
        if (!missing.ends[d].empty())
            line += ' ' + labels[d] + ':' + runsOf(missing.ends[d]);
    }
    return line;
}

std::vector<ScoreCard> cardsOf(const std::vector<MissingEnds> &list)
{
    std::vector<ScoreCard> cards;
    cards.reserve(list.size());
    for (const MissingEnds &missing : list)
        cards.push_back(missing.archer);
    return cards;
}

std::optional<EndPosition> firstEmptyEnd(const StringGrid &table, int row)
{
    // Scans distance by distance, so any empty end of distance 1 comes before those of distance 2.
    for (int d = 1; d <= DistanceCount; ++d) {
        for (int e = 1; e <= EndsPerDistance; ++e) {
            if (table.cellView(TableCol::end(d, e), row).isEmpty())
                return EndPosition{d, e};
        }
    }
    return std::nullopt;
}

} // namespace velquon
