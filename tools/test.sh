#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and runs every test.
# Does its own set-up on a fresh Debian 12 machine.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
cd "$top"
bash tools/setup-deps.sh

build="$top/build/test"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELMO_SANITIZE=ON -DVELMO_BENCH=ON
cmake --build "$build" --parallel "$(nproc)"

export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
log="$build/ctest-summary.log"
ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)" --timeout 300 | tee "$log"

# The fuzz targets, briefly, each on its own seeds.
bash tools/fuzz.sh --quick

# The tests' count again, last, where a reader of the run looks for it.
total=$(sed -n 's/.*tests passed, \([0-9]*\) tests failed out of \([0-9]*\).*/\2/p' "$log" | tail -n 1)
failed=$(sed -n 's/.*tests passed, \([0-9]*\) tests failed out of \([0-9]*\).*/\1/p' "$log" | tail -n 1)
echo "tests: $((total - failed)) passed, $failed failed"
