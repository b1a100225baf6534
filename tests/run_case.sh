#!/usr/bin/env bash
# One end-to-end case: run_case.sh CASE_DIR PROGRAM [EMULATOR ...]
#
# The program is started in WORK/a/b with CASE_DIR's files laid out as:
#   input.xml           becomes WORK/ValdoraRiigid.xml (absent: no such file)
#   input-command       a bash script that writes the input at the path it is
#                       given instead (sparse files for the very long lines)
#   input-is-fifo       it is a FIFO, through which a writer sends input.xml
#   input-is-directory  WORK/ValdoraRiigid.xml is a directory instead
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
#   exit                the exit code (absent: 0)
#   needs               facilities the case needs, one word each: fifo,
#                       dev-full, closed-stdout, sparse-files, memory-limit,
#                       file-size-limit, nonblocking-pipe
# Where one is missing the case is skipped: exit code 77.
# A Windows program (.exe) ends every line in CR LF where the expected text
# has LF. With TIHEDUS_CHECK set to tihedus-check, a case whose report is
# written in full also checks that tihedus-check counts as many countries as
# the report has lines (the input read again: not through a FIFO).
set -u
case_dir=$(cd "$1" && pwd) || exit 1
program=$(realpath "$2") || exit 1
shift 2
emulator=("$@")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/a/b"

native_windows=false
case $(uname -s) in MINGW* | MSYS* | CYGWIN*) native_windows=true ;; esac

# Whether this machine and leg have the facility.
has() {
  case $1 in
    fifo | dev-full | closed-stdout) ! $native_windows ;;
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

input=$work/ValdoraRiigid.xml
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

cd "$work/a/b" || exit 1
run() {
  if [ "$limit" = unlimited ]; then
    "${emulator[@]}" "$program"
  else
    (ulimit -v "$limit" && exec "${emulator[@]}" "$program")
  fi
}
case $output in
  full) run >/dev/full; got_exit=$? ;;
  closed) run >&-; got_exit=$? ;;
  pipe)
    run | head -c 1 >/dev/null
    got_exit=${PIPESTATUS[0]}
    ;;
  size-limit) (ulimit -f 100 && run >"$work/out"); got_exit=$? ;;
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
      exit($? >> 8);' "$work/out" "${emulator[@]}" "$program"
    got_exit=$?
    ;;
  *) run >"$work/out"; got_exit=$? ;;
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
  if [[ $program == *.exe ]]; then
    perl -pe 's/\n/\r\n/' "$expected" >"$work/expected.crlf"
    expected=$work/expected.crlf
  fi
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
if [ "$output" = normal ] && [ "$want_exit" = 0 ] && [ -n "${TIHEDUS_CHECK:-}" ] && [ ! -e "$case_dir/input-is-fifo" ]; then
  lines=$(tr -cd '\n' <"$work/out" | wc -c)
  summary=$("${emulator[@]}" "$TIHEDUS_CHECK" 2>/dev/null | tail -1 | tr -d '\r')
  counted=$(echo "$summary" | sed -n 's/.*: \([0-9]*\) countries, [0-9]* findings$/\1/p')
  if [ "$counted" != $((lines - 1)) ]; then
    echo "tihedus-check counts ${counted:-no} countries ($summary), the report has $((lines - 1))"
    status=1
  fi
fi
exit $status
