#include "cliverb.h"

using namespace velquon::bench;

namespace {

// 999 score cards, one to a page, into a PDF: read, lay out, draw the codes, write. Beside
// the score table's own PDF of the same sheet (BM_CliPrintPdf).
void BM_CliScoreCardsPdf(benchmark::State &state)
{
    runVerbOnSheet999(state, QStringLiteral("scorecards"), QStringLiteral("out.pdf"));
}
BENCHMARK(BM_CliScoreCardsPdf)->Unit(benchmark::kMillisecond);

// The same cards four to a page.
void BM_CliScoreCardsPdf4PerPage(benchmark::State &state)
{
    runVerbOnSheet999(state,
                      QStringLiteral("scorecards"),
                      QStringLiteral("out.pdf"),
                      {QStringLiteral("--per-page"), QStringLiteral("4")});
}
BENCHMARK(BM_CliScoreCardsPdf4PerPage)->Unit(benchmark::kMillisecond);

} // namespace
