# The start both case runners share, sourced with their arguments:
# CASE_DIR PROGRAM [EMULATOR ...]. Sets case_dir and program (absolute),
# emulator (an array, empty for a native program), windows_program (true for
# a .exe), and work: a scratch folder, removed on exit, in which the program
# runs in work/a/b. Defines as_written, check_stderr and check_what_is_left.
set -u
case_dir=$(cd "$1" && pwd) || exit 1
program=$(realpath "$2") || exit 1
shift 2
emulator=("$@")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/a/b"

windows_program=false
[[ $program == *.exe ]] && windows_program=true

# An expected text as this program writes it: a Windows program ends each
# line in CR LF and names its default input ..\..\ValdoraRiigid.xml, unless
# the third argument is "binary" (the same bytes everywhere).
as_written() {
  if $windows_program && [ "${3:-}" != binary ]; then
    perl -pe 's{\.\./\.\./ValdoraRiigid\.xml}{..\\..\\ValdoraRiigid.xml}g; s/\n/\r\n/' "$1" >"$2"
  else
    cp "$1" "$2"
  fi
}

# Standard error, in work/err, against the case's files: expected-stderr, the
# exact bytes (expected-stderr-windows instead for a Windows program, where
# the system's reason differs); else stderr-contains, text it must hold; else
# it must be empty. What an emulator says there itself (Wine's "fixme:"
# lines) is left out. Sets status to 1 where it differs.
check_stderr() {
  if [ ${#emulator[@]} -gt 0 ]; then
    grep -avE '^[0-9a-f]+:(fixme|err|warn|trace):' "$work/err" >"$work/err.own"
    mv "$work/err.own" "$work/err"
  fi
  local expected=$case_dir/expected-stderr
  if $windows_program && [ -f "$case_dir/expected-stderr-windows" ]; then
    expected=$case_dir/expected-stderr-windows
  fi
  if [ -f "$expected" ]; then
    as_written "$expected" "$work/expected-stderr"
    if ! cmp -s "$work/err" "$work/expected-stderr"; then
      echo "standard error differs from the expected bytes:"
      diff <(od -c "$work/expected-stderr") <(od -c "$work/err") | head -40
      status=1
    fi
  elif [ -f "$case_dir/stderr-contains" ]; then
    if ! grep -qF -- "$(cat "$case_dir/stderr-contains")" "$work/err"; then
      echo "standard error lacks: $(cat "$case_dir/stderr-contains")"
      head -c 2000 "$work/err"
      status=1
    fi
  elif [ -s "$work/err" ]; then
    echo "standard error is not empty:"
    head -c 2000 "$work/err"
    status=1
  fi
}

# What the run leaves in work/a/b, against the case's files: each after-NAME
# the exact bytes NAME must hold (as written, but unchanged where the file
# named by the first argument is there), the case's check script, and no
# temporary file of the program's. Sets status to 1 where one fails.
check_what_is_left() {
  local after name
  for after in "$case_dir"/after-*; do
    [ -f "$after" ] || continue
    name=${after##*/after-}
    as_written "$after" "$work/want-$name" "$([ -e "$1" ] && echo binary)"
    if ! cmp -s "$work/a/b/$name" "$work/want-$name"; then
      echo "$name differs from the expected bytes:"
      diff "$work/want-$name" "$work/a/b/$name" | head -20
      status=1
    fi
  done
  if [ -f "$case_dir/check" ] && ! said=$(bash "$case_dir/check" 2>&1); then
    echo "the check after the run fails: $said"
    status=1
  fi
  if ls -A "$work/a/b" | grep -q '^\.tihedus-fix-'; then
    echo "a temporary file is left behind: $(ls -A "$work/a/b")"
    status=1
  fi
}
