#!/usr/bin/env bash
# Runs every benchmark built in build-bench/.
set -euo pipefail
cd "$(dirname "$0")/.."
for b in build-bench/bench/*_bench; do
  echo "== $b"
  "$b"
done
