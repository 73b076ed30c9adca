#!/usr/bin/env bash
# The library's colour picker as the program shows it: a tap on a swatch
# and OK give its colour, Escape and Cancel give nothing back, and keys
# alone choose. The forms' driver opens form 10001 through GUI_DialogColor
# on QLM_TEST_COLOR and prints "color ANSWER RRGGBB".
# Arguments: the program (the forms' driver lies in tests/ beside it).
set -uo pipefail
source "$(dirname "$0")/forms/common.bash" forms_colorpicker "$1"
export QLM_TEST_PROGRAM=$1 QLM_TEST_FORM=10001

# selected DUMP TAG: whether the control is the picker's keyboard selection.
selected() { grep -q "^  $2 .* selected" "$work/$1"; }

# The colour it opens on is selected; a tap moves the selection and the
# choice to the swatch tapped, and OK gives it.
QLM_TEST_COLOR=FF9900 run tap 'dump opened\ntap @Sw21\ndump tapped\ntap @OKAY\n'
selected opened Sw17 || fail "tap: orange's swatch is not selected at the start: $(cat "$work/opened")"
selected tapped Sw21 || fail "tap: the swatch tapped is not selected: $(grep '^  Sw21 ' "$work/tapped")"
saw tap 'color 0 0000FF'

# Escape and Cancel leave the colour as it was, after a choice too.
QLM_TEST_COLOR=FF9900 run escape 'tap @Sw16\nkey Escape\n'
saw escape 'color -1 FF9900'
QLM_TEST_COLOR=FF9900 run cancel 'tap @Sw16\ntap @CANC\n'
saw cancel 'color -1 FF9900'

# Keys alone, from a colour the palette lacks (OK is selected): up into
# the bottom row, right, up a row, Tab along it; Enter takes the colour.
QLM_TEST_COLOR=123456 run keys 'dump start\nkey Up\nkey Right\nkey Up\nkey Tab\ndump moved\nkey Enter\n'
selected start OKAY || fail "keys: OK is not selected at the start: $(grep '^  OKAY ' "$work/start")"
selected moved Sw20 || fail "keys: the selection did not end on Sw20: $(grep ' selected' "$work/moved")"
saw keys 'color 0 00FFFF'
QLM_TEST_COLOR=123456 run enter 'key Enter\n'
saw enter 'color 0 123456'

[ "$failures" = 0 ] && echo "forms_colorpicker: ok"
exit "$failures"
