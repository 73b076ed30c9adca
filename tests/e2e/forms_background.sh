#!/usr/bin/env bash
# The test screen in the background, on the settable clock: minimised for
# more than 180 s the program stops by itself; minimised for less, or
# restored in time, it goes on, and input it is given while minimised
# counts the 180 s again from that moment; a window that only lost the focus is still
# in sight and goes on however long it waits.
# Arguments: the program (the forms' driver lies in tests/ beside it).
set -uo pipefail
source "$(dirname "$0")/forms/common.bash" forms_background "$1"

run() {
  local name=$1 script=$2; shift 2
  printf '%b' "$script" >"$work/$name.script"
  timeout 20 "$driver" --data "$work/data" --headless "$work/$name.script" "$@" >"$work/$name.out" 2>"$work/$name.err" ||
    fail "$name: the driver ended with $?: $(cat "$work/$name.err")"
}

# The tap after the wait shows whether the program was still running: a
# stopped one reads no more of its script.
# name | what happens before the tap | whether the program still runs
cases='minimised|minimise\nwait 181000|stopped
minimised-with-dialog|tap @Dial\nminimise\nwait 181000|stopped
minimised-briefly|minimise\nwait 179000|runs
restored-in-time|minimise\nwait 120000\nrestore\nwait 120000|runs
minimised-again|minimise\nwait 120000\nrestore\nminimise\nwait 120000|runs
key-while-minimised|minimise\nwait 1000\nkey A\nwait 181000|stopped
counted-from-the-key|minimise\nwait 100000\nkey A\nwait 120000|runs
blurred|blur\nwait 181000|runs
blurred-long|blur\nwait 900000|runs'
while IFS='|' read -r name before state; do
  run "$name" "$before\ntap @Chek\nwait 100\n"
  saw "$name" "result STOP"
  if [ "$state" = stopped ]; then
    never "$name" "event 8 Chek"
  else
    saw "$name" "tMai event 8 Chek value=1"
  fi
done <<<"$cases"
# With the dialog open the stop ends the dialog first, then the screen.
saw minimised-with-dialog 'dialog STOP Digi=""'

[ "$failures" = 0 ] && echo "forms_background: ok"
exit "$failures"
