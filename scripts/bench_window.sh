#!/usr/bin/env bash
# Frame-time benchmark of windowed play: "Free Mode" with its traffic for 30 s of game time
# (1800 frames of 1/60 s, drawn as fast as they come) at 1280x720, under a virtual display (Xvfb)
# on Mesa's software renderer (llvmpipe), the car driving in circles (throttle and right held).
# Prints the mean and 99th-percentile frame time, the 3D view's scale and the peak memory, on all
# cores and on two (taskset -c 0,1), against the goals: 60 fps on average (and, steadily, 16.7 ms
# at the 99th percentile) and 130 MB.
# Memory is the game's own peak (time -v) and the peak of the game and its children together
# (the HTTP fetcher it starts), sampled from /proc every 20 ms; the goal is judged on both. A
# child that lives for less than a sample's spacing (a fetch that fails at once) may fall between
# two samples.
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

exec {nap}<> <(:)  # read -t on this never gets data: a 20 ms pause without starting a process
PAGE_KB=$(( $(getconf PAGESIZE) / 1024 ))

# Parent pid of $1 (empty if it is gone); the name field may hold spaces or parentheses.
ppid_of() {
  local line
  read -r line 2>/dev/null <"/proc/$1/stat" || return 0
  line=${line##*) }
  set -- $line
  REPLY=$2
}

# Resident KB of $1 (0 if it is gone).
rss_of() {
  local size res
  REPLY=0
  read -r size res _ 2>/dev/null <"/proc/$1/statm" && REPLY=$((res * PAGE_KB))
}

# Samples the game started under job $1 (a process named $2) until the job ends; prints the
# peak KB of the game alone and of the game with all its descendants. Children have newer pids
# than the game, so only those are looked at.
sample_tree() {
  local job=$1 name=${2:0:15} game="" peakGame=0 peakSum=0
  while kill -0 "$job" 2>/dev/null; do
    if [ -z "$game" ]; then
      local d p comm
      for d in /proc/[0-9]*; do
        p=${d#/proc/}
        ((p > job)) || continue
        read -r comm 2>/dev/null <"$d/comm" || continue
        [ "$comm" = "$name" ] || continue
        local up=$p hops=0
        while ((hops++ < 8)) && [ -n "$up" ] && ((up > 1)) && ((up != job)); do ppid_of "$up"; up=$REPLY; done
        [ "$up" = "$job" ] && { game=$p; break; }
      done
    fi
    if [ -n "$game" ]; then
      local -A inTree=([$game]=1)
      local grew=1 d p sum=0
      while ((grew)); do
        grew=0
        for d in /proc/[0-9]*; do
          p=${d#/proc/}
          ((p > game)) && [ -z "${inTree[$p]+x}" ] || continue
          ppid_of "$p"
          [ -n "$REPLY" ] && [ -n "${inTree[$REPLY]+x}" ] && { inTree[$p]=1; grew=1; }
        done
      done
      for p in "${!inTree[@]}"; do rss_of "$p"; sum=$((sum + REPLY)); done
      rss_of "$game"
      ((REPLY > peakGame)) && peakGame=$REPLY
      ((sum > peakSum)) && peakSum=$sum
      unset inTree
    fi
    read -r -t 0.02 -u "$nap" || true
  done
  echo "$peakGame $peakSum"
}

run() {
  local label="$1"; shift
  local log="$tmp/run.txt"
  "$@" xvfb-run -a -s "-screen 0 1280x720x24" /usr/bin/time -v "$BIN" --scene "Free Mode" --window \
    --frames "$FRAMES" --hold w,d --fps "${EXTRA[@]}" >"$log" 2>&1 &
  local job=$!
  local peaks
  peaks="$(sample_tree "$job" "$(basename "$BIN")")"
  wait "$job" || { cat "$log" >&2; exit 1; }
  local frame rss sampled summed
  frame="$(grep -m1 'frame time:' "$log" | sed 's/.*frame time: //')"
  # time -v reports the largest single member of what it waited for: the game, not the sum.
  rss="$(awk '/Maximum resident set size/ {printf "%.0f", $NF / 1024}' "$log")"
  read -r sampled summed <<<"$peaks"
  sampled=$((sampled / 1024)) summed=$((summed / 1024))
  local mean p99
  mean="$(sed -E 's/.*mean ([0-9.]+) ms.*/\1/' <<<"$frame")"
  p99="$(sed -E 's/.*99th percentile ([0-9.]+) ms.*/\1/' <<<"$frame")"
  # The goal: at least 60 frames a second on average; and steadily, the 99th percentile within
  # a 60 Hz frame (16.7 ms).
  local verdict="meets" steady="meets"
  awk -v m="$mean" 'BEGIN { exit !(m > 16.67) }' && verdict="MISSES"
  awk -v p="$p99" 'BEGIN { exit !(p > 16.7) }' && steady="MISSES"
  local memVerdict="meets"
  [ "$summed" -gt 130 ] || [ "$rss" -gt 130 ] && memVerdict="MISSES"
  printf '%-10s %s\n' "$label" "$frame"
  # What the renderer chose (edges, the 3D view's scale or its steered range, shadows).
  printf '%-10s %s\n' "" "$(grep -m1 'Renderer:' "$log" | sed 's/.*(software), //; s/.*(hardware), //')"
  printf '%-10s %s\n' "" "$(grep -m1 '3D view at' "$log" | sed 's/^stuntline: //')"
  printf '%-10s fps goal (60 fps on average): %s, steady (16.7 ms at p99): %s; peak memory %s MB, with its children %s MB (goal 130): %s\n' \
    "" "$verdict" "$steady" "$rss" "$summed" "$memVerdict"
  printf '%-10s (sampled every 20 ms: game alone %s MB)\n' "" "$sampled"
}

EXTRA=("$@")
echo "bench_window: Free Mode, 1280x720, llvmpipe, $FRAMES frames; $(nproc) cores, load $(cut -d' ' -f1 /proc/loadavg)"
run "all cores" env
run "2 cores" taskset -c 0,1
