#!/usr/bin/env bash
# The menus of the test screen (its bar tEdt: "Edit" at the right end, "Test"
# left of it): opened by the menu key (Apps) or a tap on a dialog's title
# row, moved by the arrows, chosen with Enter, a shortcut letter or the pen,
# left with Escape or a tap outside; opened again on the menu and row they
# were left on; a Control-letter runs its item without opening them, and one
# that no item has is typed, for the handler's keys.
# Arguments: the program (the forms' driver lies in tests/ beside it).
set -uo pipefail
source "$(dirname "$0")/forms/common.bash" forms_menus "$1"

# name | script | the command chosen (- for none)
cases='up-from-none|key Apps\nkey Up\nkey Enter|UNDO
up-twice|key Apps\nkey Up\nkey Up\nkey Enter|CUTT
down-from-none|key Apps\nkey Down\nkey Enter|PSTE
up-wraps-to-none|key Apps\nkey Up\nkey Up\nkey Up\nkey Up\nkey Up\nkey Enter|-
left-menu|key Apps\nkey Left\nkey Up\nkey Enter|Frst
down-skips-separator|key Apps\nkey Left\nkey Down\nkey Down\nkey Enter|Thrd
up-skips-separator|key Apps\nkey Left\nkey Up\nkey Up\nkey Enter|Scnd
tab-wraps-right|key Apps\nkey Tab\nkey Up\nkey Enter|Frst
page-down-stays|key Apps\nkey Down\nkey PageDown\nkey PageDown\nkey PageDown\nkey PageDown\nkey Enter|UNDO
page-up-moves-right|key Apps\nkey Left\nkey PageUp\nkey Up\nkey Enter|UNDO
letter-any-menu|key Apps\ntype y|Frth
letter-case|key Apps\nkey Shift+T|Thrd
enter-none|key Apps\nkey Enter|-
escape|key Apps\nkey Up\nkey Escape|-
backspace|key Apps\nkey Up\nkey Backspace|-
menu-key-closes|key Apps\nkey Up\nkey Apps|-
ctrl-shortcut|key Ctrl+T|Thrd'
while IFS='|' read -r name keys chosen; do
  run "$name" "$keys\ntap @Chek\n"
  if [[ $chosen == - ]]; then never "$name" 'event 10'
  else saw "$name" "tMai event 10 $chosen"; fi
  # Closed, the menus leave the screen's pen to the screen.
  saw "$name" 'tMai event 8 Chek value=1'
done <<<"$cases"

run ctrl-unbound 'key Ctrl+Q\n'
never ctrl-unbound 'event 10'
saw ctrl-unbound 'tMai event 9 17'

# The menu and the row the menus were left on come back at the next
# opening, whether left with Escape or by a choice.
run remembered 'key Apps\nkey Left\nkey Down\nkey Down\nkey Escape\nkey Apps\nkey Enter\nkey Apps\nkey Down\nkey Enter\n'
sed -n '/event 10/p' "$work/remembered.out" >"$work/remembered.chosen"
printf 'tMai event 10 Thrd\ntMai event 10 Scnd\n' | cmp -s - "$work/remembered.chosen" ||
  fail "remembered: chose $(cat "$work/remembered.chosen")"

# The pen at 240 x 320 (U 384, text lines 11 pixels, the bar 14 high at y
# 306): "Edit" is at x 198..239 and its pull-down at x 117..236 with the
# rows, bottom up, Undo 294..304, Cut 283..293, Copy 272..282, Paste
# 261..271; "Test" is at x 156..197.
small='resize 240x320\n'
run tap-item "${small}key Apps\ntap 150 288\n"
saw tap-item 'tMai event 10 CUTT'
run tap-title "${small}key Apps\ntap 177 313\ntap 150 300\n"
saw tap-title 'tMai event 10 Frst'
run tap-outside "${small}key Apps\nkey Up\ntap 60 150\ntap @Chek\n"
never tap-outside 'event 10'
never tap-outside 'event 6 60 150'
saw tap-outside 'tMai event 8 Chek value=1'
# A press begun on an item keeps the menus open when dragged outside; its
# lifting chooses the row last under it.
run drag "${small}key Apps\ndown 150 300\nmove 60 150\nmove 150 288\nup 150 288\n"
saw drag 'tMai event 10 CUTT'
never drag 'event 10 UNDO'
run drag-out "${small}key Apps\ndown 150 300\nmove 60 150\nup 60 150\n"
saw drag-out 'tMai event 10 UNDO'

# A dialog's title row opens the dialog's menus with a tap.
run dialog 'resize 480x640\ntap @Dial\nexpect-form tDlg\ntap 240 490\nkey Up\nkey Enter\nexpect-form tDlg\nkey Escape\n'
saw dialog 'tDlg event 10 UNDO'

# The program's own bar Main over its first form: Control-Y runs Sync
# without opening the menus; the menu key opens Tools, where "y" chooses
# Synchronize... too; Left goes to Options, where Up and Enter choose its
# first item; the pen on Tools' bottom row (Exit) ends the program.
shipped() {  # NAME SCRIPT
  QLM_TEST_PROGRAM="$1" QLM_TEST_FORM=Main QLM_TEST_MENU=Main run "$2" "$3"
}
program=$1
shipped "$program" main-ctrl 'key Ctrl+Y\nkey Escape\n'
saw main-ctrl 'Main event 10 Sync'
shipped "$program" main-letter 'key Apps\ntype y\nkey Escape\n'
saw main-letter 'Main event 10 Sync'
shipped "$program" main-left 'key Apps\nkey Left\nkey Up\nkey Enter\nkey Escape\n'
saw main-left 'Main event 10 Iden'
# At 240 x 320 Tools' pull-down ends one pixel above the bar at y 306,
# its bottom row (Exit) 11 pixels high.
shipped "$program" main-pen 'resize 240x320\nkey Apps\ntap 60 300\n'
saw main-pen 'Main event 10 EXIT'
saw main-pen 'result STOP'

exit "$failures"
