#!/usr/bin/env bash
# The library's time picker as a user meets it on the program's forms: the
# clock's setting chooses the 12-hour or the 24-hour picker, a time typed
# digit by digit moves along the digits by itself, the step buttons step
# one digit and keep the hour a time of day, and Escape leaves the time as
# it was.
# Arguments: the program (the forms' driver lies in tests/ beside it).
set -uo pipefail
source "$(dirname "$0")/forms/common.bash" forms_timepicker "$1"
program=$1

# pick NAME TIME SCRIPT CLOCK: the picker opened on TIME with the clock.
pick() {
  QLM_TEST_PROGRAM="$program" QLM_TEST_PICKER="time $2" run "$1" "$3" --clock "$4"
}
# shown DUMP: the digits and the AM/PM row the dump shows, as "HH:MM ROW".
shown() {
  awk '$2 == "FELD" { d[$1] = substr($NF, 2, 1) }
    $1 == "AmPm" { for (i = 7; i <= NF; ++i) if ($i ~ /^value=/) row = $i }
    END { printf "%s%s:%s%s %s\n", d["Hou1"], d["Hou2"], d["Min1"], d["Min2"], row }' "$work/$1"
}
expect_shown() {
  [ "$(shown "$1")" = "$2" ] || fail "$1: the picker shows '$(shown "$1")', not '$2'"
}

# 12 hours: 00:30 shows as 12:30 AM; 0, 7, 3, 0 and "p" give 7:30 PM.
pick twelve 00:30 'dump open12\ntype 0730\ndump typed12\ntype p\nkey Enter\n' 12
expect_shown open12 '12:30 value=0'
expect_shown typed12 '07:30 value=0'
saw twelve 'time 0 19:30'
# The last digit moves the selection to AM/PM, where Enter accepts.
pick twelve_enter 13:05 'type 1245\nkey Enter\n' 12
saw twelve_enter 'time 0 12:45'

# 24 hours: 2 then 5 is 05; 1, 7, 4, 5 give 17:45; an 8 for the minutes'
# tens starts the hour over as 08.
pick first24 09:15 'type 25\ndump first24\nkey Escape\n' 24
expect_shown first24 '05:15 '
pick typed24 09:15 'type 1745\nkey Enter\n' 24
saw typed24 'time 0 17:45'
pick restart24 09:15 'type 128\ndump restart24\nkey Enter\n' 24
expect_shown restart24 '08:15 '
saw restart24 'time 0 08:15'

# The step buttons: on 09:00 at 12 hours the first digit up gives 12, the
# minutes' units down from 0 wrap to 9, and :00 zeroes the minutes again.
pick steps12 09:00 'tap @H1Up\ndump stepped12\ntap @M2Dn\ntap @M1Up\ndump minutes12\ntap @Zero\nkey Enter\n' 12
expect_shown stepped12 '12:00 value=0'
expect_shown minutes12 '12:19 value=0'
saw steps12 'time 0 00:00'
# At 24 hours the units of 23 step up to 14: a 4 beside the 2 lowers it.
pick steps24 23:59 'tap @H2Up\ndump stepped24\nkey Enter\n' 24
expect_shown stepped24 '14:59 '
saw steps24 'time 0 14:59'

# The Edit menu's paste (Control-P) types the clipboard as keys, so only digits the
# rules allow arrive (the 9 of "1945" for the hour's units at 12 hours
# makes the tens 0); cut (Control-X) leaves the digit where it is.
pick paste24 06:40 'clipboard 19:45\nkey Ctrl+P\nkey Enter\n' 24
saw paste24 'time 0 19:45'
pick paste12 06:40 'clipboard 1945\nkey Ctrl+P\ndump pasted12\nkey Escape\n' 12
expect_shown pasted12 '09:45 value=0'
pick cut24 16:40 'key Ctrl+X\nkey Enter\n' 24
saw cut24 'time 0 16:40'

# Escape, after typing and stepping, leaves the time alone.
pick escape 06:40 'type 11\ntap @M1Up\nkey Escape\n' 24
saw escape 'time -1 06:40'

[ "$failures" = 0 ] && echo "forms_timepicker: ok"
exit "$failures"
