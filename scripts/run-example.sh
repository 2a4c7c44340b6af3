#!/usr/bin/env bash
# Runs the bundled game, Breakout (written in Java): in a window when there is a display;
# otherwise headless, playing its scripted session, with the last frame saved as
# build/example.png. The scripted session keeps its scores in a settings file of its own,
# started afresh each time, so it neither touches the player's best score nor depends on it.
set -euo pipefail
cd "$(dirname "$0")/.."
game=examples/breakout
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec build/zorvik run "build/$game"
fi
rm -f build/example-settings.db build/example-settings.db-wal build/example-settings.db-shm
build/zorvik run --headless --input "$game/demo-input.txt" --frames 1470 \
  --settings build/example-settings.db --screenshot build/example.png "build/$game"
echo "No display here: the game played its scripted session headless; its last frame is build/example.png"
