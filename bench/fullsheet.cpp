/*
 * Builds the in-memory sheet that the benchmarks start from, using caller-chosen settings and 999
 * rows. Each row has a bib, a name, an affiliation and generated end scores whose subtotals and
 * total agree. Archer 500 is then selected and the end grid is drawn until clean, so timed loops
 * start from a settled state.
 */
#include "fullsheet.h"

#include "text/cp932.h"

namespace velquon::bench {

std::unique_ptr<Sheet> fullSheet(int inputAssistMode, int teams)
{
    ProgramSettings settings;
    settings.InputAssistMode = inputAssistMode;
    settings.TotalDisplayMode = 1;
    auto sheet = std::make_unique<Sheet>(settings);
    sheet->archerCountField.setValue(999);
    SortGrid &table = sheet->scoreTable;
    const QByteArray club = cp932(QStringLiteral("弓道部"));
    for (int row = 1; row <= 999; ++row) {
        table.setCell(TableCol::Bib, row, QByteArray::number(row));
        table.setCell(TableCol::Name, row, cp932(QStringLiteral("選手")) + QByteArray::number(row));
        // With row % teams the labels run from 0 to teams-1; with teams = 99, rows 99, 198 and so
        // on share label 0.
        table.setCell(TableCol::Affiliation, row, club + QByteArray::number(row % teams));
        int total = 0;
        for (int d = 1; d <= DistanceCount; ++d) {
            int subtotal = 0;
            for (int e = 1; e <= EndsPerDistance; ++e) {
                // Scores stay within 30..59; for example, row 1, distance 1, end 1 gives 30 +
                // (7+5+1)%30 = 43.
                const int score = 30 + (row * 7 + d * 5 + e) % 30;
                table.setCell(TableCol::end(d, e), row, QByteArray::number(score));
                subtotal += score;
            }
            table.setCell(TableCol::subtotal(d), row, QByteArray::number(subtotal));
            total += subtotal;
        }
        table.setCell(TableCol::Total, row, QByteArray::number(total));
        // Each of the three counts is row % 145, a value from 0 to 144.
        for (int col : {TableCol::Hits, TableCol::Tens, TableCol::Xs})
            table.setCell(col, row, QByteArray::number(row % 145));
    }
    table.setRow(500);
    // Draws repeatedly until the grid no longer reports dirty, not just once.
    while (sheet->endGridDirty())
        sheet->endGridDrawn();
    return sheet;
}

} // namespace velquon::bench
