#!/usr/bin/env bash
# Runs the bundled game, Breakout (written in Java): in a window when there is a display;
# otherwise headless, playing its scripted session, with the last frame saved as
# build/example.png.
set -euo pipefail
cd "$(dirname "$0")/.."
game=examples/breakout
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec build/zorvik run "build/$game"
fi
build/zorvik run --headless --input "$game/demo-input.txt" --frames 1470 \
  --screenshot build/example.png "build/$game"
echo "No display here: the game played its scripted session headless; its last frame is build/example.png"
