#!/usr/bin/env bash
# Builds the latency test and runs it on a real X server: the start to the first painted
# window and the exit after the prompt (each over LAUNCHES starts of the program), a
# 999-archer Open and each ranking until the score table is repainted.
# Without a display it runs under Xvfb, with a session bus of its own as a desktop has one
# (without a bus, the first window pays for starting one).
#
#   bench/latency.sh [LAUNCHES]     (7 unless given)
set -euo pipefail
cd "$(dirname "$0")/.."
launches=${1:-7}

if [ ! -f build/CMakeCache.txt ]; then
  cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build build --target gui_test_latency -j"$(nproc)" >/dev/null

run=(build/bin/gui_test_latency)
if [ -z "${DISPLAY:-}" ]; then
  if command -v dbus-run-session >/dev/null; then
    run=(dbus-run-session -- "${run[@]}")
  fi
  run=(xvfb-run -a -s "-screen 0 1280x1024x24" "${run[@]}")
fi
VELQUON_LATENCY_LAUNCHES=$launches QT_QPA_PLATFORM=xcb "${run[@]}" 2>&1 |
  grep -E '^(latency|FAIL|Totals)'
