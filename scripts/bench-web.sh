#!/usr/bin/env bash
# The web player's speed, for `make bench`: the fib and sieve workloads (bench/workloads, built by
# scripts/bench-peers.sh into build-bench/workloads) on the wasm build under node next to the
# native build, median wall times of interleaved rounds and their ratio; then Breakout's frame
# time in the page (headless Chromium, the machine's clock only). Skips with a note where the web
# player was not built (`make web`, emscripten).
#
#   scripts/bench-web.sh [--rounds N]
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=5
[[ "${1:-}" == --rounds ]] && rounds=$2
zorvik=${ZORVIK:-build-bench/zorvik}
wasm=build-web/zorvik_web_bench.js
out=build-bench/workloads
if [[ ! -f "$wasm" ]]; then
  echo "web: $wasm is missing (make web builds it where emscripten is installed); no web numbers"
  exit 0
fi
[[ -x "$zorvik" ]] || { echo "$zorvik is missing: make bench builds it" >&2; exit 1; }
# Node 20's fetch would make emscripten 3.1.6's loader fetch the wasm by path; it reads files.
node_cmd=(node --no-experimental-fetch "$wasm")

workloads=(fib sieve)
for w in "${workloads[@]}"; do
  if [[ ! -f "$out/$w/main.zvb" ]]; then
    class=$(basename bench/workloads/java/"$w"/*.java .java)
    "$zorvik" build bench/workloads/java/"$w" -o "$out/$w" --main "$class" >/dev/null
  fi
done

timed() { # command...: seconds taken, the output in $out/last.out
  local start end
  start=$(date +%s.%N)
  "$@" >"$out/last.out" 2>&1 || { echo ""; return; }
  end=$(date +%s.%N)
  echo "$start $end" | awk '{printf "%.4f\n", $2 - $1}'
}
median() { sort -g | awk '{v[NR] = $1} END {if (NR == 0) print ""; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

echo
echo "The web player (wasm under node $(node --version)) against the native build, median wall"
echo "time of $rounds interleaved rounds"
echo
echo "| workload | native | wasm (node) | wasm / native |"
echo "|---|---|---|---|"
for w in "${workloads[@]}"; do
  native_times="" wasm_times=""
  "$zorvik" --headless "$out/$w/main.zvb" >"$out/$w.native.out" 2>&1
  "${node_cmd[@]}" "$out/$w/main.zvb" >"$out/$w.wasm.out" 2>&1 || true
  if ! cmp -s "$out/$w.native.out" "$out/$w.wasm.out"; then
    echo "$w: the wasm build's output differs from the native one's:" >&2
    diff "$out/$w.native.out" "$out/$w.wasm.out" >&2 || true
    exit 1
  fi
  for ((r = 1; r <= rounds; r++)); do
    native_times+="$(timed "$zorvik" --headless "$out/$w/main.zvb") "
    wasm_times+="$(timed "${node_cmd[@]}" "$out/$w/main.zvb") "
  done
  n=$(tr ' ' '\n' <<<"$native_times" | grep . | median)
  m=$(tr ' ' '\n' <<<"$wasm_times" | grep . | median)
  awk -v w="$w" -v n="$n" -v m="$m" 'BEGIN {printf "| %s | %.3f s | %.3f s | %.2f |\n", w, n, m, m / n}'
done
echo "(the wasm times include node's start and the wasm's compilation, about 0.1 s)"

if [[ -f build/web/index.html && -f tests/web/node_modules/puppeteer-core/package.json ]] &&
  command -v chromium >/dev/null; then
  echo
  node tests/web/bench_page.mjs build/web examples/breakout/demo-input.txt
fi
