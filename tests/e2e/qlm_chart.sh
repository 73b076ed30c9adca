#!/usr/bin/env bash
# qlm report --png on a fresh data folder: two accounts of two categories
# timed with qlm tap over three days, then charts of a few kinds written as
# PNG files, each read back by Python's zlib (signature, header, the rows
# the asked size needs, every chunk's checksum) and by ImageMagick's
# identify where it is installed; the colours of bars and backgrounds; a
# size drawn as on a screen of that size; the legends printed instead of
# the series; and the refusals: a text kind, sizes outside 16 to 4096 or
# too many pixels, --size without --png, a range without data.
# Arguments: the program (qlm lies beside it) and the window helper (unused).
set -euo pipefail

qlm="$(dirname "$1")/qlm"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "qlm_chart: $*" >&2; exit 1; }

# at "YYYY-MM-DD HH:MM" STATUS ARGS...: qlm at that moment, ending so.
at() {
  local now=$1 want=$2; shift 2
  local got=0
  "$qlm" --data "$work/data" --clock 24 --now "$now" "$@" >"$work/out" 2>"$work/err" || got=$?
  [ "$got" = "$want" ] || fail "qlm $* ended with $got, not $want: $(cat "$work/err")"
}
run() { at "2026-03-06 12:00" "$@"; }
expect_out() { [ "$(cat "$work/out")" = "$1" ] || fail "expected '$1', got: $(cat "$work/out")"; }
expect_err() { grep -qF -- "$1" "$work/err" || fail "no '$1' in: $(cat "$work/err")"; }

# png_size FILE: "WxH" of a well-formed RGB PNG file, else a failure.
png_size() {
  python3 - "$1" <<'EOF' || fail "$1 is no PNG file"
import struct, sys, zlib
data = open(sys.argv[1], "rb").read()
if data[:8] != b"\x89PNG\r\n\x1a\n":
    sys.exit("no PNG signature")
at, chunks = 8, []
while at < len(data):
    length, kind = struct.unpack(">I4s", data[at:at + 8])
    body = data[at + 8:at + 8 + length]
    (crc,) = struct.unpack(">I", data[at + 8 + length:at + 12 + length])
    if zlib.crc32(kind + body) != crc:
        sys.exit(f"bad checksum of {kind!r}")
    chunks.append((kind, body))
    at += 12 + length
if chunks[0][0] != b"IHDR" or chunks[-1][0] != b"IEND":
    sys.exit("no header or no end")
width, height, depth, color = struct.unpack(">IIBB", chunks[0][1][:10])
if (depth, color) != (8, 2):
    sys.exit(f"depth {depth} colour type {color}, not 8-bit RGB")
rows = zlib.decompress(b"".join(body for kind, body in chunks if kind == b"IDAT"))
if len(rows) != height * (1 + 3 * width):
    sys.exit(f"{len(rows)} bytes of rows for {width}x{height}")
print(f"{width}x{height}")
EOF
}
expect_png() {
  local file=$1 size=$2
  [ "$(png_size "$file")" = "$size" ] || fail "$file is $(png_size "$file"), not $size"
  if command -v identify >/dev/null; then
    [ "$(identify -format '%wx%h' "$file")" = "$size" ] || fail "identify: $file is not $size"
  fi
}

run 0 account add Alpha --rate 60 --rounding 0 --min-bill 0 --min-task 0 --category "category a"
run 0 account add Bravo --rate 40 --rounding 0 --min-bill 0 --min-task 0

# Alpha 09:00-10:30 and Bravo 10:30-11:00 on 2 March; Bravo 14:00-16:00 on
# 3 March; Alpha 08:00-09:00 on 5 March.
for step in "2026-03-02 09:00 alpha" "2026-03-02 10:30 bravo" "2026-03-02 11:00 bravo" \
            "2026-03-03 14:00 bravo" "2026-03-03 16:00 bravo" \
            "2026-03-05 08:00 alpha" "2026-03-05 09:00 alpha"; do
  read -r day time name <<<"$step"
  at "$day $time" 0 tap "$name"
done

# Bars at the default size, a pie and daily stacked bars at chosen sizes;
# each prints its legend, not the series.
run 0 report --kind 13 --from 2026-03-02 --to 2026-03-05 --png "$work/hours.png"
expect_png "$work/hours.png" 480x560
expect_out "A. Alpha
B. Bravo"
# Colours where they must be: bar A in the first series colour (0xFF3333),
# bar B in the second (0x07B607), the chart's background left of the plot
# (0xAAFFFF) and the plot's (0xFFFFCC), each as near as 16-bit pixels come.
expect_pixel() {
  local file=$1 at=$2 want=$3
  command -v convert >/dev/null || return 0
  local got
  got=$(convert "$file" -format "%[fx:int(255*p{$at}.r)] %[fx:int(255*p{$at}.g)] %[fx:int(255*p{$at}.b)]" info:)
  python3 - "$got" "$want" <<'EOF' || fail "$file at $at is $got, not near $want"
import sys
got = [int(v) for v in sys.argv[1].split()]
want = [int(sys.argv[2][i:i + 2], 16) for i in (0, 2, 4)]
sys.exit(0 if all(abs(g - w) <= 8 for g, w in zip(got, want)) else 1)
EOF
}
expect_pixel "$work/hours.png" 120,476 FF3333
expect_pixel "$work/hours.png" 360,476 07B607
expect_pixel "$work/hours.png" 5,5 AAFFFF
expect_pixel "$work/hours.png" 470,300 FFFFCC
run 0 report --kind 11 --from 2026-03-02 --to 2026-03-05 --png "$work/pie.png" --size 240x320
expect_png "$work/pie.png" 240x320
expect_out "A. Category A
B. Unfiled"
# A picture of a size is what a screen of that size shows, text included,
# unless --screen names another screen.
run 0 --screen 240x320 report --kind 11 --from 2026-03-02 --to 2026-03-05 --png "$work/pie-screen.png" --size 240x320
cmp -s "$work/pie.png" "$work/pie-screen.png" || fail "--size 240x320 is not drawn as on a 240x320 screen"
run 0 --screen 480x640 report --kind 11 --from 2026-03-02 --to 2026-03-05 --png "$work/pie-large.png" --size 240x320
cmp -s "$work/pie.png" "$work/pie-large.png" && fail "--screen 480x640 did not change the picture's text"
run 0 report --kind 19 --from 2026-03-02 --to 2026-03-05 --png "$work/days.png" --size 640x480
expect_png "$work/days.png" 640x480
expect_out "A. Alpha
B. Bravo"
run 0 report --kind 12 --from 2026-03-02 --to 2026-03-05 --png "$work/edge.png" --size 16x4096
expect_png "$work/edge.png" 16x4096
# --out takes the legend.
run 0 report --kind 14 --from 2026-03-02 --to 2026-03-05 --png "$work/share.png" --out "$work/legend.txt"
[ -s "$work/out" ] && fail "--out also wrote to standard output"
[ "$(cat "$work/legend.txt")" = "A. Alpha
B. Bravo" ] || fail "legend in --out: $(cat "$work/legend.txt")"

# A range without data: the alert's text, exit 1, no file.
run 3 report --kind 19 --from 2026-04-01 --to 2026-04-02 --png "$work/empty.png"
expect_err "There is no data in the specified time range to chart."
[ -e "$work/empty.png" ] && fail "a picture of nothing was written"

run 2 report --kind 0 --from 2026-03-02 --to 2026-03-05 --png "$work/text.png"
expect_err "--png takes a chart kind (6 to 25), not 0"
for size in 15x100 100x4097 480 480x 0x0 -20x30 480x560x2 ax b; do
  run 2 report --kind 13 --from 2026-03-02 --to 2026-03-05 --png "$work/bad.png" --size "$size"
  expect_err "--size takes WxH, each side 16 to 4096 pixels, not '$size'"
done
run 2 report --kind 13 --from 2026-03-02 --to 2026-03-05 --png "$work/bad.png" --size 2048x2048
expect_err "is too large"
[ -e "$work/bad.png" ] && fail "a refused size wrote a picture"
run 2 report --kind 13 --from 2026-03-02 --to 2026-03-05 --size 240x320
expect_err "--size requires --png"
run 2 report --kind 13 --from 2026-03-02 --to 2026-03-05 --png "$work/missing/folder/chart.png"
expect_err "cannot write '$work/missing/folder/chart.png'"
echo "qlm_chart: ok"
