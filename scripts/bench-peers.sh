#!/usr/bin/env bash
# Times the workloads in bench/workloads on Zorvik (the Java versions converted by
# `zorvik build`), lua5.4 and `luajit -joff`, and prints one table.
#
#   scripts/bench-peers.sh [ZORVIK] [--rounds N] [--count] [--only NAME[,NAME...]]
#
# Wall mode (default): runs every workload on every peer, interleaved, for N rounds (5), checks
# that the three outputs agree, and prints the median wall time of each with the ratios and the
# geometric means. Count mode (--count): one run of each under callgrind, instructions executed,
# which do not depend on the machine's load. The peers' counts do not change with our code, so
# they are kept in build-bench/peer-counts.txt, keyed by the peer's version; delete it to redo.
set -euo pipefail
cd "$(dirname "$0")/.."

zorvik=build-bench/zorvik
rounds=5
mode=wall
only=""
while [[ $# -gt 0 ]]; do
  case "$1" in
    --rounds) rounds="$2"; shift 2 ;;
    --count) mode=count; shift ;;
    --only) only="$2"; shift 2 ;;
    -*) echo "unknown option $1" >&2; exit 2 ;;
    *) zorvik="$1"; shift ;;
  esac
done
command -v lua5.4 >/dev/null || { echo "lua5.4 is missing: scripts/install-deps.sh" >&2; exit 1; }
command -v luajit >/dev/null || { echo "luajit is missing: scripts/install-deps.sh" >&2; exit 1; }
[[ -x "$zorvik" ]] || { echo "$zorvik is missing: make bench builds it" >&2; exit 1; }

workloads=(fib sieve loops objects dispatch strings floatmath nbody spectralnorm longhash hashmap arraylist)
if [[ -n "$only" ]]; then IFS=, read -r -a workloads <<<"$only"; fi
src=bench/workloads
out=build-bench/workloads
mkdir -p "$out"

# Converts each Java workload; its main class is the file named after the folder, and a file
# build-options beside it holds more options for zorvik build (a larger --heap). A workload the
# converter refuses is left out of Zorvik's column (its runs fail and say why).
for w in "${workloads[@]}"; do
  class=$(basename "$src/java/$w"/*.java .java)
  options=()
  if [[ -f "$src/java/$w/build-options" ]]; then read -r -a options <"$src/java/$w/build-options"; fi
  rm -f "$out/$w/main.zvb"
  if ! "$zorvik" build "$src/java/$w" -o "$out/$w" --main "$class" "${options[@]}" >"$out/$w.build" 2>&1; then
    echo "$w: zorvik build refused it:" >&2
    head -n 3 "$out/$w.build" >&2
  fi
done

lua_file() { # $1 peer, $2 workload
  if [[ "$1" == luajit && -f "$src/luajit/$2.lua" ]]; then echo "$src/luajit/$2.lua"; else echo "$src/lua/$2.lua"; fi
}
# The command line of a peer for a workload.
command_of() { # $1 peer, $2 workload
  case "$1" in
    zorvik) echo "$zorvik --headless $out/$2/main.zvb" ;;
    lua) echo "lua5.4 $(lua_file lua "$2")" ;;
    luajit) echo "luajit -joff $(lua_file luajit "$2")" ;;
  esac
}

# Runs one; prints the seconds taken, leaves the output in $out/$2.$1.out. A run that fails
# (Zorvik's objects workload before the precise collector) is marked by an empty time.
run_timed() { # $1 peer, $2 workload
  local start end
  start=$(date +%s.%N)
  if $(command_of "$1" "$2") >"$out/$2.$1.out" 2>"$out/$2.$1.err"; then
    end=$(date +%s.%N)
    echo "$start $end" | awk '{printf "%.4f\n", $2 - $1}'
  else
    echo ""
  fi
}

median() { sort -g | awk '{v[NR] = $1} END {if (NR == 0) print ""; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

declare -A result
peers=(zorvik lua luajit)
if [[ "$mode" == wall ]]; then
  declare -A times
  for ((r = 1; r <= rounds; r++)); do
    for w in "${workloads[@]}"; do
      for p in "${peers[@]}"; do
        t=$(run_timed "$p" "$w")
        [[ -n "$t" ]] && times[$w.$p]+="$t "
      done
    done
  done
  for w in "${workloads[@]}"; do
    for p in "${peers[@]}"; do
      result[$w.$p]=$(tr ' ' '\n' <<<"${times[$w.$p]:-}" | grep . | median || true)
    done
  done
  unit=s
else
  cache=build-bench/peer-counts.txt
  touch "$cache"
  count_of() { # $1 peer, $2 workload
    valgrind --tool=callgrind --callgrind-out-file=/dev/null $(command_of "$1" "$2") \
      >"$out/$2.$1.out" 2>"$out/$2.$1.err" || { echo ""; return; }
    grep -o 'Collected : [0-9]*' "$out/$2.$1.err" | awk '{print $3}'
  }
  for w in "${workloads[@]}"; do
    for p in "${peers[@]}"; do
      if [[ "$p" == zorvik ]]; then
        result[$w.$p]=$(count_of "$p" "$w")
        continue
      fi
      version=$(if [[ $p == lua ]]; then lua5.4 -v; else luajit -v; fi 2>&1 | head -1 | tr ' ' _)
      key="$w $p $version"
      cached=$(grep -F "$key " "$cache" | awk '{print $4}' | head -1 || true)
      if [[ -z "$cached" ]]; then
        cached=$(count_of "$p" "$w")
        echo "$key $cached" >>"$cache"
      else
        $(command_of "$p" "$w") >"$out/$w.$p.out" 2>/dev/null
      fi
      result[$w.$p]=$cached
    done
  done
  unit=G
fi

# The outputs must agree before any number is shown.
status=0
for w in "${workloads[@]}"; do
  for p in zorvik luajit; do
    if [[ -n "${result[$w.$p]}" ]] && ! cmp -s "$out/$w.$p.out" "$out/$w.lua.out"; then
      echo "$w: the output of $p differs from lua5.4's:" >&2
      diff "$out/$w.lua.out" "$out/$w.$p.out" >&2 || true
      status=1
    fi
  done
done

show() { # a value in the table's unit, or the reason there is none
  if [[ -z "$1" ]]; then echo "failed"; elif [[ "$unit" == G ]]; then awk -v v="$1" 'BEGIN {printf "%.2f G", v / 1e9}'; else awk -v v="$1" 'BEGIN {printf "%.3f s", v}'; fi
}
ratio() { if [[ -z "$1" || -z "$2" ]]; then echo "—"; else awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; fi; }

if [[ "$mode" == wall ]]; then what="median wall time of $rounds interleaved rounds"; else what="instructions executed (callgrind)"; fi
echo "$what"
echo
echo "| workload | Zorvik | Lua 5.4 | LuaJIT -joff | Zorvik / Lua | Zorvik / LuaJIT |"
echo "|---|---|---|---|---|---|"
log_lua=0 log_jit=0 n=0
for w in "${workloads[@]}"; do
  z=${result[$w.zorvik]} l=${result[$w.lua]} j=${result[$w.luajit]}
  zl=$(ratio "$z" "$l") zj=$(ratio "$z" "$j")
  if [[ -z "$z" ]]; then
    zshow="failed: $( (grep -m1 -o 'ERROR: .*' "$out/$w.zorvik.err" || tail -n1 "$out/$w.zorvik.err") | head -c 60)"
  else
    zshow=$(show "$z")
  fi
  echo "| $w | $zshow | $(show "$l") | $(show "$j") | $zl | $zj |"
  if [[ "$zl" != "—" && "$zj" != "—" ]]; then
    log_lua=$(awk -v s="$log_lua" -v r="$zl" 'BEGIN {print s + log(r)}')
    log_jit=$(awk -v s="$log_jit" -v r="$zj" 'BEGIN {print s + log(r)}')
    n=$((n + 1))
  fi
done
if ((n > 0)); then
  gl=$(awk -v s="$log_lua" -v n="$n" 'BEGIN {printf "%.2f", exp(s / n)}')
  gj=$(awk -v s="$log_jit" -v n="$n" 'BEGIN {printf "%.2f", exp(s / n)}')
  echo "| geometric mean ($n) | | | | $gl | $gj |"
fi
exit $status
