# The benchmark's measures, sourced by run.sh and hostile.sh: each needs $work.

# Runs a command, appends its wall time in seconds to file $1 and, with
# /usr/bin/time, its peak resident memory in KiB to file $2.
timed() {
  local walls=$1 peaks=$2 start end
  shift 2
  start=$EPOCHREALTIME
  /usr/bin/time -f '%M' -o "$work/time" "$@"
  end=$EPOCHREALTIME
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f\n", b - a }' >>"$walls"
  cat "$work/time" >>"$peaks"
}

# Appends the ratio of the last lines of files $1 and $2 to file $3.
ratio() { paste "$1" "$2" | tail -1 | awk '{ print $1 / $2 }' >>"$3"; }
median() { sort -g "$1" | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
largest() { sort -g "$1" | tail -1; }
