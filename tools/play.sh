#!/usr/bin/env bash
# Builds the program and the demo game, lays them out as an installed game under
# build/play/game and plays it (launch mode 3: compile the demo's sources, then play).
# Does its own set-up on a fresh Debian 12 machine. Extra arguments replace the mode.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
cd "$top"
bash tools/setup-deps.sh

build="$top/build/play"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMO_TESTS=OFF -DVELMO_BENCH=OFF
cmake --build "$build" --parallel "$(nproc)" --target velmo velmo-tool

game="$build/game"
bash tools/assemble-demo.sh "$build" "$game"
cd "$game"
if [ $# -gt 0 ]; then
  exec ./velmo "$@"
fi
exec ./velmo 3
