#!/usr/bin/env bash
# The benchmark: bench/run.sh [COUNT ...]
#   (default: 10000 100000 1000000 10000000; 10^7 countries is a 0.9 GB file,
#   written to a temporary folder and deleted at the end)
#
# Builds in Release, then for each kind of generated file (realistic, ties,
# long-names; KINDS="..." for some of them) and each count runs the program
# RUNS times (default 5) with its report going to a file and to /dev/null,
# each run paired with a run of the floor: reading the input once
# (cat FILE > /dev/null) and then writing the same report with one write(2)
# per line (bench/write_lines), to the same place. Prints, per destination,
# the median wall time of each, the median of the paired ratios, and the
# peak resident memory of the program against the input's size and against
# what the list itself needs (bound_MB: 48 bytes a record, the heap its
# names take, and 24 bytes a country to work in). With the report to
# /dev/null, each run is also paired with a run of tihedus-check on the same
# file (check_s; /prog is check / program, pair by pair), which should take
# no longer than the report, and with a run of tihedus-check --fix on it
# (fix_s; /check is fix / check, pair by pair), which should take no longer
# than the check; CHECK=0 leaves both out. Last, for each pair of counts
# given one after the other, how much the program's time grew and how much
# the floor's did.
#
# BASE=PROGRAM bench/run.sh ... pairs every run with another build of the
# program as well (say, the commit before a change, built with the release
# preset in a worktree of its own): its median time, and the median ratio.
# It must write the same report.
#
# Then the picture: tihedus --svg against the report, both to /dev/null, on
# files of the same kinds and counts: the median times and their ratio, and
# the peak memory of each (SVG=0 leaves it out).
#
# Last, tables: tihedus-check --fix of a CSV table made from each file,
# against --fix of the file itself (they must write the same), both to
# /dev/null: the median times, their ratio and the peak memory of each;
# with BASE, also against the tihedus-check beside it on the same table
# (TABLES=0 leaves them out).
#
# WINDOWS=1 bench/run.sh ... measures the cross-built Windows programs under
# Wine instead (the windows-release preset; indicative figures only).
set -euo pipefail
cd "$(dirname "$0")/.."
counts=("$@")
[ ${#counts[@]} -gt 0 ] || counts=(10000 100000 1000000 10000000)
runs=${RUNS:-5}
read -r -a kinds <<<"${KINDS:-realistic ties long-names}"
check=${CHECK:-1}
svg=${SVG:-1}
tables=${TABLES:-1}
base=${BASE:+$(realpath "$BASE")}

if [ -n "${WINDOWS:-}" ]; then
  cmake --preset windows-release >/dev/null
  cmake --build --preset windows-release >/dev/null
  bin=$PWD/build/windows-release
  run=(wine)
  exe=.exe
else
  cmake --preset release >/dev/null
  cmake --build --preset release >/dev/null
  bin=$PWD/build/release
  run=()
  exe=
fi
generate=$PWD/build/release/bench/generate
[ -x "$generate" ] || { cmake --preset release >/dev/null && cmake --build --preset release >/dev/null; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/a/b"

source bench/timing.sh

header=(kind n input_MB peak_MB bound_MB peak/in to prog_s floor_s /floor check_s /prog fix_s /check)
format='%-10s %8s %9s %8s %8s %7s %5s %8s %8s %7s %8s %7s %8s %7s'
[ -z "$base" ] || { header+=(base_s /base); format+=' %8s %7s'; }
printf "$format\n" "${header[@]}"
for kind in "${kinds[@]}"; do
  for n in "${counts[@]}"; do
    input=$work/ValdoraRiigid.xml
    "$generate" "$kind" "$n" 1 "$work/heap" >"$input"
    (cd "$work/a/b" && "${run[@]}" "$bin/tihedus$exe" >"$work/report")
    if [ -n "$base" ]; then
      (cd "$work/a/b" && "${run[@]}" "$base" >"$work/base-report")
      cmp -s "$work/report" "$work/base-report" || { echo "BASE writes another report" >&2; exit 1; }
    fi
    rm -f "$work"/[pfbcx]-* "$work"/ratio-*
    # The runs of a pair take turns at going first: a run inherits the
    # memory the one before it left (pages freed, a virtual machine's host
    # taking them back), and neither side should always be the one after.
    for ((i = 0; i < runs; i++)); do
      for to in file null; do
        out=$work/out
        [ $to = null ] && out=/dev/null
        if [ -z "$base" ]; then
          order=(program floor)
          ((i % 2 == 0)) || order=(floor program)
        else
          order=(floor program other)
          ((i % 2 == 0)) || order=(other program floor)
        fi
        for step in "${order[@]}"; do
          case $step in
            program)
              (cd "$work/a/b" && timed "$work/p-$to" "$work/p-peak" \
                sh -c "exec ${run[*]} '$bin/tihedus$exe' > '$out'") ;;
            floor)
              timed "$work/f-$to" "$work/f-peak" \
                sh -c "cat '$input' > /dev/null; exec ${run[*]} '$bin/bench/write_lines$exe' < '$work/report' > '$out'" ;;
            other)
              (cd "$work/a/b" && timed "$work/b-$to" "$work/b-peak" sh -c "exec ${run[*]} '$base' > '$out'") ;;
          esac
        done
        ratio "$work/p-$to" "$work/f-$to" "$work/ratio-floor-$to"
        [ -z "$base" ] || ratio "$work/p-$to" "$work/b-$to" "$work/ratio-base-$to"
        if [ $to = null ] && [ "$check" != 0 ]; then
          (cd "$work/a/b" && timed "$work/c-null" "$work/c-peak" \
            sh -c "exec ${run[*]} '$bin/tihedus-check$exe' ../../ValdoraRiigid.xml > /dev/null 2>&1; [ \$? -le 1 ]")
          ratio "$work/c-null" "$work/p-null" "$work/ratio-check-null"
          (cd "$work/a/b" && timed "$work/x-null" "$work/x-peak" \
            sh -c "exec ${run[*]} '$bin/tihedus-check$exe' --fix ../../ValdoraRiigid.xml > /dev/null 2>&1")
          ratio "$work/x-null" "$work/c-null" "$work/ratio-fix-null"
        fi
      done
    done
    cmp -s "$work/report" "$work/out" || { echo "the report changed between runs" >&2; exit 1; }
    size=$(stat -c %s "$input")
    peak=$(largest "$work/p-peak")
    for to in file null; do
      row=("$kind" "$n" "$(awk -v s="$size" 'BEGIN { print s / 1e6 }')"
           "$(awk -v p="$peak" 'BEGIN { print p / 1024 }')"
           "$(awk -v n="$n" -v h="$(cat "$work/heap")" 'BEGIN { print (72 * n + h) / 1048576 }')"
           "$(awk -v p="$peak" -v s="$size" 'BEGIN { print p * 1024 / s }')"
           "$to" "$(median "$work/p-$to")" "$(median "$work/f-$to")" "$(median "$work/ratio-floor-$to")")
      median "$work/p-$to" >"$work/grown-$kind-$n-$to-prog"
      median "$work/f-$to" >"$work/grown-$kind-$n-$to-floor"
      median "$work/ratio-floor-$to" >"$work/grown-$kind-$n-$to-paired"
      format='%-10s %8d %9.1f %8.1f %8.1f %7.2f %5s %8.3f %8.3f %7.2f'
      if [ $to = null ] && [ "$check" != 0 ]; then
        row+=("$(median "$work/c-null")" "$(median "$work/ratio-check-null")")
        row+=("$(median "$work/x-null")" "$(median "$work/ratio-fix-null")")
        format+=' %8.3f %7.2f %8.3f %7.2f'
      else
        row+=(- - - -)
        format+=' %8s %7s %8s %7s'
      fi
      if [ -n "$base" ]; then
        row+=("$(median "$work/b-$to")" "$(median "$work/ratio-base-$to")")
        format+=' %8.3f %7.2f'
      fi
      printf "$format\n" "${row[@]}"
    done
  done
done
echo "(RUNS=$runs pairs; times and ratios are medians, peak the largest; /floor and /base = program / other, pair by pair;"
echo " MB are MiB)"
if [ ${#counts[@]} -gt 1 ]; then
  echo
  printf '%-10s %8s %8s %5s %8s %8s %9s\n' kind n_from n_to to prog_x floor_x prog/floor
  for kind in "${kinds[@]}"; do
    for ((c = 1; c < ${#counts[@]}; c++)); do
      for to in file null; do
        g="$work/grown-$kind"
        read -r p0 <"$g-${counts[c - 1]}-$to-prog"; read -r p1 <"$g-${counts[c]}-$to-prog"
        read -r f0 <"$g-${counts[c - 1]}-$to-floor"; read -r f1 <"$g-${counts[c]}-$to-floor"
        read -r r0 <"$g-${counts[c - 1]}-$to-paired"; read -r r1 <"$g-${counts[c]}-$to-paired"
        awk -v k="$kind" -v a="${counts[c - 1]}" -v b="${counts[c]}" -v t="$to" \
          -v p0="$p0" -v p1="$p1" -v f0="$f0" -v f1="$f1" -v r0="$r0" -v r1="$r1" \
          'BEGIN { printf "%-10s %8d %8d %5s %8.2f %8.2f %9.2f\n", k, a, b, t, p1 / p0, f1 / f0, r1 / r0 }'
      done
    done
  done
  echo "(growth from one count to the next of the program's median time and of the floor's; prog/floor is"
  echo " the growth of the paired /floor ratio, which the machine's drift between the counts leaves alone)"
fi

# The picture: tihedus --svg against the text report, both to /dev/null, on
# the same files, RUNS pairs taking turns at going first.
if [ "$svg" != 0 ]; then
  echo
  printf '%-10s %8s %8s %8s %7s %8s %8s %7s\n' kind n report_s svg_s /report rep_MB svg_MB /peak
  for kind in "${kinds[@]}"; do
    for n in "${counts[@]}"; do
      "$generate" "$kind" "$n" 1 "$work/heap" >"$work/ValdoraRiigid.xml"
      rm -f "$work"/svg-*
      for ((i = 0; i < runs; i++)); do
        order=(report svg)
        ((i % 2 == 0)) || order=(svg report)
        for step in "${order[@]}"; do
          option=
          [ $step = svg ] && option=--svg
          (cd "$work/a/b" && timed "$work/svg-$step" "$work/svg-$step-peak" \
            sh -c "exec ${run[*]} '$bin/tihedus$exe' $option > /dev/null")
        done
        ratio "$work/svg-svg" "$work/svg-report" "$work/svg-ratio"
      done
      peak_report=$(largest "$work/svg-report-peak") peak_svg=$(largest "$work/svg-svg-peak")
      printf '%-10s %8d %8.3f %8.3f %7.2f %8.1f %8.1f %7.2f\n' "$kind" "$n" "$(median "$work/svg-report")" \
        "$(median "$work/svg-svg")" "$(median "$work/svg-ratio")" "$(awk -v p="$peak_report" 'BEGIN { print p / 1024 }')" \
        "$(awk -v p="$peak_svg" 'BEGIN { print p / 1024 }')" "$(awk -v a="$peak_svg" -v b="$peak_report" 'BEGIN { print a / b }')"
    done
  done
  echo "(tihedus --svg and the report, both to /dev/null: medians of RUNS=$runs pairs, /report pair by pair; peaks the largest)"
fi

# Tables: tihedus-check --fix of a CSV table against --fix of the same
# countries in the layout, both to /dev/null, RUNS pairs taking turns.
if [ "$tables" != 0 ]; then
  echo
  base_check=${base:+$(dirname "$base")/tihedus-check$exe}
  table_header=(kind n layout_s table_s /layout lay_MB tab_MB)
  [ -z "$base" ] || table_header+=(base_s /base base_MB)
  printf '%-10s %8s %8s %8s %7s %8s %8s %8s %7s %8s\n' "${table_header[@]}" | sed 's/ *$//'
  for kind in "${kinds[@]}"; do
    for n in "${counts[@]}"; do
      "$generate" "$kind" "$n" 1 >"$work/layout.xml"
      awk 'BEGIN { print "nimi,rahvaarv,pindala" }
           /^<nimi>/ { gsub(/<\/?nimi>/, ""); nimi = $0 }
           /^<rahvaarv>/ { gsub(/<\/?rahvaarv>/, ""); sub(/,/, "."); rahvaarv = $0 }
           /^<pindala>/ { gsub(/<\/?pindala>/, ""); print "\"" nimi "\"," rahvaarv "," $0 }' \
        "$work/layout.xml" >"$work/table.csv"
      "${run[@]}" "$bin/tihedus-check$exe" --fix "$work/table.csv" >"$work/from-table" 2>/dev/null
      "${run[@]}" "$bin/tihedus-check$exe" --fix "$work/layout.xml" 2>/dev/null | cmp -s - "$work/from-table" ||
        { echo "the table is written otherwise than the same countries in the layout" >&2; exit 1; }
      rm -f "$work"/tab-*
      for ((i = 0; i < runs; i++)); do
        order=(layout.xml table.csv ${base:+base})
        ((i % 2 == 0)) || order=(${base:+base} table.csv layout.xml)
        for file in "${order[@]}"; do
          program=$bin/tihedus-check$exe input=$file
          [ "$file" != base ] || program=$base_check input=table.csv
          timed "$work/tab-$file" "$work/tab-$file-peak" \
            sh -c "exec ${run[*]} '$program' --fix '$work/$input' > /dev/null 2>&1"
        done
        ratio "$work/tab-table.csv" "$work/tab-layout.xml" "$work/tab-ratio"
        [ -z "$base" ] || ratio "$work/tab-table.csv" "$work/tab-base" "$work/tab-base-ratio"
      done
      row=("$kind" "$n" "$(median "$work/tab-layout.xml")" "$(median "$work/tab-table.csv")" "$(median "$work/tab-ratio")"
           "$(awk -v p="$(largest "$work/tab-layout.xml-peak")" 'BEGIN { print p / 1024 }')"
           "$(awk -v p="$(largest "$work/tab-table.csv-peak")" 'BEGIN { print p / 1024 }')")
      format='%-10s %8d %8.3f %8.3f %7.2f %8.1f %8.1f'
      if [ -n "$base" ]; then
        row+=("$(median "$work/tab-base")" "$(median "$work/tab-base-ratio")"
              "$(awk -v p="$(largest "$work/tab-base-peak")" 'BEGIN { print p / 1024 }')")
        format+=' %8.3f %7.2f %8.1f'
      fi
      printf "$format\n" "${row[@]}"
    done
  done
  echo "(tihedus-check --fix of a CSV table and of the same countries in the layout, both to /dev/null: medians of"
  echo " RUNS=$runs pairs, /layout and /base (the table by BASE's tihedus-check) pair by pair; peaks the largest)"
fi
