#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang in build-fuzz/ (AddressSanitizer, every library
# instrumented) and runs each one, starting from its seed corpus in fuzz/corpus/<name>/.
#   scripts/fuzz.sh            fuzz each target for 60 seconds
#   scripts/fuzz.sh SECONDS    fuzz each target for SECONDS
#   scripts/fuzz.sh --corpus   only run every seed once (quick check)
# Exits non-zero when a target finds a crash, a leak or a hang; the input is kept under
# fuzz/corpus-run/<name>/ (not tracked) for replay: build-fuzz/fuzz/fuzz_<name> FILE.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=60
mode=time
case "${1:-}" in
  --corpus) mode=corpus ;;
  "") ;;
  *[!0-9]*) echo "usage: scripts/fuzz.sh [SECONDS | --corpus]" >&2; exit 2 ;;
  *) seconds=$1 ;;
esac

JOBS="${JOBS:-$(nproc)}"
if [ "$JOBS" -gt 6 ]; then JOBS=6; fi
BUILD_DIR="${FUZZ_BUILD_DIR:-build-fuzz}"
flags="-fsanitize=fuzzer-no-link,address -fno-omit-frame-pointer"
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DSTUNTLINE_FUZZ=ON -DSTUNTLINE_TESTS=OFF -DSTUNTLINE_BENCH=OFF >/dev/null

targets=()
for src in fuzz/*_fuzz.cpp; do
  name=$(basename "$src" _fuzz.cpp)
  targets+=("$name")
done
cmake --build "$BUILD_DIR" -j "$JOBS" --target "${targets[@]/#/fuzz_}"

for name in "${targets[@]}"; do
  seeds="fuzz/corpus/$name"
  work="fuzz/corpus-run/$name"
  mkdir -p "$work" "$seeds"
  exe="$BUILD_DIR/fuzz/fuzz_$name"
  if [ "$mode" = corpus ]; then
    echo "== fuzz_$name: replaying $(ls "$seeds" | wc -l) seeds"
    ASAN_OPTIONS=detect_leaks=1 "$exe" -runs=0 "$seeds"
  else
    echo "== fuzz_$name: ${seconds}s from $seeds (progress in $work.log)"
    # The progress lines go to a log; on a finding its end is shown.
    if ! ASAN_OPTIONS=detect_leaks=1 "$exe" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -max_len=65536 -print_final_stats=1 -artifact_prefix="$work/" "$work" "$seeds" >"$work.log" 2>&1; then
      tail -n 60 "$work.log"
      echo "fuzz_$name found a problem; the input is under $work/" >&2
      exit 1
    fi
    grep -E "^stat::(number_of_executed_units|peak_rss_mb)|^Done" "$work.log" || true
  fi
done
echo "fuzz: nothing found"
