#!/usr/bin/env bash
# Runs the benchmarks built by `make bench` and prints their summary.
set -euo pipefail
cd "$(dirname "$0")/.."
build-bench/zorvik_bench "$@"
