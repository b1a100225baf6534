#!/usr/bin/env bash
# One case of tihedus-check: run_check_case.sh CASE_DIR PROGRAM [EMULATOR ...]
#
# The program is started in WORK/a/b with CASE_DIR's files laid out as:
#   *.xml            each copied to WORK/a/b/
#   args             the arguments, one a line (absent: input.xml)
#   args-windows     the arguments of a Windows program instead, where they
#                    differ (an option that is not the platform's default)
#   stdin            a file given as standard input (absent: none)
#   stdout           "full": standard output is /dev/full (skipped where there
#                    is none, and under an emulator)
#   file-size-limit  the program's file-size limit in KiB (ulimit -f), its
#                    standard output then a pipe, which no such limit holds
#                    (skipped where no limit can be set, under an emulator
#                    and for a Windows program)
#   expected         the exact bytes of standard output (absent: empty)
#   expected-stderr  the exact bytes of standard error
#   expected-stderr-windows  what a Windows program writes there instead,
#                    where the system's reason differs
#   stderr-contains  text standard error must hold (with neither of the two,
#                    standard error must be empty)
#   exit             the exit code (absent: 0)
#   after-NAME       the exact bytes WORK/a/b/NAME must hold after the run
#   lf               the program writes LF on Windows too (--lf): no CR LF
#                    in what is expected
# No file the program makes for itself may be left in WORK/a/b.
# A Windows program (.exe) ends every line in CR LF where the expected texts
# have LF (on standard error even with lf); what an emulator says on standard
# error itself (Wine's "fixme:" lines) is left out.
source "$(dirname "${BASH_SOURCE[0]}")/case_common.sh" "$@"

args=(input.xml)
args_file=$case_dir/args
$windows_program && [ -f "$case_dir/args-windows" ] && args_file=$case_dir/args-windows
if [ -f "$args_file" ]; then
  mapfile -t args <"$args_file"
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
limit=
if [ -f "$case_dir/file-size-limit" ]; then
  limit=$(cat "$case_dir/file-size-limit")
  if $windows_program || [ ${#emulator[@]} -gt 0 ] || ! (ulimit -f "$limit") 2>/dev/null; then
    echo "skipped: no file-size limit here"
    exit 77
  fi
fi
want_exit=0
[ -f "$case_dir/exit" ] && want_exit=$(cat "$case_dir/exit")

cd "$work/a/b" || exit 1
if [ -n "$limit" ]; then
  (ulimit -f "$limit" && exec "$program" "${args[@]}") <"$stdin" 2>"$work/err" | cat >"$stdout"
  got_exit=${PIPESTATUS[0]}
else
  "${emulator[@]}" "$program" "${args[@]}" <"$stdin" >"$stdout" 2>"$work/err"
  got_exit=$?
fi

status=0
if [ "$got_exit" != "$want_exit" ]; then
  echo "exit code $got_exit, expected $want_exit"
  status=1
fi
expected=$work/expected
if [ -f "$case_dir/expected" ]; then cp "$case_dir/expected" "$expected"; else : >"$expected"; fi
if $windows_program && [ ! -f "$case_dir/lf" ]; then
  perl -pi -e 's/\n/\r\n/' "$expected"
fi
if ! cmp -s "$work/out" "$expected"; then
  echo "standard output differs from the expected bytes:"
  diff "$expected" "$work/out" | head -40
  status=1
fi
check_stderr
for after in "$case_dir"/after-*; do
  [ -f "$after" ] || continue
  name=${after##*/after-}
  want=$work/want-$name
  cp "$after" "$want"
  $windows_program && [ ! -f "$case_dir/lf" ] && perl -pi -e 's/\n/\r\n/' "$want"
  if ! cmp -s "$work/a/b/$name" "$want"; then
    echo "$name differs from the expected bytes:"
    diff "$want" "$work/a/b/$name" | head -20
    status=1
  fi
done
if ls -A "$work/a/b" | grep -q '^\.tihedus-fix-'; then
  echo "a temporary file is left behind: $(ls -A "$work/a/b")"
  status=1
fi
exit $status
