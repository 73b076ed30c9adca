#!/usr/bin/env bash
# The pen on the test screen: a control is used only when the pen is lifted
# on it, so a drag off a button cancels it and a drag back onto it uses it
# after all; a pen that went down on one control is never taken by another;
# check boxes and pushbuttons of a group follow their taps; the list's
# scroll column pages it.
# Arguments: the program (the forms' driver lies in tests/ beside it).
set -uo pipefail
source "$(dirname "$0")/forms/common.bash" forms_pen "$1"

expect_control() {
  local line; line=$(grep -m1 "^  $2 " "$work/$1")
  [[ "$line" =~ $3 ]] || fail "dump $1: $2 is '$line', not like '$3'"
}

# Down on Dialog, away to a far corner, lifted there: nothing is used and
# the screen stays the top form.
run drag_off 'down @Dial\nmove 400 400\nmove 470 630\nup 470 630\nexpect-form tMai\n'
never drag_off 'event 8'
never drag_off 'tDlg'

# Away and back before the pen is lifted: the button is used after all.
run drag_back 'down @Dial\nmove 400 400\nmove @Dial\nup @Dial\nexpect-form tDlg\nkey Escape\n'
saw drag_back 'tMai event 8 Dial value=0'
saw drag_back 'dialog CANC Digi=""'

# Down on the check box, lifted on Dialog: neither is used, the box stays
# clear.
run cross 'down @Chek\nmove @Dial\nup @Dial\nexpect-form tMai\ndump cross\n'
never cross 'event 8'
expect_control cross Chek 'value=0'

# Taps: the box ticks and clears, a pushbutton of a group takes the group's
# choice from the other, the lone pushbutton toggles.
run taps 'tap @Chek\ndump ticked\ntap @Chek\ntap @PshB\ntap @Tggl\ndump taps\n'
saw taps 'tMai event 8 Chek value=1'
saw taps 'tMai event 8 Chek value=0'
saw taps 'tMai event 8 PshB value=1'
expect_control ticked Chek 'value=1'
expect_control taps Chek 'value=0'
expect_control taps PshA 'value=0'
expect_control taps PshB 'value=1'
expect_control taps Tggl 'value=1'

# The list's scroll column: its bottom line pages down, to the last page and
# no further, its top line pages up; the choice stays where it was.
run layout 'dump layout\n'
read -r x y w h < <(awk '$1 == "List" { print $3, $4, $5, $6 }' "$work/layout")
column=$((x + w - 4)) bottom=$((y + h - 4)) top=$((y + 4))
run column "tap $column $bottom\ndump page1\ntap $column $bottom\ntap $column $bottom\ndump last\ntap $column $top\ndump up\n"
expect_control page1 List 'value=0 top=4 '
expect_control last List 'value=0 top=6 '
expect_control up List 'value=0 top=2 '
never column 'event 8'

# The drag bar's knob follows the pen: each change while it is dragged is
# event 13, and lifting the pen uses the bar at the value it reached.
read -r x y w h < <(awk '$1 == "Drag" { print $3, $4, $5, $6 }' "$work/layout")
middle=$((y + h / 2))
run drag "down $((x + 4)) $middle\nmove $((x + w / 4)) $middle\nmove $((x + w / 2)) $middle\nup $((x + w / 2)) $middle\ndump dragged\n"
[ "$(grep -c '^tMai event 13 Drag' "$work/drag.out")" -ge 2 ] || fail "drag: fewer than two changes: $(cat "$work/drag.out")"
grep -q '^tMai event 8 Drag value=[1-9]' "$work/drag.out" || fail "drag: not used with its new value: $(cat "$work/drag.out")"
expect_control dragged Drag 'value=[1-9]'

[ "$failures" = 0 ] && echo "forms_pen: ok"
exit "$failures"
