#!/usr/bin/env bash
# Sets everything up, then runs the game: in a window when a display is there, headless otherwise.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh >/dev/null
exec build/stuntline "$@"
