#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz with clang and runs each one.
# --quick: a few seconds each (the test command uses this); otherwise a minute each.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
cd "$top"
seconds=60
[ "${1:-}" = "--quick" ] && seconds=5
shopt -s nullglob
targets=(tests/fuzz/*.cpp)
if [ ${#targets[@]} -eq 0 ]; then
  echo "fuzz: no targets"
  exit 0
fi
build="$top/build/fuzz"
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELMO_SANITIZE=ON \
  -DVELMO_FUZZ=ON -DVELMO_TESTS=OFF -DVELMO_BENCH=OFF
cmake --build "$build" --parallel "$(nproc)"
for src in "${targets[@]}"; do
  name="fuzz_$(basename "$src" .cpp)"
  corpus="$build/corpus/$name"
  # Crashes, leaks and slow units land here, never in the tree.
  artifacts="$build/artifacts/$name"
  mkdir -p "$corpus" "$artifacts"
  seeds="tests/fuzz/seeds/$(basename "$src" .cpp)"
  echo "fuzz: $name for ${seconds}s"
  if [ -d "$seeds" ]; then
    "$build/$name" -max_total_time="$seconds" -print_final_stats=0 -artifact_prefix="$artifacts/" "$corpus" "$seeds"
  else
    "$build/$name" -max_total_time="$seconds" -print_final_stats=0 -artifact_prefix="$artifacts/" "$corpus"
  fi
done
