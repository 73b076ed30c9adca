#!/usr/bin/env bash
# The main screen's rules, each as a short run of the real program on data
# made with qlm: the account column paged to the running account and by its
# scroll buttons, the double tap on the day's list, the category popup's
# "Categories..." row, the layout toggle kept for the next start, identities
# switched, and the text size changed with the screen laid out again.
# Arguments: the program (qlm lies beside it) and the window helper (unused).
set -uo pipefail
source "$(dirname "$0")/main/common.bash" main_screen "$1"
# The log's last record.
last() { day_log | awk 'NR > 1 { line = $0 } END { print line }'; }
expect_last() { last | grep -qE -- "$1" || fail "$2: the log ends '$(last)', not like '$1'"; }
quick='key Ctrl+D\ntap @Quik\ntap @OKAY\n'

# Thirty accounts on 240 x 320, where the column has ten buttons: the
# running 25th opens the column at offset 18, on its seventh button, which
# a tap stops; LsDn from the top shows from the tenth.
fresh
for i in $(seq -w 1 30); do qlm account add "Acct $i"; done
qlm tap "Acct 25"
run paged "wait 300\n${quick}tap @ButG\nwait 100\n" --screen 240x320
expect_last ' -- +$|^ *[0-9]+ .* 0 +0 +-- *$' paged
day_log | grep -q "Acct 25" || fail "paged: Acct 25 is not in the log"
[ "$(day_log | grep -c running)" = 0 ] || fail "paged: ButG did not stop Acct 25"
run scrolled "wait 300\ntap @LsDn\ntap @ButA\nwait 100\n" --screen 240x320
day_log | grep -q "Acct 10.*running" || fail "scrolled: ButA after LsDn did not start Acct 10"

# Two taps on one row of the list 0.5 s apart open the entry (here: the
# notice that the editor is still to come); 0.8 s apart they do not.
run layout 'wait 300\ndump screen\n'
read -r x y < <(control layout.screen Hist | awk '{ print $3 + 20, $4 + 8 }')
run double "wait 300\ntap $x $y\nwait 500\ntap $x $y\nwait 100\ndump opened\nkey Enter\ntap $x $y\nwait 800\ntap $x $y\nwait 100\ndump slow\n"
expect_top double.opened xSoo
expect_top double.slow Main

# "Categories..." opens the category editor instead of filtering (its tip
# first, the first time).
run categories "wait 300\ntap @TCat\nwait 100\nkey Up\nkey Enter\nwait 100\ndump tip\nkey Enter\nwait 100\ndump editor\nkey Escape\n"
expect_top categories.tip tCat
expect_top categories.editor ECat

# The layout toggle: Full now, and at the next start.
run toggle 'wait 300\nkey Ctrl+A\nwait 200\ndump full\n'
expect_top toggle.full Full
run toggled 'wait 300\ndump open\nkey Ctrl+A\nwait 200\n'
expect_top toggled.open Full

# Identity 2 has accounts of its own: switching shows them.
qlm --identity 2 account add "Other work"
run identity 'wait 300\nkey Ctrl+I\nwait 100\nexpect-form Iden\ntap @Idn1\nwait 200\ndump switched\n'
control identity.switched Acct | grep -q '"Other work"' || fail "identity: the column holds $(control identity.switched Acct)"

# Huge text: the screen is laid out again at once, with taller buttons.
run bigger 'wait 300\ndump before\nkey Ctrl+D\ntap @SizH\ntap @OKAY\nwait 200\ndump after\n'
before=$(control bigger.before Open | awk '{ print $6 }')
after=$(control bigger.after Open | awk '{ print $6 }')
[ -n "$before" ] && [ "$after" -gt "$before" ] || fail "bigger: the Edit button is $after high, was $before"

# With quick change off a tap says that the forms confirming a change are
# still to come, and logs it as qlm tap does.
fresh
qlm account add Solo
run slow_change 'wait 300\ntap @ButA\nwait 100\ndump said\nkey Enter\nwait 100\n'
expect_top slow_change.said xSoo
day_log | grep -q "Solo.*running" || fail "slow_change: Solo does not run"

# Page Up prepares the background picture: without quillome_bg.bmp it
# says where to put one; with one it prepares it, and asks before it
# replaces a prepared one (Cancel keeps it).
run nopicture 'wait 300\nkey PageUp\nwait 100\ndump said\nkey Enter\n'
expect_top nopicture.said xBgN
python3 - "$work/data/quillometer/quillome_bg.bmp" <<'PY'
import struct, sys
width, height = 4, 2
row = bytes([0, 0, 255] * width)  # red, bottom-up rows of blue, green, red
pixels = row * height
header = b"BM" + struct.pack("<IHHI", 54 + len(pixels), 0, 0, 54)
info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
open(sys.argv[1], "wb").write(header + info + pixels)
PY
run picture 'wait 300\nkey PageUp\nwait 200\ndump made\n'
expect_top picture.made Main
prepared="$work/data/quillometer/quillome_bg_4x2x16.dat"
[ -f "$prepared" ] || fail "picture: no prepared picture in $(ls "$work/data/quillometer")"
echo kept >>"$prepared"
run replace 'wait 300\nkey PageUp\nwait 100\ndump asked\nkey Escape\nwait 100\n'
expect_top replace.asked xBgR
tail -n 1 "$prepared" | grep -q kept || fail "replace: Cancel replaced the prepared picture"
run replaced 'wait 300\nkey PageUp\nwait 100\nkey Enter\nwait 100\n'
! tail -n 1 "$prepared" | grep -q kept || fail "replaced: Replace kept the old prepared picture"

# The Options menu's Help shows the help text in the library's viewer.
run help 'wait 300\nkey Apps\nkey Left\nkey Up\nkey Up\nkey Up\nkey Up\nkey Up\nkey Up\nkey Enter\nwait 100\ndump shown\nkey Enter\n'
head -n 1 "$work/help.shown" | grep -q '^FORM ???? 10000 ' || fail "help: the top form is $(head -n 1 "$work/help.shown")"
grep -q "tap on the 'Accounts' button" "$work/help.shown" || fail "help: the text is not the help text"

exit "$failures"
