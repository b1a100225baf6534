#!/usr/bin/env bash
# One case of tihedus-check: run_check_case.sh CASE_DIR PROGRAM [EMULATOR ...]
#
# The program is started in WORK/a/b with CASE_DIR's files laid out as:
#   input.xml        copied to WORK/a/b/input.xml
#   args             the arguments, one a line (absent: input.xml; empty: none,
#                    and input.xml goes to WORK/ValdoraRiigid.xml, the
#                    report's own input)
#   expected         the exact bytes of standard output (absent: empty)
#   stderr-contains  text its standard error must hold
#   exit             the exit code (absent: 0)
# A Windows program (.exe) ends every line in CR LF where the expected text
# has LF, and names its default input ..\..\ValdoraRiigid.xml.
source "$(dirname "${BASH_SOURCE[0]}")/case_common.sh" "$@"

args=(input.xml)
if [ -f "$case_dir/args" ]; then
  mapfile -t args <"$case_dir/args"
fi
if [ -f "$case_dir/input.xml" ]; then
  if [ ${#args[@]} -eq 0 ]; then
    cp "$case_dir/input.xml" "$work/ValdoraRiigid.xml"
  else
    cp "$case_dir/input.xml" "$work/a/b/input.xml"
  fi
fi
want_exit=0
[ -f "$case_dir/exit" ] && want_exit=$(cat "$case_dir/exit")

cd "$work/a/b" || exit 1
"${emulator[@]}" "$program" "${args[@]}" >"$work/out" 2>"$work/err"
got_exit=$?

status=0
if [ "$got_exit" != "$want_exit" ]; then
  echo "exit code $got_exit, expected $want_exit"
  status=1
fi
expected=$work/expected
if [ -f "$case_dir/expected" ]; then cp "$case_dir/expected" "$expected"; else : >"$expected"; fi
if [[ $program == *.exe ]]; then
  perl -pi -e 's{^\.\./\.\./}{..\\..\\}; s/\n/\r\n/' "$expected"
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
