#!/usr/bin/env bash
# One end-to-end case: run_case.sh CASE_DIR PROGRAM [EMULATOR ...]
#
# The program is started in WORK/a/b with CASE_DIR's files laid out as:
#   input.xml           becomes WORK/ValdoraRiigid.xml (absent: no such file)
#   input-command       a shell command whose output becomes it instead
#   input-is-fifo       it is a FIFO, through which a writer sends input.xml
#   input-is-directory  WORK/ValdoraRiigid.xml is a directory instead
#   exponent-digits     the value of PRINTF_EXPONENT_DIGITS (absent: unset)
#   stdout              "full": standard output is /dev/full; "closed": closed;
#                       "pipe": a pipe whose reader leaves after one byte
#   expected            the exact bytes of standard output
#   exit                the exit code (absent: 0)
# A Windows program (.exe) ends its report lines in CR LF where the expected
# text has LF; its failure message (a run that exits 1) is the same bytes.
set -u
case_dir=$(cd "$1" && pwd) || exit 1
program=$(realpath "$2") || exit 1
shift 2
emulator=("$@")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/a/b"
input=$work/ValdoraRiigid.xml
if [ -e "$case_dir/input-is-fifo" ]; then
  mkfifo "$input"
  cat "$case_dir/input.xml" >"$input" &
elif [ -f "$case_dir/input-command" ]; then
  (cd "$case_dir" && bash "$case_dir/input-command") >"$input"
elif [ -f "$case_dir/input.xml" ]; then
  cp "$case_dir/input.xml" "$input"
fi
[ -e "$case_dir/input-is-directory" ] && mkdir "$input"
if [ -f "$case_dir/exponent-digits" ]; then
  export PRINTF_EXPONENT_DIGITS="$(cat "$case_dir/exponent-digits")"
else
  unset PRINTF_EXPONENT_DIGITS
fi
want_exit=0
[ -f "$case_dir/exit" ] && want_exit=$(cat "$case_dir/exit")
output=normal
[ -f "$case_dir/stdout" ] && output=$(cat "$case_dir/stdout")

cd "$work/a/b" || exit 1
case $output in
  full) "${emulator[@]}" "$program" >/dev/full; got_exit=$? ;;
  closed) "${emulator[@]}" "$program" >&-; got_exit=$? ;;
  pipe)
    "${emulator[@]}" "$program" | head -c 1 >/dev/null
    got_exit=${PIPESTATUS[0]}
    ;;
  *) "${emulator[@]}" "$program" >"$work/out"; got_exit=$? ;;
esac
wait  # the FIFO's writer, if any

status=0
if [ "$got_exit" != "$want_exit" ]; then
  echo "exit code $got_exit, expected $want_exit"
  status=1
fi
if [ "$output" = normal ]; then
  expected=$case_dir/expected
  if [[ $program == *.exe ]] && [ "$want_exit" = 0 ]; then
    perl -pe 's/\n/\r\n/' "$case_dir/expected" >"$work/expected"
    expected=$work/expected
  fi
  if ! cmp -s "$work/out" "$expected"; then
    echo "standard output differs from $case_dir/expected:"
    diff <(od -c "$expected") <(od -c "$work/out") | head -40
    status=1
  fi
fi
exit $status
