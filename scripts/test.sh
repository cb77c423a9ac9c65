#!/usr/bin/env bash
# Sets up and builds, then runs every test. Then builds the core, the batch tool and their tests
# again under AddressSanitizer and UndefinedBehaviorSanitizer into build-asan and runs them there:
# a sanitizer report aborts the program under test, so it fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
# The same compiler cache as setup.sh, also for the sanitizer build.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}" CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
export CMAKE_CXX_COMPILER_LAUNCHER="${CMAKE_CXX_COMPILER_LAUNCHER:-ccache}"
scripts/setup.sh
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure -j"$(nproc)"

cmake -S . -B build-asan -DVELQUON_SANITIZE=ON >/dev/null
cmake --build build-asan -j"$(nproc)"
ctest --test-dir build-asan --output-on-failure -j"$(nproc)"
