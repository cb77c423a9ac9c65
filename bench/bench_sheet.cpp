#include "sheet/sheet.h"
#include "text/cp932.h"

#include <benchmark/benchmark.h>

#include <memory>

using namespace velquon;

namespace {

// A sheet of 999 archers with every column filled, archer 500 selected and drawn.
std::unique_ptr<Sheet> fullSheet(int inputAssistMode)
{
    ProgramSettings settings;
    settings.InputAssistMode = inputAssistMode;
    settings.TotalDisplayMode = 1;
    auto sheet = std::make_unique<Sheet>(settings);
    sheet->SpinEdit4.setValue(999);
    TSortGrid &table = sheet->StrSortGrid1;
    const QByteArray club = cp932(QStringLiteral("弓道部"));
    for (int row = 1; row <= 999; ++row) {
        table.setCell(TableCol::Bib, row, QByteArray::number(row));
        table.setCell(TableCol::Name, row, cp932(QStringLiteral("選手")) + QByteArray::number(row));
        table.setCell(TableCol::Affiliation, row, club + QByteArray::number(row % 40));
        int total = 0;
        for (int d = 1; d <= DistanceCount; ++d) {
            int subtotal = 0;
            for (int e = 1; e <= EndsPerDistance; ++e) {
                const int score = 30 + (row * 7 + d * 5 + e) % 30;
                table.setCell(TableCol::end(d, e), row, QByteArray::number(score));
                subtotal += score;
            }
            table.setCell(TableCol::subtotal(d), row, QByteArray::number(subtotal));
            total += subtotal;
        }
        table.setCell(TableCol::Total, row, QByteArray::number(total));
        for (int col : {TableCol::Hits, TableCol::Tens, TableCol::Xs})
            table.setCell(col, row, QByteArray::number(row % 145));
    }
    table.setRow(500);
    while (sheet->endGridDirty())
        sheet->endGridDrawn();
    return sheet;
}

// One press of a score button: the entry, then the end grid's drawing that stores it.
void BM_ScorePress(benchmark::State &state)
{
    auto sheet = fullSheet(1);
    int value = 0;
    for (auto _ : state) {
        sheet->enterScore(value);
        sheet->endGridDrawn();
        value = (value + 1) % 61;
    }
}
BENCHMARK(BM_ScorePress);

// A press in mode 2: stored, then the next archer is selected, loaded and drawn.
void BM_ScorePressWithAdvance(benchmark::State &state)
{
    auto sheet = fullSheet(2);
    int value = 0;
    for (auto _ : state) {
        if (sheet->StrSortGrid1.row() == 999)
            sheet->StrSortGrid1.setRow(1);
        sheet->enterScore(value);
        while (sheet->endGridDirty())
            sheet->endGridDrawn();
        value = (value + 1) % 61;
    }
}
BENCHMARK(BM_ScorePressWithAdvance);

} // namespace
