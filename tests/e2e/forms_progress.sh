#!/usr/bin/env bash
# The progress box as a user meets it: a test job on the test screen
# (the key F5) shows it over the screen and runs to its end; a tap on its
# Stop button aborts the job at the next step, a tap beside the button does
# not, and neither reaches the screen under it; closed, the box leaves the
# screen as it found it.
# Arguments: the program (the forms' driver lies in tests/ beside it).
set -uo pipefail
source "$(dirname "$0")/forms/common.bash" forms_progress "$1"

for screen in 240x320 480x640; do
  run "done_$screen" "shot $work/before_$screen.png\nkey F5\nwait 10000\nshot $work/after_$screen.png\n" --screen "$screen"
  saw "done_$screen" 'progress done'
  read -r x y < <(awk '$1 == "progress" && $2 == "button" { print $3, $4 }' "$work/done_$screen.out")
  [ -n "${x:-}" ] || { fail "$screen: the job wrote no button"; continue; }

  run "stop_$screen" "key F5\nwait 500\ntap $x $y\nwait 200\n" --screen "$screen"
  grep -qx 'progress aborted at [0-9]*' "$work/stop_$screen.out" ||
    fail "stop_$screen: the tap on Stop aborted nothing: $(cat "$work/stop_$screen.out")"
  never "stop_$screen" 'progress done'
  never "stop_$screen" 'tMai event 5'

  run "beside_$screen" "key F5\nwait 500\ntap $((x - 60)) $y\nwait 10000\n" --screen "$screen"
  saw "beside_$screen" 'progress done'
  never "beside_$screen" 'tMai event 5'
done

# The pictures are compared as the pixels of the screen, not the files'
# bytes: the box's saved pixels are put back where they were.
python3 - "$work" <<'PY' || fail "the screen after the job differs from the one before"
import sys, zlib, struct
def pixels(path):
    data = open(path, "rb").read()
    chunks, at = [], 8
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        if kind == b"IDAT": chunks.append(data[at + 8:at + 8 + length])
        at += 12 + length
    return zlib.decompress(b"".join(chunks))
for screen in ("240x320", "480x640"):
    if pixels(f"{sys.argv[1]}/before_{screen}.png") != pixels(f"{sys.argv[1]}/after_{screen}.png"):
        print(screen); sys.exit(1)
PY

[ "$failures" = 0 ] && echo "forms_progress: ok"
exit "$failures"
