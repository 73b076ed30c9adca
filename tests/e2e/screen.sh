#!/usr/bin/env bash
# The screen of the real program: headless scripts drive the pen and the
# keys and save screenshots; the window under a virtual X server shows the
# same pixels as the headless screenshot, scaled by --zoom.
# Arguments: the program, the xwindow helper.
set -uo pipefail
program=$1
xwindow=$2
work=$(mktemp -d)
running=
xvfb=
trap 'kill $running $xvfb 2>/dev/null; rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# run STATUS STDERR-PATTERN SCRIPT-TEXT [OPTIONS...]
run() {
  local want=$1 pattern=$2 script=$3; shift 3
  printf '%b' "$script" >"$work/script"
  timeout 20 "$program" --data "$work/data" --headless "$work/script" "$@" 2>"$work/err" >"$work/out"
  local got=$?
  if [ "$got" -ne "$want" ] || { [ -n "$pattern" ] && ! grep -q -- "$pattern" "$work/err"; }; then
    fail "script '$script' $*: status $got (wanted $want)"; cat "$work/err"
  fi
}

size_of() { identify -format '%wx%h' "$1" 2>/dev/null; }

# Every input command, then screenshots. The trace of --verbose names each
# event the program received: each command must have sent its own, in
# order, and nothing else (the program's own timers and paints aside).
run 0 "" "tap 10 20\ndown 300 400\nmove 305 405\nup 306 406\ntap 307 407\nkey Enter\nkey Ctrl+S\nkey Shift+a\nkey F2\ntype Té\nfocus\nblur\nminimise\nrestore\nresize 320x480\nwait 500\nshot $work/resized.png\nresize 480x640\nshot $work/shot.png\nquit\n" --verbose
grep '^quillometer: event ' "$work/err" | grep -v -e ' timer ' -e ' paint$' | sed 's/^quillometer: event //' >"$work/trace"
cat >"$work/wanted" <<'TRACE'
pen-down 10 20
pen-up 10 20
pen-down 300 400
pen-move 305 405
pen-up 306 406
pen-down 307 407 double
pen-up 307 407
key-down 13
char 13
key-up 13
key-down 162 mod 2
key-down 83 mod 2
char 19 mod 2
key-up 83 mod 2
key-up 162 mod 2
key-down 160 mod 1
key-down 65 mod 1
char 65 mod 1
key-up 65 mod 1
key-up 160 mod 1
key-down 113
key-up 113
char 84
char 233
focus
blur
minimise
restore
size 320 480
size 480 640
close
TRACE
diff "$work/wanted" "$work/trace" >"$work/trace.diff" || { fail "the input commands sent other events than they should"; cat "$work/trace.diff"; }
[ "$(size_of "$work/resized.png")" = 320x480 ] || fail "the screenshot after resize 320x480 is $(size_of "$work/resized.png")"
[ "$(size_of "$work/shot.png")" = 480x640 ] || fail "the screenshot is not 480x640: $(size_of "$work/shot.png")"
run 0 "" "shot $work/small.png\n" --screen 240x320
# What a window shows at its start, untouched, for the comparison below.
run 0 "" "wait 300\nshot $work/fresh.png\n"
[ "$(size_of "$work/small.png")" = 240x320 ] || fail "the screenshot of --screen 240x320 is $(size_of "$work/small.png")"

run 1 "script line 1: tap needs X and Y inside the 480x640 screen" 'tap 480 10\n'
run 1 "script line 2: move needs the pen down" 'tap 1 1\nmove 2 2\n'
run 1 "script line 1: unknown key 'Hyper'" 'key Hyper\n'
run 1 "script line 1: shot: cannot write" "shot $work/no/such/folder/x.png\n"
run 1 "script line 1: resize needs a size WxH, each side 100 to 4096" 'resize 99x200\n'
run 1 "script line 1: resize needs a size WxH" 'resize 200x300x\n'
run 1 "script line 1: focus takes no arguments" 'focus now\n'

# The window, twice the size, shows what the headless screenshot holds.
Xvfb -displayfd 3 -screen 0 1280x1400x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.err" &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
if [ ! -s "$work/display" ]; then
  fail "Xvfb did not start"; cat "$work/xvfb.err"
else
  export DISPLAY=":$(head -n 1 "$work/display")"
  "$program" --data "$work/window" --zoom 2 2>"$work/window.err" &
  running=$!
  convert "$work/fresh.png" -scale 200% "$work/shot2.png"
  # The window may be captured before its first frame reaches it: look again.
  differing=unknown
  for _ in $(seq 100); do
    if [ "$("$xwindow" count Quillometer 2>/dev/null)" = 1 ] && import -window Quillometer "$work/window.png" 2>/dev/null; then
      differing=$(compare -metric AE "$work/shot2.png" "$work/window.png" null: 2>&1)
      [ "$differing" = 0 ] && break
    fi
    sleep 0.1
  done
  [ "$(size_of "$work/window.png")" = 960x1280 ] || fail "the window is $(size_of "$work/window.png"), not 960x1280"
  [ "$differing" = 0 ] || { fail "$differing pixels of the window differ from the headless screenshot"; cat "$work/window.err"; }
  "$xwindow" close Quillometer >/dev/null 2>&1
  timeout 20 tail --pid="$running" -f /dev/null || fail "the program did not end after its window closed"
  running=
fi

[ "$failures" -eq 0 ] && echo "screen: ok"
exit "$failures"
