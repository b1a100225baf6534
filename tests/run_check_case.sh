#!/usr/bin/env bash
# One case of tihedus-check: run_check_case.sh CASE_DIR PROGRAM [EMULATOR ...]
#
# The program is started in WORK/a/b with CASE_DIR's files laid out as:
#   *.xml, *.csv     each copied to WORK/a/b/
#   args             the arguments, one a line (absent: input.xml)
#   stdin            a file given as standard input (absent: none)
#   stdout           "full": standard output is /dev/full (skipped where there
#                    is none, and under an emulator); "pipe": a pipe whose
#                    reader leaves after one byte; "null": /dev/null, its
#                    bytes not compared
#   memory-limit     the program's address space in KiB (ulimit -v; skipped
#                    under an emulator and the sanitizers)
#   file-size-limit  the program's file-size limit in KiB (ulimit -f), its
#                    standard output then a pipe, which no such limit holds
#                    (skipped where no limit can be set, under an emulator
#                    and for a Windows program)
#   closed           stdin, stdout or stderr: that stream is closed
#   needs            posix (not a Windows program), root (run as root too)
#   setup            bash lines sourced in WORK/a/b before the run; they may
#                    start readers in the background (waited for after the
#                    run), export variables or change `args`. TMPDIR is
#                    WORK/a/b unless they change it
#   user             "nobody": run as that user where the runner is root
#   signal           INT, TERM, HUP or another signal's name, or several, one
#                    a line: the program reads the FIFO slow.xml, fed the
#                    first two lines of input.xml, and is sent the signal
#                    once it holds its temporary file (named, or one without
#                    a name in WORK/a/b); with several, it runs once for
#                    each, ending as that signal ends it (128 + its number)
#                    and leaving no temporary file
#   check            a bash script run in WORK/a/b after the run, which must
#                    succeed (what it prints says why not)
#   expected         the exact bytes of standard output (absent: empty)
#   expected-stderr  the exact bytes of standard error
#   expected-stderr-windows  what a Windows program writes there instead,
#                    where the system's reason differs
#   stderr-contains  text standard error must hold (with neither of the two,
#                    standard error must be empty)
#   exit             the exit code (absent: 0)
#   after-NAME       the exact bytes WORK/a/b/NAME must hold after the run
#   lf               the bytes expected are LF on Windows too (--lf, or a file left as it was)
# No file the program makes for itself may be left in WORK/a/b.
# A Windows program (.exe) ends every line in CR LF where the expected texts
# have LF (on standard error even with lf); what an emulator says on standard
# error itself (Wine's "fixme:" lines) is left out.
source "$(dirname "${BASH_SOURCE[0]}")/case_common.sh" "$@"

for need in $(cat "$case_dir/needs" 2>/dev/null); do
  case $need in
    posix) [[ $program != *.exe ]] ;;
    root) [[ $program != *.exe ]] && [ "$(id -u)" = 0 ] ;;
    *) false ;;
  esac || { echo "skipped: no $need here"; exit 77; }
done

args=(input.xml)
if [ -f "$case_dir/args" ]; then
  mapfile -t args <"$case_dir/args"
fi
for xml in "$case_dir"/*.xml "$case_dir"/*.csv; do
  [ -f "$xml" ] && cp "$xml" "$work/a/b/"
done
stdin=/dev/null
[ -f "$case_dir/stdin" ] && stdin=$case_dir/stdin
stdout=$work/out
pipe=false
if [ "$(cat "$case_dir/stdout" 2>/dev/null)" = pipe ]; then
  pipe=true
  : >"$work/out"
elif [ "$(cat "$case_dir/stdout" 2>/dev/null)" = full ]; then
  if [ ! -w /dev/full ] || [ ${#emulator[@]} -gt 0 ]; then
    echo "skipped: no /dev/full here"
    exit 77
  fi
  stdout=/dev/full
  : >"$work/out"
fi
if [ "$(cat "$case_dir/stdout" 2>/dev/null)" = null ]; then
  stdout=/dev/null
  : >"$work/out"
fi
memory_limit=
if [ -f "$case_dir/memory-limit" ]; then
  if [ ${#emulator[@]} -gt 0 ] || [ -n "${TIHEDUS_E2E_NO_MEMORY_LIMIT:-}" ] || ! (ulimit -v 1000000) 2>/dev/null; then
    echo "skipped: no memory limit here"
    exit 77
  fi
  memory_limit=$(cat "$case_dir/memory-limit")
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

closed=$(cat "$case_dir/closed" 2>/dev/null)
prefix=()
if [ "$(cat "$case_dir/user" 2>/dev/null)" = nobody ] && [ "$(id -u)" = 0 ]; then
  chmod a+rx "$work"
  prefix=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi
# A background job ignores SIGINT and SIGQUIT unless told otherwise.
[ -f "$case_dir/signal" ] && prefix+=(perl -e '$SIG{INT} = $SIG{QUIT} = "DEFAULT"; exec @ARGV or die "exec: $!"')
launch() {
  case $closed in
    stdin) exec <&- ;;
    stdout) exec >&- ;;
    stderr) exec 2>&- ;;
  esac
  [ -z "$memory_limit" ] || ulimit -v "$memory_limit"
  exec "${prefix[@]}" "${emulator[@]}" "$program" "${args[@]}"
}

cd "$work/a/b" || exit 1
export TMPDIR=$work/a/b
if [ -f "$case_dir/setup" ]; then source "$case_dir/setup"; fi
if [ -n "$limit" ]; then
  (ulimit -f "$limit" && launch) <"$stdin" 2>"$work/err" | cat >"$stdout"
  got_exit=${PIPESTATUS[0]}
elif [ -f "$case_dir/signal" ]; then
  signals=$(cat "$case_dir/signal")
  for signal in $signals; do
    mkfifo slow.xml
    (ulimit -c 0; launch) <"$stdin" >"$stdout" 2>"$work/err" &
    pid=$!
    exec 3<>slow.xml  # read-write: no wait for a program that never opens it
    head -n 2 input.xml >&3
    for _ in $(seq 100); do
      ls -A | grep -q '^\.tihedus-fix-' && break
      ls -l "/proc/$pid/fd" 2>/dev/null | grep -qF "$PWD/#" && break
      sleep 0.1
    done
    kill -s "$signal" "$pid"
    exec 3>&-
    wait "$pid"
    got_exit=$?
    rm slow.xml
    [ "$signal" = "$signals" ] && break  # one signal: as the case's exit says
    want_exit=$((128 + $(kill -l "$signal")))
    if [ "$got_exit" != "$want_exit" ] || ls -A | grep -q '^\.tihedus-fix-'; then
      echo "SIG$signal: exit code $got_exit, expected $want_exit; left: $(ls -A)"
      break
    fi
  done
elif $pipe; then
  (launch) <"$stdin" 2>"$work/err" | head -c 1 >/dev/null
  got_exit=${PIPESTATUS[0]}
else
  (launch) <"$stdin" >"$stdout" 2>"$work/err"
  got_exit=$?
fi
wait  # readers the setup started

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
check_what_is_left "$case_dir/lf"
exit $status
