#!/usr/bin/env bash
# tihedus-check on files shaped to cost it most: bench/hostile.sh [COUNT ...]
#   (default: 100000 1000000)
#
# Builds in Release, then for each shape bench/generate writes for the check
# (colliding: names chosen to fall together under FNV-1a; in-a-country,
# after-a-shift, before-pairing: COUNT values that no country holds, whose
# findings must wait to be told; SHAPES="..." for some of them) and each
# count, runs tihedus-check and tihedus-check --fix on it, both to /dev/null,
# RUNS times (default 5), each run paired with the same run on the realistic
# file of as many countries, the two taking turns at going first. Prints the
# median times, the median of the paired ratios (/real), the time per MB of
# input, and the peak resident memory of each; then, from each count to the
# next, how much the input, the times and the peaks grew. Time and memory are
# linear in the file when time grows as the input does, from shape to shape
# as for the realistic file, and the peak does not grow with what the file
# holds.
#
# BASE=PATH/TO/tihedus-check bench/hostile.sh ... times another build too
# (say, the commit before a change built with the release preset): its
# median times and peaks. It must tell the same.
set -euo pipefail
cd "$(dirname "$0")/.."
counts=("$@")
[ ${#counts[@]} -gt 0 ] || counts=(100000 1000000)
runs=${RUNS:-5}
read -r -a shapes <<<"${SHAPES:-colliding in-a-country after-a-shift before-pairing}"
base=${BASE:+$(realpath "$BASE")}
cmake --preset release >/dev/null
cmake --build --preset release >/dev/null
check=$PWD/build/release/tihedus-check
generate=$PWD/build/release/bench/generate
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source bench/timing.sh

# Runs the check, or with --fix, on a file: its wall time and peak to files $1 and $2.
run() {
  local walls=$1 peaks=$2 program=$3 fix=$4 file=$5
  timed "$walls" "$peaks" sh -c "'$program' $fix '$file' > /dev/null 2>&1; [ \$? -le 1 ]"
}

header=(shape n input_MB check_s /real check_MB fix_s /real fix_MB check_s/MB)
format='%-14s %8s %9s %8s %6s %8s %8s %6s %8s %10s'
[ -z "$base" ] || { header+=(base_check base_fix base_MB); format+=' %10s %9s %8s'; }
printf "$format\n" "${header[@]}"
rows='%-14s %8d %9.1f %8.3f %6.2f %8.1f %8.3f %6.2f %8.1f %10.4f'
[ -z "$base" ] || rows+=' %10.3f %9.3f %8.1f'
for n in "${counts[@]}"; do
  "$generate" realistic "$n" 1 >"$work/real.xml"
  for shape in "${shapes[@]}"; do
    file=$work/$shape.xml
    "$generate" "$shape" "$n" 1 >"$file"
    if [ -n "$base" ]; then
      cmp -s <("$check" "$file" 2>&1) <("$base" "$file" 2>&1) || echo "BASE tells $shape otherwise" >&2
    fi
    rm -f "$work"/[crbx]-*
    for ((i = 0; i < runs; i++)); do
      for fix in "" --fix; do
        tag=c
        [ -z "$fix" ] || tag=x
        order=(shape real)
        ((i % 2 == 0)) || order=(real shape)
        for step in "${order[@]}"; do
          if [ "$step" = shape ]; then
            run "$work/$tag-shape" "$work/$tag-shape-peak" "$check" "$fix" "$file"
          else
            run "$work/$tag-real" "$work/$tag-real-peak" "$check" "$fix" "$work/real.xml"
          fi
        done
        ratio "$work/$tag-shape" "$work/$tag-real" "$work/$tag-ratio"
        [ -z "$base" ] || run "$work/b-$tag" "$work/b-peak" "$base" "$fix" "$file"
      done
    done
    size=$(stat -c %s "$file")
    mb() { awk -v p="$(largest "$1")" 'BEGIN { printf "%.1f", p / 1024 }'; }
    row=("$shape" "$n" "$(awk -v s="$size" 'BEGIN { printf "%.1f", s / 1e6 }')"
         "$(median "$work/c-shape")" "$(median "$work/c-ratio")" "$(mb "$work/c-shape-peak")"
         "$(median "$work/x-shape")" "$(median "$work/x-ratio")" "$(mb "$work/x-shape-peak")"
         "$(awk -v t="$(median "$work/c-shape")" -v s="$size" 'BEGIN { printf "%.4f", t / (s / 1e6) }')")
    [ -z "$base" ] || row+=("$(median "$work/b-c")" "$(median "$work/b-x")" "$(mb "$work/b-peak")")
    printf "$rows\n" "${row[@]}"
    echo "$size $(median "$work/c-shape") $(median "$work/x-shape") $(largest "$work/c-shape-peak")" \
      >"$work/grown-$shape-$n"
  done
done
echo "(RUNS=$runs pairs, both to /dev/null; times and /real (against the realistic file of as many countries, pair"
echo " by pair) are medians, peaks the largest; MB of memory are MiB)"
if [ ${#counts[@]} -gt 1 ]; then
  echo
  printf '%-14s %8s %8s %8s %8s %8s %8s\n' shape n_from n_to input_x check_x fix_x peak_x
  for shape in "${shapes[@]}"; do
    for ((c = 1; c < ${#counts[@]}; c++)); do
      read -r s0 c0 x0 p0 <"$work/grown-$shape-${counts[c - 1]}"
      read -r s1 c1 x1 p1 <"$work/grown-$shape-${counts[c]}"
      awk -v k="$shape" -v a="${counts[c - 1]}" -v b="${counts[c]}" -v s0="$s0" -v s1="$s1" -v c0="$c0" \
        -v c1="$c1" -v x0="$x0" -v x1="$x1" -v p0="$p0" -v p1="$p1" \
        'BEGIN { printf "%-14s %8d %8d %8.2f %8.2f %8.2f %8.2f\n", k, a, b, s1 / s0, c1 / c0, x1 / x0, p1 / p0 }'
    done
  done
  echo "(growth from one count to the next: of the input, the check's and --fix's median times, the check's peak)"
fi
