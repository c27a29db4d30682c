#!/usr/bin/env bash
# Lays out an installed-game folder: the program with the demo's data beside it.
# Usage: tools/assemble-demo.sh BUILD_DIR GAME_DIR
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="$1"
game="$2"
mkdir -p "$game"
cp -f "$build/velmo" "$game/velmo"
# Data: copy the demo's files over, keeping what the player wrote (settings, saves).
for item in "$top"/demo/*; do
  cp -rf "$item" "$game/"
done
cp -f "$top/data/fonts/velmo-fonts.conf" "$game/velmo-fonts.conf"
rm -f "$game/README.md"
for folder in cg voice bgm movie; do mkdir -p "$game/$folder"; done
