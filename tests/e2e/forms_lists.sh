#!/usr/bin/env bash
# Lists on the test screen from the keyboard: the pop-up trigger's list is
# opened by a tap and chosen with the arrows and Enter, or a letter, or left
# with Escape; the screen's list moves its choice with the arrows and pages
# with Page Down and Page Up.
# Arguments: the program (the forms' driver lies in tests/ beside it).
set -uo pipefail
source "$(dirname "$0")/forms/common.bash" forms_lists "$1"

expect_control() {
  local line; line=$(grep -m1 "^  $2 " "$work/$1")
  [[ "$line" =~ $3 ]] || fail "dump $1: $2 is '$line', not like '$3'"
}

# name | keys after the tap on the trigger | the row chosen | the trigger's text
cases='down-enter|key Down\nkey Enter|1|Two
twice|key Down\nkey Down\nkey Enter|2|Three
up-wraps|key Up\nkey Enter|3|Four
letter|type t\ntype t\nkey Enter|2|Three
select-key|key Down\nkey Home|1|Two'
while IFS='|' read -r name keys row shown; do
  run "$name" "tap @Trig\n$keys\nexpect-form tMai\ndump $name\n"
  saw "$name" "tMai event 8 Pops value=$row"
  expect_control "$name" Trig "\"$shown\"$"
  expect_control "$name" Pops ' unusable '
done <<<"$cases"

# Escape leaves the list: no choice, the list and the trigger keep their
# row, the pen goes to the screen again, and the list opens again from that
# row.
run escape 'tap @Trig\nkey Down\nkey Escape\ndump escape\ntap @Chek\ntap @Trig\nkey Down\nkey Enter\ndump again\n'
grep -q 'Pops value=1' <(sed -n '1,/Chek/p' "$work/escape.out") && fail "escape: the list left was reported chosen: $(cat "$work/escape.out")"
expect_control escape Trig '"One"$'
expect_control escape Pops ' value=0 '
expect_control again Trig '"Two"$'
saw escape 'tMai event 8 Chek value=1'

# The pen: a tap on the open list's fourth row chooses it, a tap outside
# leaves it.
run pen_layout 'tap @Trig\ndump open\n'
expect_control open Pops ' value=0 "'
read -r x y w h < <(awk '$1 == "Pops" { print $3, $4, $5, $6 }' "$work/open")
run pen "tap @Trig\ntap $((x + 5)) $((y + h * 7 / 8))\ndump chosen\ntap @Trig\ntap $((x + w + 40)) $((y + h / 2))\ndump outside\n"
saw pen 'tMai event 8 Pops value=3'
expect_control chosen Trig '"Four"$'
expect_control outside Trig '"Four"$'
expect_control outside Pops ' unusable value=3 '

# Opened from the keyboard while the pen is held on the trigger: the pen
# lifted meanwhile is the form's, not a tap on the list, and the form is
# told of it as soon as the list closes, before the next tap.
run held 'down @Trig\nkey Home\nup 300 500\nkey Down\nkey Enter\ntap @Chek\ndump held\n'
sed -n '/Pops/,$p' "$work/held.out" | head -2 >"$work/held.after"
printf 'tMai event 8 Pops value=1\ntMai event 6 300 500\n' | cmp -s - "$work/held.after" ||
  fail "held: after the list: $(cat "$work/held.out")"
expect_control held Trig '"Two"$'
expect_control held Chek 'value=1'

# The screen's list: the tap chooses a row, Down and Up move the choice one
# row, Page Down shows the next page up to the last, Page Up goes back.
run list 'tap @List\ndump tapped\nkey Down\ndump down\nkey Up\nkey Up\ndump up\nkey PageDown\ndump page\nkey PageDown\nkey PageDown\ndump last\nkey PageUp\ndump back\n'
saw list 'tMai event 8 List value=2'
saw list 'tMai event 9 SCDN'
expect_control tapped List ' selected value=2 "'
expect_control down List ' selected value=3 "'
expect_control up List ' selected value=1 "'
expect_control page List ' value=1 top=4 '
expect_control last List ' value=1 top=6 '
expect_control back List ' value=1 top=2 '

[ "$failures" = 0 ] && echo "forms_lists: ok"
exit "$failures"
