#!/usr/bin/env bash
# Start-up to the first frame in a window, under a virtual X server: starts
# the program RUNS times (10 unless given) on fresh data folders and prints,
# for each, the milliseconds from the moment it was started to the moment
# its first frame reached the server (the program's --verbose trace says
# when), then the median and the worst. Counts the windows the X server
# saw created for it: one a start. With "warm" every run uses one data
# folder that a first run, not counted, filled: the forms cache is warm.
# Arguments: the program [RUNS] [warm].
set -uo pipefail
program=$1
runs=${2:-10}
warm=${3:-}
work=$(mktemp -d)
xvfb=
running=
xev=
trap 'kill $running $xev $xvfb 2>/dev/null; rm -rf "$work"' EXIT

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.err" &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "Xvfb did not start"; cat "$work/xvfb.err"; exit 1; }
export DISPLAY=":$(head -n 1 "$work/display")"
stdbuf -oL xev -root -event substructure >"$work/xev" 2>/dev/null &
xev=$!
sleep 0.5

folder_of() { if [ "$warm" = warm ]; then echo "$work/data"; else echo "$work/data$1"; fi; }
if [ "$warm" = warm ]; then
  printf 'wait 500\nquit\n' | "$program" --data "$work/data" --headless - >/dev/null 2>&1
fi
times=()
for run in $(seq "$runs"); do
  started=$(date +%s%3N)
  "$program" --data "$(folder_of "$run")" --verbose 2>"$work/err$run" &
  running=$!
  shown=
  for _ in $(seq 200); do
    shown=$(sed -n 's/.*first frame shown at \([0-9]*\) ms.*/\1/p' "$work/err$run")
    [ -n "$shown" ] && break
    sleep 0.01
  done
  kill -TERM "$running" 2>/dev/null
  wait "$running" 2>/dev/null
  running=
  [ -n "$shown" ] || { echo "run $run: no first frame"; cat "$work/err$run"; exit 1; }
  times+=($((shown - started)))
  echo "run $run: first frame after $((shown - started)) ms"
done
sleep 0.3
sorted=$(printf '%s\n' "${times[@]}" | sort -n)
echo "median $(echo "$sorted" | sed -n "$(( (runs + 1) / 2 ))p") ms, worst $(echo "$sorted" | tail -n 1) ms"
echo "windows created: $(grep -c '^CreateNotify' "$work/xev"), mapped: $(grep -c '^MapNotify' "$work/xev") for $runs starts"
