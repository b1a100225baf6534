#!/usr/bin/env bash
# One case of tihedus-check: run_check_case.sh CASE_DIR PROGRAM [EMULATOR ...]
#
# The program is started in WORK/a/b with CASE_DIR's files laid out as:
#   *.xml            each copied to WORK/a/b/
#   args             the arguments, one a line (absent: input.xml)
#   stdin            a file given as standard input (absent: none)
#   stdout           "full": standard output is /dev/full (skipped where there
#                    is none, and under an emulator)
#   expected         the exact bytes of standard output (absent: empty)
#   stderr-contains  text its standard error must hold
#   exit             the exit code (absent: 0)
# A Windows program (.exe) ends every line in CR LF where the expected text
# has LF.
source "$(dirname "${BASH_SOURCE[0]}")/case_common.sh" "$@"

args=(input.xml)
if [ -f "$case_dir/args" ]; then
  mapfile -t args <"$case_dir/args"
fi
for xml in "$case_dir"/*.xml; do
  [ -f "$xml" ] && cp "$xml" "$work/a/b/"
done
stdin=/dev/null
[ -f "$case_dir/stdin" ] && stdin=$case_dir/stdin
stdout=$work/out
if [ "$(cat "$case_dir/stdout" 2>/dev/null)" = full ]; then
  if [ ! -w /dev/full ] || [ ${#emulator[@]} -gt 0 ]; then
    echo "skipped: no /dev/full here"
    exit 77
  fi
  stdout=/dev/full
  : >"$work/out"
fi
want_exit=0
[ -f "$case_dir/exit" ] && want_exit=$(cat "$case_dir/exit")

cd "$work/a/b" || exit 1
"${emulator[@]}" "$program" "${args[@]}" <"$stdin" >"$stdout" 2>"$work/err"
got_exit=$?

status=0
if [ "$got_exit" != "$want_exit" ]; then
  echo "exit code $got_exit, expected $want_exit"
  status=1
fi
expected=$work/expected
if [ -f "$case_dir/expected" ]; then cp "$case_dir/expected" "$expected"; else : >"$expected"; fi
if [[ $program == *.exe ]]; then
  perl -pi -e 's/\n/\r\n/' "$expected"
fi
if ! cmp -s "$work/out" "$expected"; then
  echo "standard output differs from the expected bytes:"
  diff "$expected" "$work/out" | head -40
  status=1
fi
if [ -f "$case_dir/stderr-contains" ] && ! grep -qF -- "$(cat "$case_dir/stderr-contains")" "$work/err"; then
  echo "standard error lacks: $(cat "$case_dir/stderr-contains")"
  cat "$work/err"
  status=1
fi
exit $status
