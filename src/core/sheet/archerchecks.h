#pragma once

#include <QList>
#include <QString>

namespace velquon {

class StringGrid;

// One reason why the numbers of an archer row cannot be right.
struct ArcherProblem
{
    enum class Kind {
        XsAboveTens,      // more Xs than 10s
        TensAboveHits,    // more 10s than hits
        HitsAboveDefault, // more hits than the round has arrows (DefaultHits)
        EndOutOfRange,    // an end score outside 0 to 60
        NotANumber,       // an end, subtotal, total, Hits, 10s or Xs that is not a whole number
        SubtotalMismatch, // a distance subtotal that is not the sum of its six ends
        TotalMismatch,    // the total that is not the sum of the four subtotals
    };
    Kind kind;
    QList<int> columns; // the score table columns concerned
    QString message;    // the operator's explanation, shown as a tooltip
};

// The live checks of one score table row. They only look: no cell changes. A row with
// nothing entered passes; an empty cell counts as 0 in the sums and empty Hits, 10s or
// Xs are not compared. Messages name the columns by the table's own header texts.
QList<ArcherProblem> checkArcher(const StringGrid &table, int row, int defaultHits);

// The tooltip of a marked row or field: one line per problem.
QString problemsText(const QList<ArcherProblem> &problems);

} // namespace velquon
