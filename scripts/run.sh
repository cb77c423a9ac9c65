#!/usr/bin/env bash
# Sets up and builds, then starts the desktop program (under Xvfb when there is no display).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec xvfb-run -a build/bin/velquon "$@"
fi
exec build/bin/velquon "$@"
