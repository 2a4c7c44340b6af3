#!/usr/bin/env bash
# `make web`: builds the web player (the machine compiled to WebAssembly by Debian's emscripten)
# into build-web/, copies its runtime beside the native zorvik (build/web-runtime, where
# `zorvik export-web` finds it) and exports the bundled Breakout into build/web/.
# Usage: scripts/build-web.sh [--if-available]: with the flag, a machine without emscripten
# skips the web build with a note instead of failing.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
if ! command -v emcmake >/dev/null 2>&1; then
  if [ "${1:-}" = "--if-available" ]; then
    echo "web: emscripten is not installed; the web player is not built (make deps installs it)"
    exit 0
  fi
  echo "web: emscripten is not installed (scripts/install-deps.sh installs it)" >&2
  exit 1
fi
# Debian's emscripten runs its tools on node, and finds their modules (acorn) where Debian's
# node packages live, which another node build does not search.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
# Debian ships emscripten's system libraries prebuilt in a frozen cache; should a build need one
# that is not there, it is made here, inside the build folder, not in the home folder.
if [ ! -w /usr/share/emscripten/cache ]; then
  export EM_CACHE=$root/build-web/emcache
fi

# libpng and zlib from Debian's source packages (apt-get source, a deb-src line enabled by
# scripts/install-deps.sh), unpacked once.
sources=$root/build-web/third_party
if [ ! -f "$sources/.unpacked" ]; then
  rm -rf "$sources"
  mkdir -p "$sources"
  (cd "$sources" && apt-get source -qq zlib libpng1.6 >/dev/null)
  touch "$sources/.unpacked"
fi

emcmake cmake -S . -B build-web -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel \
  -DZORVIK_WEB_SOURCES="$sources" >/dev/null
cmake --build build-web -j "${JOBS:-$(nproc)}"

# The runtime that export-web copies: loader, wasm, page and its script.
runtime=$root/build/web-runtime
mkdir -p "$runtime"
cp build-web/zorvik.js build-web/zorvik.wasm "$runtime/"
cp web/index.html web/player.js "$runtime/"
size=$(($(stat -c %s "$runtime/zorvik.js") + $(stat -c %s "$runtime/zorvik.wasm")))
echo "web: the wasm and its loader take $size bytes"

# The bundled game on the web (it needs the JDK that built it).
if [ -f build/examples/breakout/main.zvb ]; then
  rm -rf build/web
  build/zorvik export-web build/examples/breakout -o build/web
  echo "web: Breakout is in build/web: python3 -m http.server -d build/web, then open" \
    "http://localhost:8000"
fi
