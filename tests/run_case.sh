#!/usr/bin/env bash
# One end-to-end case: run_case.sh CASE_DIR PROGRAM [EMULATOR ...]
#
# The program is started in WORK/a/b with CASE_DIR's files laid out as:
#   input.xml           becomes WORK/ValdoraRiigid.xml (absent: no such file)
#   input-command       a bash script that writes the input at the path it is
#                       given instead (sparse files for the very long lines)
#   input-path          where the input goes instead, relative to WORK/a/b
#   input-is-fifo       it is a FIFO, through which a writer sends input.xml
#   input-is-directory  WORK/ValdoraRiigid.xml is a directory instead
#   args                the program's arguments, one a line (absent: none);
#                       {work} stands for WORK as the program names it (on
#                       Windows with a drive letter and backslashes)
#   stdin               "file": the input is standard input, redirected from
#                       a file, instead of WORK/ValdoraRiigid.xml; "pipe": the
#                       same through a pipe; "closed": standard input is
#                       closed (absent: /dev/null)
#   exponent-digits     the value of PRINTF_EXPONENT_DIGITS (absent: unset)
#   memory-limit        the program's address space, in KiB (ulimit -v), where
#                       a cap can be set
#   stdout              "full": standard output is /dev/full; "closed": closed;
#                       "pipe": a pipe whose reader leaves after one byte;
#                       "size-limit": a file under a 100 KiB file-size limit
#                       (ulimit -f), which must then hold the expected bytes
#                       up to the limit; "nonblocking-pipe": a pipe set
#                       O_NONBLOCK, read only a second after the start
#   expected            the exact bytes of standard output
#   expected-command    a bash script that writes them at the path it is given
#   binary-output       standard output is the same bytes on every platform,
#                       its line ends too (a picture): taken as it stands, and
#                       so are the after-NAME files (a file left as it was)
#   expected-stderr     the exact bytes of standard error
#   expected-stderr-windows  what a Windows program writes there instead,
#                       where the system's reason differs
#   stderr-contains     text standard error must hold (with neither of the
#                       two, standard error must be empty)
#   exit                the exit code (absent: 0)
#   setup               bash lines sourced in WORK/a/b before the run (files
#                       to write into, modes, links)
#   check               a bash script run in WORK/a/b after the run, which
#                       must succeed (what it prints says why not); no file
#                       the program makes for itself may be left there
#   after-NAME          the exact bytes WORK/a/b/NAME must hold after the run
#                       (its line ends as standard output's are written)
#   needs               facilities the case needs, one word each: fifo,
#                       dev-full, closed-stdout, closed-stdin, sparse-files,
#                       memory-limit, file-size-limit, nonblocking-pipe,
#                       proc-self-mem (a file whose reading fails),
#                       unicode-names (file names beyond ASCII, given in
#                       UTF-8), windows-paths (a Windows program: backslashes,
#                       drive letters), posix (file modes and symbolic links:
#                       not a Windows program)
# Where one is missing the case is skipped: exit code 77.
# The scripts run in CASE_DIR. A Windows program (.exe) ends every line in
# CR LF where the expected texts have LF, and names its default input
# ..\..\ValdoraRiigid.xml where they say ../../ValdoraRiigid.xml; what an
# emulator says on standard error itself (Wine's "fixme:" lines) is left out.
# With TIHEDUS_CHECK set to tihedus-check, a case without arguments whose
# report is written in full also checks that tihedus-check
# counts as many countries as the report has lines (the input read again: not
# through a FIFO).
source "$(dirname "${BASH_SOURCE[0]}")/case_common.sh" "$@"

native_windows=false
case $(uname -s) in MINGW* | MSYS* | CYGWIN*) native_windows=true ;; esac
# Wine names a file by the bytes of its name in the locale's encoding: UTF-8.
if [ ${#emulator[@]} -gt 0 ] && locale -a 2>/dev/null | grep -qixE 'c\.utf-?8'; then
  export LC_ALL=C.UTF-8
fi

# Whether this machine and leg have the facility.
has() {
  case $1 in
    fifo | dev-full | closed-stdout | closed-stdin) ! $native_windows ;;
    # POSIX facilities a Windows program (under an emulator or not) does not
    # meet as a POSIX program does.
    file-size-limit) ! $native_windows && [ ${#emulator[@]} -eq 0 ] && (ulimit -f 100) 2>/dev/null ;;
    nonblocking-pipe) ! $native_windows && [ ${#emulator[@]} -eq 0 ] && perl -MFcntl -e 1 2>/dev/null ;;
    sparse-files)
      truncate -s 1G "$work/sparse" 2>/dev/null &&
        [ "$(du -k "$work/sparse" | cut -f1)" -lt 1024 ] && rm -f "$work/sparse"
      ;;
    # An emulator or a sanitizer reserves far more address space than the
    # program uses, so a cap would measure them.
    memory-limit) [ ${#emulator[@]} -eq 0 ] && [ -z "${TIHEDUS_E2E_NO_MEMORY_LIMIT:-}" ] &&
      (ulimit -v 1000000) 2>/dev/null ;;
    proc-self-mem) ! $windows_program && [ -r /proc/self/mem ] ;;
    unicode-names) [ ${#emulator[@]} -eq 0 ] || [ "${LC_ALL:-}" = C.UTF-8 ] ;;
    windows-paths) $windows_program ;;
    posix) ! $windows_program && ! $native_windows ;;
    *) echo "unknown facility: $1" >&2; return 1 ;;
  esac
}
if [ -f "$case_dir/needs" ]; then
  for facility in $(cat "$case_dir/needs"); do
    if ! has "$facility"; then
      echo "skipped: no $facility here"
      exit 77
    fi
  done
fi

stdin=none
[ -f "$case_dir/stdin" ] && stdin=$(cat "$case_dir/stdin")
input=$work/ValdoraRiigid.xml
if [ -f "$case_dir/input-path" ]; then
  input=$work/a/b/$(cat "$case_dir/input-path")
elif [ "$stdin" = file ] || [ "$stdin" = pipe ]; then
  input=$work/standard-input.xml
fi
mkdir -p "$(dirname "$input")"
if [ -e "$case_dir/input-is-fifo" ]; then
  mkfifo "$input"
  cat "$case_dir/input.xml" >"$input" &
elif [ -f "$case_dir/input-command" ]; then
  (cd "$case_dir" && bash "$case_dir/input-command" "$input") || exit 1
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
# Without the facility the cap is left out (and a case that is about the cap
# itself says so in needs).
limit=unlimited
if [ -f "$case_dir/memory-limit" ] && has memory-limit; then limit=$(cat "$case_dir/memory-limit"); fi

# WORK as the program names it.
work_name=$work
if $windows_program && $native_windows; then
  work_name=$(cygpath -w "$work")
elif $windows_program; then
  work_name="Z:${work//\//\\}"  # Wine's drive for the root
fi
args=()
if [ -f "$case_dir/args" ]; then
  mapfile -t args <"$case_dir/args"
  for i in "${!args[@]}"; do args[i]=${args[i]//\{work\}/$work_name}; done
fi

cd "$work/a/b" || exit 1
if [ -f "$case_dir/setup" ]; then source "$case_dir/setup"; fi
launch() {
  if [ "$limit" = unlimited ]; then
    "${emulator[@]}" "$program" "${args[@]}"
  else
    (ulimit -v "$limit" && exec "${emulator[@]}" "$program" "${args[@]}")
  fi
}
run() {
  case $stdin in
    file) launch <"$input" ;;
    pipe) cat "$input" | launch ;;
    closed) launch <&- ;;
    *) launch </dev/null ;;
  esac
}
case $output in
  full) run >/dev/full 2>"$work/err"; got_exit=$? ;;
  closed) run >&- 2>"$work/err"; got_exit=$? ;;
  pipe)
    run 2>"$work/err" | head -c 1 >/dev/null
    got_exit=${PIPESTATUS[0]}
    ;;
  size-limit) (ulimit -f 100 && run >"$work/out" 2>"$work/err"); got_exit=$? ;;
  nonblocking-pipe)
    perl -MFcntl -e '
      my $out = shift;
      pipe(my $r, my $w) or die "pipe: $!";
      fcntl($w, F_SETFL, fcntl($w, F_GETFL, 0) | O_NONBLOCK) or die "fcntl: $!";
      my $pid = fork() // die "fork: $!";
      if ($pid == 0) { close $r; open(STDOUT, ">&", $w) or die; exec(@ARGV) or die "exec: $!"; }
      close $w;
      sleep 1;
      open(my $f, ">", $out) or die; binmode $r; binmode $f;
      print $f $_ while <$r>;
      waitpid($pid, 0);
      exit($? >> 8);' "$work/out" "${emulator[@]}" "$program" "${args[@]}" </dev/null 2>"$work/err"
    got_exit=$?
    ;;
  *) run >"$work/out" 2>"$work/err"; got_exit=$? ;;
esac
wait  # the FIFO's writer, if any

status=0
if [ "$got_exit" != "$want_exit" ]; then
  echo "exit code $got_exit, expected $want_exit"
  status=1
fi
if [ "$output" = normal ] || [ "$output" = size-limit ] || [ "$output" = nonblocking-pipe ]; then
  expected=$case_dir/expected
  if [ -f "$case_dir/expected-command" ]; then
    (cd "$case_dir" && bash "$case_dir/expected-command" "$work/expected") || exit 1
    expected=$work/expected
  fi
  as_written "$expected" "$work/expected.written" "$([ -e "$case_dir/binary-output" ] && echo binary)"
  expected=$work/expected.written
  if [ "$output" = size-limit ]; then
    head -c $((100 * 1024)) "$expected" >"$work/expected.cut"
    expected=$work/expected.cut
  fi
  if ! cmp -s "$work/out" "$expected"; then
    echo "standard output differs from the expected bytes:"
    diff <(od -c "$expected" | head -2000) <(od -c "$work/out" | head -2000) | head -40
    status=1
  fi
fi
check_stderr
check_what_is_left "$case_dir/binary-output"
if [ "$output" = normal ] && [ "$want_exit" = 0 ] && [ -n "${TIHEDUS_CHECK:-}" ] && [ ${#args[@]} -eq 0 ] &&
   [ "$input" = "$work/ValdoraRiigid.xml" ] && [ ! -e "$case_dir/input-is-fifo" ]; then
  lines=$(tr -cd '\n' <"$work/out" | wc -c)
  summary=$("${emulator[@]}" "$TIHEDUS_CHECK" ../../ValdoraRiigid.xml </dev/null 2>/dev/null | tail -1 | tr -d '\r')
  counted=$(echo "$summary" | sed -n 's/.*: \([0-9]*\) countr\(y\|ies\), .*$/\1/p')
  if [ "$counted" != $((lines - 1)) ]; then
    echo "tihedus-check counts ${counted:-no} countries ($summary), the report has $((lines - 1))"
    status=1
  fi
fi
exit $status
