# The start both case runners share, sourced with their arguments:
# CASE_DIR PROGRAM [EMULATOR ...]. Sets case_dir and program (absolute),
# emulator (an array, empty for a native program), and work: a scratch
# folder, removed on exit, in which the program runs in work/a/b.
set -u
case_dir=$(cd "$1" && pwd) || exit 1
program=$(realpath "$2") || exit 1
shift 2
emulator=("$@")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/a/b"
