#!/usr/bin/env bash
# The date picker, as a user meets it over the program's first screen: it
# opens on the month of the date given with that day marked, shows other
# months and years without changing the date, gives the day tapped, keeps
# to the years the clock holds, takes a typed year on its tick, and runs
# on keys alone: arrows, Tab, Enter, the select key, Escape.
# Arguments: the program (the forms' driver lies in tests/ beside it).
set -uo pipefail
source "$(dirname "$0")/forms/common.bash" forms_datepicker "$1"
export QLM_TEST_PICKER=date QLM_TEST_PROGRAM="$1" QLM_TEST_BELOW=Main
now=(--now "2027-01-03 10:00")

# control DUMP TAG: the control's line in the dump.
control() { awk -v tag="$2" '$1 == tag { print; exit }' "$work/$1"; }
expect_control() {
  local line; line=$(control "$1" "$2")
  [[ "$line" =~ $3 ]] || fail "dump $1: $2 is '$line', not like '$3'"
}
# picker NAME DATE SCRIPT: the picker on DATE (M/D/Y) driven by SCRIPT.
picker() { QLM_TEST_DATE=$2 run "$1" "$3" "${now[@]}"; }

# Taps: the month of the date with its day marked; February from the 31st
# of March marks no day; a day of February is the date picked.
picker taps 3/31/2026 'dump open\ntap @MONB\ndump february\ntap @DY13\n'
grep -q '^  title "Pick Date"$' "$work/open" || fail "taps: not the picker's title: $(cat "$work/open")"
expect_control open MONC ' value=1 '
expect_control open YLAB '"2026"$'
expect_control open DY00 ' value=0 "1"$'
expect_control open DY30 ' selected value=0 "\(31\)"$'
expect_control open DY31 ' unusable '
expect_control february MONB ' value=1 '
expect_control february MONC ' value=0 '
expect_control february DY27 '"28"$'
expect_control february DY28 ' unusable '
grep -qE '^  DY[0-9]+ .*"\(' "$work/february" && fail "taps: February marks a day: $(grep -E '^  DY[0-9]+ .*"\(' "$work/february")"
saw taps 'date picked 2/14/2026'

# From the last day of 2026 into January 2027 by the year and month
# buttons; 1 January 2027 is a Friday.
picker year_end 12/31/2026 'tap @YRGT\ntap @MONA\ndump january\ntap @DY05\n'
expect_control january YLAB '"2027"$'
expect_control january DY04 ' unusable '
saw year_end 'date picked 1/1/2027'

# A title of the caller's; Today; Cancel.
QLM_TEST_TITLE="Start Date" picker title 3/31/2026 'dump titled\ntap @TDAY\n'
grep -q '^  title "Start Date"$' "$work/titled" || fail "title: not the caller's title: $(cat "$work/titled")"
saw title 'date picked 1/3/2027'
picker cancel 3/31/2026 'tap @MONB\ntap @CANC\n'
saw cancel 'date kept 3/31/2026'

# The clock holds 1904 to 2039: the arrows stop there, and a year typed
# outside is ignored by the tick while one inside is shown.
picker last_year 12/31/2039 'tap @YRGT\ndump stopped\ntap @DY33\n'
expect_control stopped YLAB '"2039"$'
expect_control stopped DY34 '"\(31\)"$'
saw last_year 'date picked 12/30/2039'
picker past_last 12/31/2039 'key Tab\nkey Tab\nkey Tab\nkey Tab\ntype 2040\nwait 400\ndump typed\nkey Escape\n'
expect_control typed YLAB '"2040"$'
expect_control typed DY34 '"\(31\)"$'
saw past_last 'date kept 12/31/2039'
picker first_year 1/1/1904 'tap @YLFT\ndump stopped\ntap @DY05\n'
expect_control stopped YLAB '"1904"$'
expect_control stopped DY05 '"\(1\)"$'
saw first_year 'date picked 1/1/1904'

# Keys alone. Arrows from the value's day and Enter.
picker arrows 3/31/2026 'key Left\nkey Up\nkey Enter\n'
saw arrows 'date picked 3/23/2026'
# Tab to the year field, a year typed and left to the tick (1850 first,
# which it ignores), Tab on to April and the select key, down through
# October into its days, which begin on Thursday the 1st, and right to
# the 2nd.
picker keys 3/31/2026 'key Tab\nkey Tab\nkey Tab\nkey Tab\ntype 1850\nwait 400\ndump ignored\nkey Backspace\nkey Backspace\nkey Backspace\nkey Backspace\ntype 2027\nwait 400\ndump typed\nkey Tab\nkey Tab\nkey Tab\nkey Tab\nkey Tab\nkey Home\ndump april\nkey Down\nkey Down\ndump first\nkey Right\nkey Enter\n'
expect_control ignored YLAB ' focused value=1 "1850"$'
expect_control ignored DY30 '"\(31\)"$'
expect_control typed MONC ' value=1 '
expect_control typed DY01 '"1"$'
expect_control april MOND ' selected value=1 '
expect_control first DY04 ' selected value=0 "1"$'
saw keys 'date picked 4/2/2027'
# Enter in the year field shows the year at once and hands the keys to
# its month; Shift+Tab walks back past Cancel and Today to the last day.
picker enter_year 3/31/2026 'key Tab\nkey Tab\nkey Tab\nkey Tab\ntype 2031\nkey Enter\ndump entered\nkey Shift+Tab\nkey Shift+Tab\nkey Shift+Tab\nkey Shift+Tab\nkey Shift+Tab\nkey Shift+Tab\nkey Shift+Tab\nkey Shift+Tab\nkey Enter\n'
expect_control entered MONC ' selected value=1 '
expect_control entered YLAB ' value=0 "2031"$'
saw enter_year 'date picked 3/31/2031'
# The key letter of Today, Escape.
picker letter 3/31/2026 'key t\n'
saw letter 'date picked 1/3/2027'
picker escape 3/31/2026 'key Left\nkey Escape\n'
saw escape 'date kept 3/31/2026'

[ "$failures" = 0 ] && echo "forms_datepicker: ok"
exit "$failures"
