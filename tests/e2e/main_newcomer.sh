#!/usr/bin/env bash
# A newcomer's first days with the program, as one story: the first run
# shows the main screen with its "(None)" button and the tip for a program
# without accounts; accounts made (with qlm, until the account screens
# come); quick change turned on in the display preferences; a button tapped
# starts its activity, the list and the totals follow; a second account
# tapped stops the first; the next day shows the activity still running and
# the day before comes back; the program quit and started again shows the
# same running activity.
# Arguments: the program (qlm lies beside it) and the window helper (unused).
set -uo pipefail
program=$1
qlm="$(dirname "$1")/qlm"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "main_newcomer: FAIL: $*"; failures=$((failures + 1)); }

# run NAME NOW SCRIPT: the program from NOW (a Monday morning and later),
# its dumps in $work/NAME.*.
run() {
  local name=$1 now=$2 script=$3
  printf '%b' "${script//dump /dump $work/$name.}" >"$work/$name.script"
  timeout 30 "$program" --data "$work/data" --now "$now" --clock 24 --headless "$work/$name.script" \
    >"$work/$name.out" 2>"$work/$name.err" || fail "$name: the program ended with $?: $(cat "$work/$name.err")"
}
# has DUMP PATTERN: a line of the dump matches.
has() { grep -qE -- "$2" "$work/$1" || fail "$1: no line like '$2' in: $(cat "$work/$1")"; }
hasnt() { ! grep -qE -- "$2" "$work/$1" || fail "$1: a line like '$2' in: $(cat "$work/$1")"; }
# control DUMP TAG: the control's line of the top form.
control() { awk -v tag="$2" 'NR > 1 && /^[A-Z]/ { exit } $1 == tag { print; exit }' "$work/$1"; }
expect_control() {
  control "$1" "$2" | grep -qE -- "$3" || fail "$1: $2 is '$(control "$1" "$2")', not like '$3'"
}

# The first run: the tip over the main screen, then the screen alone.
run first "2027-01-04 08:55" 'wait 300\ndump tip\nkey Enter\nwait 100\ndump main\n'
has first.tip '^FORM tNew '
has first.main '^FORM Main '
# One button, "(None)", stands for the accounts to come.
expect_control first.main ButA '^  ButA HOTS [0-9 ]+value='
expect_control first.main ButB ' unusable '
expect_control first.main IDay '"0:00"'

"$qlm" --data "$work/data" account add Alpha >/dev/null || fail "qlm could not add Alpha"
"$qlm" --data "$work/data" account add Bravo >/dev/null || fail "qlm could not add Bravo"

# Quick change on, Alpha tapped at 9:00, Bravo at 9:45.
run day "2027-01-04 09:00" 'wait 300\nkey Ctrl+D\nexpect-form DPrf\ntap @Quik\ntap @OKAY\nexpect-form Main\ntap @ButA\nwait 2700000\ntap @ButB\nwait 1000\ndump tapped\ntap @Next\nwait 200\ndump next\ntap @Prev\nwait 200\ndump back\n'
"$qlm" --data "$work/data" log 2027-01-04 >"$work/log" || fail "qlm log failed"
grep -q "Alpha" "$work/log" && grep -q "Bravo" "$work/log" || fail "the log holds no Alpha and Bravo: $(cat "$work/log")"
expect_control day.tapped Hist '9:00.*Alpha.*9:45.*Bravo'
expect_control day.tapped IDay '"0:45"'
expect_control day.next Hist 'Open Event'
expect_control day.back Hist '9:45.*Bravo'

# Started again later: Bravo still runs, its button first in the column.
run again "2027-01-04 11:00" 'wait 300\ndump open\n'
expect_control again.open Hist '9:45.*Bravo'
hasnt again.open '^FORM tNew '

exit "$failures"
