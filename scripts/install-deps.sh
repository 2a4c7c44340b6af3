#!/usr/bin/env bash
# Installs the Debian packages that Zorvik needs, if any is missing: `install-deps.sh run` what
# building and running the runtime, its window and the bundled Java game take (`make run`);
# `install-deps.sh test` (the default) those and the test tools besides: GoogleTest, the
# sanitizers' runtime, clang-format, Xvfb and xdotool for the window tests, Lua and valgrind for
# the benchmarks, emscripten, Chromium and Node.js for the web player and its browser tests, with
# the browser tests' driver (tests/web) from the npm registry (`make test`).
set -euo pipefail
case "${1:-test}" in
  run) for_tests=false ;;
  test) for_tests=true ;;
  *)
    echo "usage: $0 [run|test]" >&2
    exit 2
    ;;
esac
packages=(
  build-essential cmake ninja-build pkg-config libcli11-dev
  libpng-dev zlib1g-dev libgif-dev libsqlite3-dev libsdl2-dev libx11-dev
  default-jdk-headless
)
if $for_tests; then
  packages+=(
    clang-format clang libclang-rt-14-dev libgtest-dev libgmock-dev libbenchmark-dev
    xvfb xdotool x11-apps lua5.4 luajit valgrind libpixman-1-dev
    emscripten chromium
  )
  # Node.js and npm run the browser tests and emscripten's tools; a machine with a node of its
  # own (with npm) keeps it.
  command -v npm >/dev/null 2>&1 || packages+=(nodejs npm)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
sudo_cmd=""
[ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
updated=false
# The web build compiles libpng and zlib from Debian's source packages (apt-get source), which
# needs a deb-src line.
if $for_tests && ! grep -rqsE '^(deb-src|Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
  echo "Enabling Debian's source packages ($codename)"
  printf '%s\n' "Types: deb-src" "URIs: http://deb.debian.org/debian" \
    "Suites: $codename $codename-updates" "Components: main" \
    "Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg" |
    $sudo_cmd tee /etc/apt/sources.list.d/zorvik-deb-src.sources >/dev/null
  $sudo_cmd apt-get update -qq
  updated=true
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  $updated || $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq "${missing[@]}"
fi
$for_tests || exit 0
# puppeteer-core at its locked version: it drives the system's Chromium and never downloads a
# browser.
web_tests="$(dirname "$0")/../tests/web"
if [ ! -f "$web_tests/node_modules/puppeteer-core/package.json" ] ||
  [ "$web_tests/package-lock.json" -nt "$web_tests/node_modules/.package-lock.json" ]; then
  echo "Installing puppeteer-core for the browser tests (tests/web)"
  (cd "$web_tests" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
fi
