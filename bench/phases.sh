#!/usr/bin/env bash
# The phases of a run: bench/phases.sh [COUNT ...] (default: 1000000)
#
# Builds the programs instrumented (TIHEDUS_PHASES, in build/phases), then
# for each kind of generated file (KINDS="..." for some) and each count runs
# the report RUNS times (default 9) to a file and to /dev/null, alternating,
# and prints the median milliseconds of each phase: reading (opening the
# file, reserving the list, reading it), keys (the average, the differences
# and the ordering's keys), sort (by key), ties (the replay of each run of
# equal differences), move (the records into their order), output (the
# report's lines), and their sum. What the process takes before and after
# (loading, exit) is in no phase. Pin it as the benchmark: taskset -c 13.
set -euo pipefail
cd "$(dirname "$0")/.."
counts=("$@")
[ ${#counts[@]} -gt 0 ] || counts=(1000000)
runs=${RUNS:-9}
read -r -a kinds <<<"${KINDS:-realistic ties long-names}"
phases=(reading keys sort ties move output)

build=$PWD/build/phases
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DTIHEDUS_PHASES=ON >/dev/null
cmake --build "$build" >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/a/b"

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

printf '%-10s %8s %5s' kind n to
printf ' %8s' "${phases[@]}" sum
printf '\n'
for kind in "${kinds[@]}"; do
  for n in "${counts[@]}"; do
    "$build/bench/generate" "$kind" "$n" 1 >"$work/ValdoraRiigid.xml"
    rm -f "$work"/times-*
    for ((i = 0; i < runs; i++)); do
      order=(file null)
      ((i % 2 == 0)) || order=(null file)
      for to in "${order[@]}"; do
        out=$work/out
        [ $to = null ] && out=/dev/null
        (cd "$work/a/b" && "$build/tihedus" >"$out" 2>>"$work/times-$to")
      done
    done
    for to in file null; do
      printf '%-10s %8d %5s' "$kind" "$n" "$to"
      sum=0
      for phase in "${phases[@]}"; do
        m=$(awk -v p="$phase" -F'\t' '$1 == p { print $2 }' "$work/times-$to" | median)
        sum=$(awk -v s="$sum" -v m="$m" 'BEGIN { print s + m }')
        printf ' %8.1f' "$m"
      done
      printf ' %8.1f\n' "$sum"
    done
  done
done
echo "(milliseconds, medians of RUNS=$runs runs; sum: of the medians)"
