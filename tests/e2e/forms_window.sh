#!/usr/bin/env bash
# The test forms in a real window under a virtual X server: the mouse and
# the keyboard reach the controls as they do in the headless runs, and a
# dialog opened by a click is filled in and confirmed with the keys.
# Arguments: the program (the test driver lies beside it), the xwindow helper.
set -uo pipefail
driver=$(dirname "$1")/tests/formdriver
xwindow=$2
work=$(mktemp -d)
running=
xvfb=
trap 'kill $running $xvfb 2>/dev/null; rm -rf "$work"' EXIT
title="Form Driver"
fail() { echo "FAIL: $*"; echo "--- events:"; cat "$work/out"; exit 1; }

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.err" &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "FAIL: Xvfb did not start"; cat "$work/xvfb.err"; exit 1; }
export DISPLAY=":$(head -n 1 "$work/display")"

wait_for() {  # wait_for SECONDS COMMAND...: until the command succeeds
  local tries=$(( $1 * 10 )); shift
  for _ in $(seq "$tries"); do "$@" && return 0; sleep 0.1; done
  return 1
}
shown() { [ "$("$xwindow" count "$title")" = 1 ]; }
said() { grep -q -- "$1" "$work/out"; }
clicks_on_two() { [ "$(grep -c "tAlr event 8 aTwo" "$work/out")" -ge "$1" ]; }

"$driver" --data "$work/data" >"$work/out" 2>"$work/err" &
running=$!
wait_for 10 shown || fail "the driver's window did not appear"
wait_for 10 said "tMai event 2" || fail "the form did not open"

# The check box, clicked: it is used and ticked.
"$xwindow" click "$title" 20 60
wait_for 5 said "tMai event 8 Chek value=1" || fail "the click on the check box was not seen"

# Typing reaches the form as keys, one event a character.
"$xwindow" click "$title" 60 35
"$xwindow" type "$title" "Hi"
wait_for 5 said "tMai event 9 105" || fail "the typed text did not arrive"

# The dialog: opened by a click, filled in and confirmed by the keyboard.
"$xwindow" click "$title" 170 38
wait_for 5 said "tDlg event 2" || fail "the dialog did not open"
"$xwindow" type "$title" "12x34"
"$xwindow" key "$title" Return
wait_for 5 said 'dialog OKAY Digi="1234"' || fail "the dialog did not end with OK and four digits"

# The menus: the menu key opens them, Up and Enter choose the Edit menu's
# first item; Control-T runs the Test menu's item without opening them.
"$xwindow" key "$title" Menu
"$xwindow" key "$title" Up
"$xwindow" key "$title" Return
wait_for 5 said "tMai event 10 UNDO" || fail "the menu key and Enter ran no Undo"
"$xwindow" key "$title" ctrl+t
wait_for 5 said "tMai event 10 Thrd" || fail "Control-T ran no Third"
# The desktop's clipboard: digits typed at the end of the screen's field,
# selected with Shift and the arrows, copied, and pasted into the dialog.
"$xwindow" click "$title" 118 35
"$xwindow" type "$title" "42"
"$xwindow" key "$title" shift+Left
"$xwindow" key "$title" shift+Left
"$xwindow" key "$title" ctrl+c
wait_for 5 said "tMai event 10 COPY" || fail "Control-C ran no copy"
"$xwindow" click "$title" 170 38
wait_for 5 said "tDlg event 2.*" || fail "the dialog did not open again"
"$xwindow" key "$title" ctrl+v
"$xwindow" key "$title" Return
wait_for 5 said 'dialog OKAY Digi="42"' || fail "the pasted digits did not reach the dialog"

"$xwindow" close "$title" >/dev/null
wait_for 10 said "result STOP" || fail "closing the window did not stop the form"
timeout 10 tail --pid="$running" -f /dev/null || fail "the driver did not end"
running=

# An alert raised by a click answers Enter with its first button and Escape
# with its escape button.
: >"$work/out"
QLM_TEST_FORM=tAlr "$driver" --data "$work/data" >"$work/out" 2>"$work/err" &
running=$!
wait_for 10 shown || fail "the alert screen's window did not appear"
wait_for 10 said "tAlr event 2" || fail "the alert screen did not open"
# The button Two stands at 91,1 and is 72 x 24.
"$xwindow" click "$title" 127 13
wait_for 5 said "tAlr event 8 aTwo" || fail "the click on Two was not seen"
"$xwindow" key "$title" Return
wait_for 5 said "alert aTwo answer 0" || fail "Enter did not answer the alert with its first button"
"$xwindow" click "$title" 127 13
wait_for 5 clicks_on_two 2 || fail "the second click on Two was not seen"
"$xwindow" key "$title" Escape
wait_for 5 said "alert aTwo answer 1" || fail "Escape did not answer the alert with its escape button"
"$xwindow" close "$title" >/dev/null
timeout 10 tail --pid="$running" -f /dev/null || fail "the alert screen did not end"
running=

# The library's pickers, as the program runs them: the pen on a step
# button or a day, and the keys alone. center DUMP TAG: the window point
# of a control in a headless run's dump of the same screen.
center() {
  awk -v tag="$2" '/^FORM / { fx = $5; fy = $6 } $1 == tag { print fx + $3 + int($5 / 2), fy + $4 + int($6 / 2); exit }' "$1"
}
picker() {  # NAME SCRIPT-ACTIONS CLOCK PROGRAM ENV...: the picker in the window
  local name=$1 actions=$2 clock=$3 shipped=$4
  shift 4
  printf 'wait 100\ndump %s\nkey Escape\n' "$work/$name.dump" >"$work/$name.script"
  env QLM_TEST_PROGRAM="$shipped" "$@" "$driver" --data "$work/data" --clock "$clock" --headless "$work/$name.script" >/dev/null
  : >"$work/out"
  env QLM_TEST_PROGRAM="$shipped" "$@" "$driver" --data "$work/data" --clock "$clock" >"$work/out" 2>"$work/err" &
  running=$!
  wait_for 10 shown || fail "$name: the picker's window did not appear"
  sleep 0.3
  eval "$actions"
  timeout 10 tail --pid="$running" -f /dev/null || fail "$name: the picker did not end"
  running=
}
program=$1
# The shipped forms come with the shipped name for the window.
title=Quillometer
picker time_pen 'read -r x y < <(center "$work/time_pen.dump" H1Up); "$xwindow" click "$title" "$x" "$y"
  "$xwindow" key "$title" Return' 24 "$program" QLM_TEST_PICKER="time 09:30"
said "time 0 19:30" || fail "time_pen: the step button did not step the hour"
picker time_keys '"$xwindow" type "$title" 0745; "$xwindow" key "$title" Return' 24 "$program" QLM_TEST_PICKER="time 09:30"
said "time 0 07:45" || fail "time_keys: the typed time was not taken"
picker date_pen 'read -r x y < <(center "$work/date_pen.dump" DY32); "$xwindow" click "$title" "$x" "$y"' 24 "$program" \
  QLM_TEST_PICKER=date QLM_TEST_DATE=12/30/2026
said "date picked 12/31/2026" || fail "date_pen: the day clicked was not picked"
picker date_keys '"$xwindow" key "$title" Right; "$xwindow" key "$title" Return' 24 "$program" \
  QLM_TEST_PICKER=date QLM_TEST_DATE=12/30/2026
said "date picked 12/31/2026" || fail "date_keys: the day chosen by the keys was not picked"

echo "forms_window: ok"
