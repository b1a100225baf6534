#!/usr/bin/env bash
# The benchmark: bench/run.sh [COUNT ...]   (default: 10000 100000 1000000)
#
# Builds in Release, then for each kind of generated file and each count runs
# the program with its report going to a file, and prints the median wall time
# of RUNS runs (default 3), the peak resident memory, and the ratio to the
# floor: reading the input once (cat FILE > /dev/null) plus writing the same
# report with one write per line, measured the same way.
set -euo pipefail
cd "$(dirname "$0")/.."
counts=("$@")
[ ${#counts[@]} -gt 0 ] || counts=(10000 100000 1000000)
runs=${RUNS:-3}

cmake --preset release >/dev/null
cmake --build --preset release >/dev/null
bin=$PWD/build/release
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/a/b"

# Prints "WALL_SECONDS PEAK_KB" for the median run of a command (the peak
# is the largest of all runs).
measure() {
  local i start end peak=0
  : >"$work/walls"
  for ((i = 0; i < runs; i++)); do
    start=$EPOCHREALTIME
    /usr/bin/time -f '%M' -o "$work/time" "$@"
    end=$EPOCHREALTIME
    awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f\n", b - a }' >>"$work/walls"
    peak=$(awk -v p="$peak" '{ print ($1 > p ? $1 : p) }' "$work/time")
  done
  echo "$(sort -n "$work/walls" | sed -n "$(((runs + 1) / 2))p") $peak"
}

printf '%-10s %9s %9s %8s %8s %9s %8s %7s\n' kind n input_MB wall_s peak_MB peak/in floor_s ratio
for kind in realistic ties; do
  for n in "${counts[@]}"; do
    input=$work/ValdoraRiigid.xml
    "$bin/bench/generate" "$kind" "$n" 1 >"$input"
    read -r wall peak < <(cd "$work/a/b" && measure sh -c "exec '$bin/tihedus' > '$work/report'")
    read -r read_s _ < <(measure sh -c "exec cat '$input' > /dev/null")
    read -r write_s _ < <(measure sh -c "exec '$bin/bench/write_lines' < '$work/report' > '$work/copy'")
    cmp -s "$work/report" "$work/copy" || { echo "floor copy differs" >&2; exit 1; }
    size=$(stat -c %s "$input")
    awk -v k="$kind" -v n="$n" -v s="$size" -v w="$wall" -v p="$peak" -v r="$read_s" -v c="$write_s" \
      'BEGIN { printf "%-10s %9d %9.1f %8.3f %8.1f %9.2f %8.3f %7.2f\n",
                      k, n, s / 1e6, w, p / 1024, p * 1024 / s, r + c, w / (r + c) }'
  done
done
