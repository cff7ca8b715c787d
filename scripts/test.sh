#!/usr/bin/env bash
# Sets everything up, then runs every test: the CTest suite (all labels), every layer's tests
# again (the window tests included) under AddressSanitizer + UndefinedBehaviorSanitizer, and the
# fuzz targets (scene loader, build settings) for a bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
JOBS="${JOBS:-$(nproc)}"
if [ "$JOBS" -gt 8 ]; then JOBS=8; fi

echo "== tests (ctest, every label)"
ctest --test-dir build --output-on-failure -j "$JOBS"

echo "== sanitizer build (ASan + UBSan): every layer's unit tests and the scenario scripts"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSTUNTLINE_SANITIZE=ON -DSTUNTLINE_BENCH=OFF >/dev/null
san_targets=()
for t in test_engine test_store test_physics test_vehicle test_traffic test_ui test_ads test_net test_game test_app test_render; do
  if [ -n "$(ls tests/${t#test_}/*.cpp 2>/dev/null)" ]; then san_targets+=("$t"); fi
done
# The window screenshot tests need their checker (made only where xvfb-run was found).
extra_targets=()
target_list="$(cmake --build build-asan --target help)"
if grep -q '^shot_check' <<<"$target_list"; then extra_targets+=(shot_check); fi
cmake --build build-asan -j "$JOBS" --target "${san_targets[@]}" stuntline stuntline_probe "${extra_targets[@]}"
labels=$(IFS='|'; echo "${san_targets[*]//test_/}|scenario")
# Leaks of D-Bus and the GL driver (the window tests) are not ours: scripts/lsan.supp names them.
# The Mesa driver is preloaded so that it stays mapped to the end: SDL unloads it when the last
# window goes, and what it still holds would show as leaks of an unknown module that no rule can
# name. verify_asan_link_order=0 lets the preloaded libraries come before the ASan runtime.
gl_preload=""
for lib in /usr/lib/*-linux-gnu/libEGL_mesa.so.0 /usr/lib/*-linux-gnu/libGLX_mesa.so.0 \
  /usr/lib/*-linux-gnu/dri/swrast_dri.so; do
  if [ -e "$lib" ]; then gl_preload="${gl_preload:+$gl_preload:}$lib"; fi
done
LD_PRELOAD="$gl_preload" \
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:verify_asan_link_order=0 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0" \
  ctest --test-dir build-asan --output-on-failure -j "$JOBS" -L "^(${labels})\$"

if [ -x scripts/fuzz.sh ]; then
  echo "== fuzzing"
  scripts/fuzz.sh
fi
echo "== all tests passed"
