#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Zorvik need, if any is missing,
# and the browser tests' driver (tests/web) from the npm registry.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config clang-format clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev libcli11-dev
  libpng-dev zlib1g-dev libgif-dev libsqlite3-dev libsdl2-dev libx11-dev
  xvfb xdotool x11-apps lua5.4 luajit valgrind libpixman-1-dev
  default-jdk-headless
  emscripten chromium
)
# Node.js and npm run the browser tests and emscripten's tools; a machine with a node of its own
# (with npm) keeps it.
command -v npm >/dev/null 2>&1 || packages+=(nodejs npm)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
sudo_cmd=""
[ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
updated=false
# The web build compiles libpng and zlib from Debian's source packages (apt-get source), which
# needs a deb-src line.
if ! grep -rqsE '^(deb-src|Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/; then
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
# puppeteer-core at its locked version: it drives the system's Chromium and never downloads a
# browser.
web_tests="$(dirname "$0")/../tests/web"
if [ ! -f "$web_tests/node_modules/puppeteer-core/package.json" ] ||
  [ "$web_tests/package-lock.json" -nt "$web_tests/node_modules/.package-lock.json" ]; then
  echo "Installing puppeteer-core for the browser tests (tests/web)"
  (cd "$web_tests" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
fi
