#!/usr/bin/env bash
# Builds and runs the benchmark on the 999-archer sheet and prints each figure beside its
# floor, both measured in the same run, with the ratio and its goal where one is set.
# Each time is the fastest of the repetitions, in CPU time by default: other work on the
# machine only ever adds time, so the fastest run is the steadiest measure of the work.
#
#   bench/ratios.sh [--real] [REPETITIONS]     (5 repetitions unless given)
set -euo pipefail
cd "$(dirname "$0")/.."

clock=cpu_time
if [ "${1:-}" = "--real" ]; then
  clock=real_time
  shift
fi
repetitions=${1:-5}

# figure | floor (a + b: the sum of two floors) | goal: the ratio the figure should stay within
pairs="
BM_LoadSave999|BM_SheetFileReadFloor+BM_SheetFileWriteFloor|8
BM_SheetFileAtomicWrite|BM_SheetFileWriteFloor|
BM_Open999|BM_SheetFileReadFloor|
BM_Save999|BM_SheetFileWriteFloor|
BM_FileListSwitch999|BM_SheetFileReadFloor+BM_SheetFileWriteFloor|
BM_FourNumericSorts999|BM_StableSortTotals999Floor|
BM_Ranking/rankByScore|BM_StableSortTotals999Floor|30
BM_Ranking/rankByScoreWithRanks|BM_StableSortTotals999Floor|30
BM_Ranking/rankByAffiliation|BM_StableSortTotals999Floor|30
BM_Ranking/rankByBib|BM_StableSortTotals999Floor|30
BM_Ranking/rankByName|BM_StableSortTotals999Floor|30
BM_Ranking/rankByDistanceA|BM_StableSortTotals999Floor|30
BM_Ranking/rankByDistanceB|BM_StableSortTotals999Floor|30
BM_Ranking/rankByDistanceC|BM_StableSortTotals999Floor|30
BM_Ranking/rankByDistanceD|BM_StableSortTotals999Floor|30
BM_TeamTotals99Teams|BM_SumAllEnds999Floor|30
BM_GraphSeries/endTotal|BM_SumAllEnds999Floor|
BM_GraphSeries/endAverage|BM_SumAllEnds999Floor|
BM_GraphSeries/cumulative|BM_SumAllEnds999Floor|
BM_GraphSeries/bestCumulative|BM_SumAllEnds999Floor|
BM_ResultsPage999/4|BM_ResultsPageRawWriteFloor|
BM_CliScoreCardsPdf|BM_CliPrintPdf|4
BM_PrintWidestSheetPdf|BM_PrintWidestSheetRulesFloor|2
BM_ScorePressServing|BM_ScorePress|2
BM_ScorePressShared|BM_ScorePress|2
BM_LiveSnapshot999|BM_Utf8Cells999Floor|
BM_LiveRender999|BM_Utf8Cells999Floor|
BM_CliScoreCardsPdf4PerPage|BM_CliPrintPdf|4
BM_ImportPreview999|BM_LoadSave999|200
BM_XlsxExport999|BM_LoadSave999|200
BM_CsvExport999|BM_LoadSave999|
BM_JsonExport999|BM_LoadSave999|
"

names=$(echo "$pairs" | cut -d'|' -f1,2 | tr '|+' '\n\n' | grep . | sort -u | paste -sd'|')

if [ ! -f build/CMakeCache.txt ]; then
  cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build build --target velquon_bench -j"$(nproc)" >/dev/null

# JSON, read line by line (the CSV form cannot hold a benchmark with counters of its own).
results=$(QT_QPA_PLATFORM=offscreen build/bin/velquon_bench \
  --benchmark_filter="^($names)\$" \
  --benchmark_repetitions="$repetitions" --benchmark_min_time=0.2 \
  --benchmark_format=json 2>/dev/null) || { echo "velquon_bench failed" >&2; exit 1; }

echo "$pairs" | grep . | awk -F'|' -v clock="$clock" -v results="$results" '
function value(line) {
  sub(/^[^:]*: */, "", line)
  sub(/,$/, "", line)
  gsub(/"/, "", line)
  return line
}
BEGIN {
  n = split(results, lines, "\n")
  scale["ns"] = 0.001; scale["us"] = 1; scale["ms"] = 1000; scale["s"] = 1000000
  for (l = 1; l <= n; ++l) {
    line = lines[l]
    if (line ~ /^ *"name":/)
      name = value(line)
    else if (line ~ /^ *"run_type":/)
      repetition = value(line) == "iteration"
    else if (line ~ "^ *\"" clock "\":")
      time = value(line)
    else if (line ~ /^ *"time_unit":/ && repetition) {
      time *= scale[value(line)]
      if (!(name in us) || time < us[name])
        us[name] = time
    }
  }
  printf "%-32s %11s   %-44s %10s %8s  %s\n", "figure", "time", "floor", "time", "ratio", "goal"
}
{
  figure = $1
  floorTime = 0
  parts = split($2, floors, "+")
  for (p = 1; p <= parts; ++p) {
    if (!(floors[p] in us)) { print "no result for " floors[p] > "/dev/stderr"; exit 1 }
    floorTime += us[floors[p]]
  }
  if (!(figure in us)) { print "no result for " figure > "/dev/stderr"; exit 1 }
  ratio = us[figure] / floorTime
  goal = $3 == "" ? "" : sprintf("<= %dx %s", $3, ratio <= $3 ? "met" : "MISSED")
  printf "%-32s %8.1f us   %-44s %7.1f us %7.1fx  %s\n", figure, us[figure], $2, floorTime, ratio, goal
}'
echo "(fastest of $repetitions repetitions, ${clock/_/ }, on $(nproc) CPUs)"
