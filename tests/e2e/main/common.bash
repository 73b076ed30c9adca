# What the end-to-end tests of the program's main screen share; sourced by
# each with its own name and the program's path (qlm lies beside it). The
# program runs on $work/data from the moment $now, on a 24-hour clock; each
# script counts its failures and exits with them.
test_name=$1
program=$2
qlm_program="$(dirname "$2")/qlm"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
now="2027-01-04 09:00"
fail() { echo "$test_name: FAIL: $*"; failures=$((failures + 1)); }

# run NAME SCRIPT [OPTIONS...]: the script's "dump N" writes $work/NAME.N.
run() {
  local name=$1 script=$2
  shift 2
  printf '%b' "${script//dump /dump $work/$name.}" >"$work/$name.script"
  timeout 30 "$program" --data "$work/data" --now "$now" --clock 24 --headless "$work/$name.script" "$@" \
    >"$work/$name.out" 2>"$work/$name.err" || fail "$name: the program ended with $?: $(cat "$work/$name.err")"
}
fresh() { rm -rf "$work/data"; }
qlm() { "$qlm_program" --data "$work/data" --now "$now" --clock 24 "$@" >/dev/null || fail "qlm $*"; }
# The log of the test day as qlm lists it.
day_log() { "$qlm_program" --data "$work/data" log 2027-01-04; }
top() { head -n 1 "$work/$1" | awk '{ print $2 }'; }
expect_top() { [ "$(top "$1")" = "$2" ] || fail "$1: the top form is $(top "$1"), not $2"; }
# control DUMP TAG: the control's line of the top form.
control() { awk -v tag="$2" 'NR > 1 && /^FORM/ { exit } $1 == tag { print; exit }' "$work/$1"; }
expect_control() {
  control "$1" "$2" | grep -qE -- "$3" || fail "$1: $2 is '$(control "$1" "$2")', not like '$3'"
}
