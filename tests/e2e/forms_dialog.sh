#!/usr/bin/env bash
# The test screen's dialog, as a user meets it: it stacks over the screen,
# takes the pen and the keys while it is open, gives the focus back to the
# field that had it, closes with Enter and Escape, runs on keys alone, keeps
# its number field to four digits, and is laid out again with the screen
# under it when the screen changes size.
# Arguments: the program (the forms' driver lies in tests/ beside it).
set -uo pipefail
source "$(dirname "$0")/forms/common.bash" forms_dialog "$1"

# control DUMP FORM TAG: the control's line in that form of the dump.
control() {
  awk -v form="$2" -v tag="$3" '$1 != "" && $1 !~ /^ / && /^[A-Z]/ { inside = ($2 == form) }
    inside && $1 == tag { print; exit }' "$work/$1"
}
expect_control() {
  local line; line=$(control "$1" "$2" "$3")
  [[ "$line" =~ $4 ]] || fail "dump $1: $2's $3 is '$line', not like '$4'"
}

# The dialog opened from a field on the screen: it lies over the screen,
# its selected number field has the focus, and the screen under it keeps
# its controls but takes no pen; closed, it gives the focus back to the
# screen's field, which goes on taking what is typed.
run layout 'dump layout\n'
read -r x y w h < <(control layout tMai Chek | awk '{ print $3, $4, $5, $6 }')
run stack "tap @Note\ntap @Dial\nexpect-form tDlg\ndump open\ntap $((x + w / 2)) $((y + h / 2))\nkey Escape\nexpect-form tMai\ndump closed\ntype Z\ndump typed\n"
[ "$(grep -c '^FORM' "$work/open")" = 2 ] || fail "stack: not two forms open: $(cat "$work/open")"
head -1 "$work/open" | grep -q '^FORM tDlg ' || fail "stack: the dialog is not on top: $(head -1 "$work/open")"
expect_control open tDlg Digi ' focused '
expect_control open tMai Chek 'value=0'
never stack 'tMai event 8 Chek'
grep -q '^tDlg event 5 ' "$work/stack.out" || fail "stack: the dialog was not told of the tap outside it: $(cat "$work/stack.out")"
saw stack 'dialog CANC Digi=""'
[ "$(grep -c '^FORM' "$work/closed")" = 1 ] || fail "stack: the dialog stayed: $(cat "$work/closed")"
expect_control closed tMai Note ' focused '
expect_control typed tMai Note '"helloZ"$'

# Enter chooses OK, Escape Cancel, with a number typed or without one.
run enter 'tap @Dial\ntype 12\nkey Enter\nexpect-form tMai\n'
saw enter 'tDlg event 8 OKAY value=0'
saw enter 'dialog OKAY Digi="12"'
run escape 'tap @Dial\nkey Escape\nexpect-form tMai\n'
saw escape 'dialog CANC Digi=""'
run escape_typed 'tap @Dial\ntype 12\nkey Escape\nexpect-form tMai\n'
saw escape_typed 'tDlg event 8 CANC value=0'
saw escape_typed 'dialog CANC Digi="12"'

# The number field lets in digits only, and four of them.
run digits 'tap @Dial\ntype 1a2b345\ndump digits\nkey Enter\n'
expect_control digits tDlg Digi '"1234"$'
saw digits 'dialog OKAY Digi="1234"'

# Keys alone: Tab to the screen's field and on to the button, Home (the
# select key) opens the dialog, its field has the focus, Tab to the text
# field, whose words the typing replaces, and Enter.
run keys 'key Tab\nkey Tab\nkey Home\nexpect-form tDlg\ntype 42\nkey Tab\ntype new words\ndump keys\nkey Enter\nexpect-form tMai\n'
saw keys 'tMai event 8 Dial value=0'
expect_control keys tDlg Digi '"42"$'
expect_control keys tDlg Text ' focused .*"new words"$'
saw keys 'dialog OKAY Digi="42"'
never keys 'tMai event 8 Note'

# A new screen size lays out every open form again: each inside the new
# screen, each control inside its form, and the dialog still on top.
run resize 'tap @Dial\ndump before\nresize 320x480\ndump after\nkey Escape\ndump back\n' --screen 480x640
for dump in before after back; do
  screen=480x640; [ "$dump" = before ] || screen=320x480
  awk -v screen="$screen" '
    BEGIN { split(screen, side, "x") }
    /^FORM/ { fx = $5; fy = $6; fw = $7; fh = $8; ++forms
      if (fx < 0 || fy < 0 || fx + fw > side[1] || fy + fh > side[2]) { print "form outside " screen ": " $0; bad = 1 } }
    /^  / && $1 != "title" { x = $3; y = $4; w = $5; h = $6
      if (x < 0 || y < 0 || x + w > fw || y + h > fh) { print "control outside its form: " $0; bad = 1 } }
    END { if (!forms) { print "no forms"; bad = 1 }; exit bad }
  ' "$work/$dump" >"$work/bad" || fail "resize, dump $dump: $(cat "$work/bad")"
done
head -1 "$work/after" | grep -q '^FORM tDlg .* 300 [0-9]* scale' || fail "resize: the dialog was not fitted to 320 wide: $(head -1 "$work/after")"
grep -q '^FORM tMai 100 at 0 0 320 480 ' "$work/after" || fail "resize: the screen was not laid out again: $(cat "$work/after")"
[ "$(control before tDlg OKAY)" != "$(control after tDlg OKAY)" ] || fail "resize: the dialog's OK did not move"
saw resize 'dialog CANC Digi=""'

[ "$failures" = 0 ] && echo "forms_dialog: ok"
exit "$failures"
