#!/usr/bin/env bash
# Frame-time benchmark of windowed play: "Free Mode" with its traffic for 30 s of game time
# (1800 frames of 1/60 s, drawn as fast as they come) at 1280x720, under a virtual display (Xvfb)
# on Mesa's software renderer (llvmpipe), the car driving in circles (throttle and right held).
# Prints the mean and 99th-percentile frame time and the peak memory, on all cores and on two
# (taskset -c 0,1), against the goals: 60 fps (16.7 ms at the 99th percentile) and 130 MB.
# Figures are noisy while other work shares the machine; run it on a quiet one.
#
#   scripts/bench_window.sh [extra stuntline flags, e.g. --config render.antialiasing=none]
set -euo pipefail
cd "$(dirname "$0")/.."
BIN="${BIN:-build/stuntline}"
FRAMES="${FRAMES:-1800}"
[ -x "$BIN" ] || { echo "bench_window: $BIN is not built (scripts/setup.sh)" >&2; exit 2; }
command -v xvfb-run >/dev/null || { echo "bench_window: xvfb-run is missing (apt install xvfb)" >&2; exit 2; }

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
export XDG_DATA_HOME="$tmp/data" XDG_STATE_HOME="$tmp/state"
export LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe

run() {
  local label="$1"; shift
  local log="$tmp/run.txt"
  "$@" xvfb-run -a -s "-screen 0 1280x720x24" /usr/bin/time -v "$BIN" --scene "Free Mode" --window \
    --frames "$FRAMES" --hold w,d --fps "${EXTRA[@]}" >"$log" 2>&1 || { cat "$log" >&2; exit 1; }
  local frame rss
  frame="$(grep -m1 'frame time:' "$log" | sed 's/.*frame time: //')"
  rss="$(awk '/Maximum resident set size/ {printf "%.0f", $NF / 1024}' "$log")"
  local mean p99
  mean="$(sed -E 's/.*mean ([0-9.]+) ms.*/\1/' <<<"$frame")"
  p99="$(sed -E 's/.*99th percentile ([0-9.]+) ms.*/\1/' <<<"$frame")"
  local verdict="meets"
  awk -v p="$p99" 'BEGIN { exit !(p > 16.7) }' && verdict="MISSES"
  local memVerdict="meets"
  [ "$rss" -gt 130 ] && memVerdict="MISSES"
  printf '%-10s %s\n' "$label" "$frame"
  # What the renderer chose (edges, the 3D view's scale or its steered range, shadows).
  printf '%-10s %s\n' "" "$(grep -m1 'Renderer:' "$log" | sed 's/.*(software), //; s/.*(hardware), //')"
  printf '%-10s fps goal (16.7 ms at p99): %s; peak memory %s MB (goal 130): %s\n' "" "$verdict" "$rss" "$memVerdict"
}

EXTRA=("$@")
echo "bench_window: Free Mode, 1280x720, llvmpipe, $FRAMES frames; $(nproc) cores, load $(cut -d' ' -f1 /proc/loadavg)"
run "all cores" env
run "2 cores" taskset -c 0,1
