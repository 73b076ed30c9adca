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
source "$(dirname "$0")/main/common.bash" main_newcomer "$1"
has() { grep -qE -- "$2" "$work/$1" || fail "$1: no line like '$2' in: $(cat "$work/$1")"; }
hasnt() { ! grep -qE -- "$2" "$work/$1" || fail "$1: a line like '$2' in: $(cat "$work/$1")"; }

# The first run: the tip over the main screen, then the screen alone.
now="2027-01-04 08:55"
run first 'wait 300\ndump tip\nkey Enter\nwait 100\ndump main\n'
has first.tip '^FORM tNew '
has first.main '^FORM Main '
# One button, "(None)", stands for the accounts to come.
expect_control first.main ButA '^  ButA HOTS [0-9 ]+value='
expect_control first.main ButB ' unusable '
expect_control first.main IDay '"0:00"'

qlm account add Alpha
qlm account add Bravo

# Quick change on, Alpha tapped at 9:00, Bravo at 9:45.
now="2027-01-04 09:00"
run day 'wait 300\nkey Ctrl+D\nexpect-form DPrf\ntap @Quik\ntap @OKAY\nexpect-form Main\ntap @ButA\nwait 2700000\ntap @ButB\nwait 1000\ndump tapped\ntap @Next\nwait 200\ndump next\ntap @Prev\nwait 200\ndump back\n'
day_log >"$work/log" || fail "qlm log failed"
grep -q "Alpha" "$work/log" && grep -q "Bravo" "$work/log" || fail "the log holds no Alpha and Bravo: $(cat "$work/log")"
expect_control day.tapped Hist '9:00.*Alpha.*9:45.*Bravo'
expect_control day.tapped IDay '"0:45"'
expect_control day.next Hist 'Open Event'
expect_control day.back Hist '9:45.*Bravo'

# Started again later: Bravo still runs, its button first in the column.
now="2027-01-04 11:00"
run again 'wait 300\ndump open\n'
expect_control again.open Hist '9:45.*Bravo'
hasnt again.open '^FORM tNew '

exit "$failures"
