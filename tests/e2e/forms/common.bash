# What the end-to-end tests of the test forms share; sourced by each with
# its own name and the program's path (the forms' driver lies in tests/
# beside the program). Each script counts its failures and exits with them.
test_name=$1
driver="$(dirname "$2")/tests/formdriver"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "$test_name: FAIL: $*"; failures=$((failures + 1)); }

# run NAME SCRIPT [OPTIONS...]: the driver's events in $work/NAME.out; the
# script's "dump N" writes $work/N.
run() {
  local name=$1 script=$2; shift 2
  printf '%b' "${script//dump /dump $work/}" >"$work/$name.script"
  timeout 20 "$driver" --data "$work/data" --headless "$work/$name.script" "$@" >"$work/$name.out" 2>"$work/$name.err" ||
    fail "$name: the driver ended with $?: $(cat "$work/$name.err")"
}
saw() { grep -qxF -- "$2" "$work/$1.out" || fail "$1: no line '$2' in: $(cat "$work/$1.out")"; }
never() { ! grep -qF -- "$2" "$work/$1.out" || fail "$1: '$2' should not appear in: $(cat "$work/$1.out")"; }
