#!/usr/bin/env bash
# The layer check against a small tree that breaks each of its rules once or twice (src/ here):
# it must fail and name exactly the lines in expected.txt, no more (the constants beside them
# are fine) and no fewer.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
if output=$("$here/../../scripts/check-layers.sh" "$here"); then
  echo "the layer check passed a tree full of violations"
  exit 1
fi
diff <(echo "$output" | cut -d: -f1,2 | LC_ALL=C sort) "$here/expected.txt" || {
  echo "the layer check named other lines than expected.txt (above: < found, > expected)"
  exit 1
}
