#!/usr/bin/env bash
# Headless runs of the program: scripts, their errors, and the options.
# Arguments: the program (the window helper is not needed).
set -uo pipefail
program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# expect STATUS STDERR-PATTERN SCRIPT-TEXT [OPTIONS...]
expect() {
  local want=$1 pattern=$2 script=$3; shift 3
  printf '%b' "$script" >"$work/script"
  timeout 20 "$program" --data "$work/data" --headless "$work/script" "$@" 2>"$work/err" >"$work/out"
  local got=$?
  if [ "$got" -ne "$want" ] || { [ -n "$pattern" ] && ! grep -q -- "$pattern" "$work/err" "$work/out"; }; then
    echo "FAIL: script '$script' $*: status $got (wanted $want), output:"; cat "$work/err" "$work/out"
    failures=$((failures + 1))
  fi
}

expect 0 "" 'wait 1000\nquit\n'
expect 0 "" '# a comment\n\nwait 250\n'                 # the end of the script closes the program
expect 0 "" 'wait 86400000\nquit\n' --now "2026-12-18 09:00"  # a day passes at once
expect 1 "script line 2: unknown command 'tap-dance'" 'wait 10\ntap-dance\n'
expect 1 "script line 1: wait needs a number" 'wait soon\n'
expect 1 "script line 1: wait needs a number" 'wait -5\n'
expect 2 "unknown option '--colour'" '' --colour
expect 2 "bad value for --zoom" '' --zoom 0
expect 2 "bad value for --now" '' --now "2026-02-30 10:00"
expect 2 "bad value for --clock" '' --clock 13
expect 2 "bad value for --screen" '' --screen 20x20
expect 2 "needs a value" '' --data

timeout 20 "$program" --help >"$work/out" || { echo "FAIL: --help"; failures=$((failures + 1)); }
grep -q -- "--headless SCRIPT" "$work/out" || { echo "FAIL: --help lists no options"; failures=$((failures + 1)); }

timeout 20 "$program" --data "$work/data" --headless "$work/missing" 2>"$work/err"
[ $? -eq 2 ] && grep -q "cannot read the script" "$work/err" || { echo "FAIL: a missing script"; failures=$((failures + 1)); }

# A headless run never takes the instance lock.
[ ! -e "$work/data/quillometer/quillometer.lock" ] || { echo "FAIL: headless run took the lock"; failures=$((failures + 1)); }

[ "$failures" -eq 0 ] && echo "headless: ok"
exit "$failures"
