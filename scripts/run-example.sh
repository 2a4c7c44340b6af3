#!/usr/bin/env bash
# Runs the bundled example: in a window when there is a display; otherwise headless, playing its
# scripted session, with the last frame saved as build/example.png.
set -euo pipefail
cd "$(dirname "$0")/.."
example=examples/hello
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec build/zorvik run "build/$example"
fi
build/zorvik run --headless --input "$example/demo-input.txt" --frames 150 \
  --screenshot build/example.png "build/$example"
echo "No display here: the example ran headless; its last frame is build/example.png"
