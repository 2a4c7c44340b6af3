#!/usr/bin/env bash
# Runs each fuzz target of build-fuzz for FUZZ_SECONDS seconds (default 300), one after the other:
#   scripts/run-fuzz.sh [TARGET...]      (default: every target built)
# Each starts from its kept corpus (fuzz/corpus/NAME) and past findings (fuzz/regressions/NAME);
# what it learns goes to build-fuzz/corpus/NAME, out of the tree. Every crash, hang or
# out-of-memory input is copied into fuzz/regressions/NAME, where the corpus replay of `make test`
# runs it from then on. The exit status is 1 when anything was found.
set -uo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-300}
bin=build-fuzz/fuzz
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in "$bin"/fuzz_*; do targets+=("${f#"$bin"/fuzz_}"); done
fi
found=0
for t in "${targets[@]}"; do
  work=build-fuzz/corpus/$t findings=build-fuzz/findings/$t
  mkdir -p "$work" "$findings" "fuzz/corpus/$t" "fuzz/regressions/$t"
  echo "== $t: $seconds s"
  "$bin/fuzz_$t" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 -max_len=65536 \
    -print_final_stats=1 -report_slow_units=100000 -artifact_prefix="$findings/" \
    "$work" "fuzz/corpus/$t" "fuzz/regressions/$t" 2>"build-fuzz/$t.log"
  grep -E '^#[0-9]+ +DONE|stat::number_of_executed_units|stat::peak_rss_mb' "build-fuzz/$t.log" | tail -3
  for f in "$findings"/*; do
    [ -e "$f" ] || continue
    cp "$f" "fuzz/regressions/$t/$(basename "$f")"
    echo "   finding: fuzz/regressions/$t/$(basename "$f") (see build-fuzz/$t.log)"
    rm "$f"
    found=1
  done
done
exit $found
