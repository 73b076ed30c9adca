#!/usr/bin/env bash
# qlm form on the shipped program: every alert passes the check at every
# size, an alert laid out at each screen stays inside its form and the
# screen, a second layout comes from the forms cache, and a program built
# from a damaged alert fails the check, which names the alert.
# Arguments: the program (qlm and tools/rescomp/rescomp lie beside it) and
# the window helper (unused).
set -euo pipefail

program=$1
build="$(cd "$(dirname "$program")" && pwd)"
qlm="$build/qlm"
rescomp="$build/tools/rescomp/rescomp"
sources="$(cd "$(dirname "$0")/../../resources" && pwd)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "qlm_form: $*" >&2; exit 1; }

run() { "$qlm" --data "$work/data" "$@"; }
expect_status() {
  local want=$1; shift
  local got=0
  run "$@" >"$work/out" 2>"$work/err" || got=$?
  [ "$got" = "$want" ] || fail "qlm $* ended with $got, not $want: $(cat "$work/out" "$work/err")"
}

expect_status 0 form list "$program"
grep -Eq '^ALRT  72 +aRem  4 +"Confirmation"$' "$work/out" || fail "list: $(cat "$work/out")"

expect_status 0 form check "$program"
grep -q 'no faults$' "$work/out" || fail "check: $(cat "$work/out")"

# Every control inside the form, the form inside the screen.
for screen in 240x320 320x480 480x640 640x480; do
  expect_status 0 form layout "$program" aRem --screen "$screen" --no-cache
  grep -qx 'type: ALRT' "$work/out" || fail "layout at $screen: $(cat "$work/out")"
  grep -qx "screen: $screen" "$work/out" || fail "layout at $screen: $(cat "$work/out")"
  awk -v screen="$screen" '
    BEGIN { split(screen, side, "x") }
    $1 == "rect:" { fx = $2; fy = $3; fw = $4; fh = $5
      if (fx < 0 || fy < 0 || fx + fw > side[1] || fy + fh > side[2] || fw <= 0 || fh <= 0) {
        print "form " $0 " outside the screen " screen; bad = 1 } }
    controls { x = $5; y = $6; w = $7; h = $8; ++count
      if (x < 0 || y < 0 || x + w > fw || y + h > fh) { print "control outside the form: " $0; bad = 1 } }
    $1 == "kind" { controls = 1 }
    END { if (count != 4) { print count " controls, not 4"; bad = 1 }; exit bad }
  ' "$work/out" >"$work/bad" || fail "layout at $screen: $(cat "$work/bad")"
done

# The message of 'nClr' made to cover the alert.
mkdir "$work/sources"
cp "$sources"/*.res "$work/sources/"
cp -r "$sources/bitmaps" "$work/sources/"
awk '
  /^resource ALRT nClr / { alert = 1 }
  { print }
  alert && /^  MESS \{$/ { print "    Rect #0 #0 #200 #200"; alert = 0 }
' "$sources/alerts.res" >"$work/sources/alerts.res"
grep -q '#200 #200' "$work/sources/alerts.res" || fail "the alert 'nClr' was not found to damage"
(cd "$work/sources" && "$rescomp" build --output "$work/damaged" --version 1.0.0 ./*.res) ||
  fail "rescomp could not build the damaged program"
expect_status 1 form check "$work/damaged"
grep -q '^fault: ALRT nClr 31: ' "$work/out" || fail "damaged check: $(cat "$work/out")"
[ "$(wc -l <"$work/out")" = 1 ] || fail "damaged check gave more than its first fault: $(cat "$work/out")"

expect_status 2 form layout "$program" none
expect_status 2 form layout "$program" toolong

# Last, as it needs a forms cache that keeps what it is given: the first
# layout is fitted and kept in the data folder's cache, the second, with the
# same folder, is laid out from it.
expect_status 0 form layout "$program" aRem --screen 320x480
grep -q '^layout: fitted in [0-9]* layouts$' "$work/out" || fail "first layout: $(cat "$work/out")"
expect_status 0 form layout "$program" aRem --screen 320x480
grep -qx 'layout: from the cache' "$work/out" || fail "second layout: $(cat "$work/out")"
echo "qlm_form: ok"
