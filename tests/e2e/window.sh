#!/usr/bin/env bash
# The program in a real window under a virtual X server: the title, the
# single instance, a close through the window's close button, and the
# window taken away by another program: destroyed, or its connection to the
# server killed (xkill). Each way the program stops as usual: it saves its
# preferences and frees the instance lock.
# Arguments: the program, the xwindow helper.
set -euo pipefail
program=$1
xwindow=$2
work=$(mktemp -d)
first=
xvfb=
xev=
trap 'kill $first $xev $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT
title=Quillometer

# A virtual X server of our own; it picks a free display number itself, so
# parallel runs never collide.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.err" &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "FAIL: Xvfb did not start"; cat "$work/xvfb.err"; exit 1; }
export DISPLAY=":$(head -n 1 "$work/display")"

fail() { echo "FAIL: $*"; cat "$work/first.err" 2>/dev/null || true; exit 1; }

wait_for() {  # wait_for SECONDS COMMAND...: until the command succeeds
  local tries=$(( $1 * 10 )); shift
  for _ in $(seq "$tries"); do "$@" && return 0; sleep 0.1; done
  return 1
}
window_count() { [ "$("$xwindow" count "$title")" = "$1" ]; }
# Without a server that answers, SDL would fall back to a window nobody sees.
wait_for 10 window_count 0 || fail "the X server on $DISPLAY does not answer"

# The window is created and mapped once: a second one would cost time
# before the first frame and lose a close request sent to the first.
stdbuf -oL xev -root -event substructure >"$work/xev" 2>/dev/null &
xev=$!
sleep 0.3
"$program" --data "$work" --verbose 2>"$work/first.err" &
first=$!
wait_for 20 window_count 1 || fail "no window titled $title"
wait_for 10 grep -q "first frame shown" "$work/first.err" || fail "no first frame"
sleep 0.3
kill "$xev"
xev=
created=$(grep -c '^CreateNotify' "$work/xev" || true)
mapped=$(grep -c '^MapNotify' "$work/xev" || true)
destroyed=$(grep -c '^DestroyNotify' "$work/xev" || true)
[ "$created/$mapped/$destroyed" = 1/1/0 ] ||
  fail "the start created $created windows, mapped $mapped and destroyed $destroyed (wanted 1, 1 and 0)"
[ -S "$work/quillometer/quillometer.sock" ] || fail "the running copy does not listen"

timeout 20 "$program" --data "$work" || fail "second start ended with status $?"
# The running copy raises its window meanwhile; a window manager-less
# server may show it unmapped for a moment while it does.
wait_for 10 window_count 1 || fail "the second start left $("$xwindow" count "$title") windows"
wait_for 10 grep -q "coming to the front" "$work/first.err" || fail "the first copy was not asked to come to the front"

"$xwindow" close "$title" || fail "the window could not be asked to close"
status=0
timeout 20 tail --pid="$first" -f /dev/null || fail "the program did not end after its window closed"
wait "$first" || status=$?
[ "$status" -eq 0 ] || fail "closing the window ended the program with status $status"
[ ! -e "$work/quillometer/quillometer.sock" ] || fail "the socket was left behind"

window_id() { xwininfo -name "$title" 2>/dev/null | awk '/Window id:/ {print $4}'; }

# lost_window HOW: starts a copy on a data folder of its own, takes its
# window away as HOW says, and checks that the program stopped as it always
# does.
lost_window() {
  local how=$1 data="$work/$1"
  "$program" --data "$data" --verbose 2>"$work/first.err" &
  first=$!
  wait_for 20 window_count 1 || fail "$how: no window titled $title"
  # Said once the window is watched; a kill before that ends the program
  # the way Xlib ends it.
  wait_for 20 grep -q "window opened" "$work/first.err" || fail "$how: the window was not reported open"
  case $how in
    destroyed) "$xwindow" destroy "$title" || fail "$how: the window could not be destroyed" ;;
    killed) xkill -id "$(window_id)" >/dev/null || fail "$how: xkill found no window" ;;
  esac
  timeout 20 tail --pid="$first" -f /dev/null || fail "$how: the program did not end"
  status=0
  wait "$first" || status=$?
  first=
  [ "$status" -eq 0 ] || fail "$how: the program ended with status $status"
  [ -s "$data/quillometer/Saved_Preferences_Qlmr" ] || fail "$how: the preferences were not saved"
  [ ! -e "$data/quillometer/quillometer.sock" ] || fail "$how: the socket was left behind"
  flock -n "$data/quillometer/quillometer.lock" true || fail "$how: the instance lock is still held"
}

lost_window destroyed
lost_window killed
echo "window: ok"
