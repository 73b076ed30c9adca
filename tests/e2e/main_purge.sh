#!/usr/bin/env bash
# Backup, undo and purge from the main screen's menu: Save backs up both
# databases and says so; a change and Undo bring the backup back, a second
# Undo the change; a purge of the entries older than 30 days backs up first,
# and only after its OK; a cancelled purge leaves the old backup; an age the
# purge cannot take is refused with the form left open.
# Arguments: the program (qlm lies beside it) and the window helper (unused).
set -uo pipefail
source "$(dirname "$0")/main/common.bash" main_purge "$1"
folder="$work/data/quillometer"
log_of() { "$qlm_program" --data "$work/data" log "$1"; }

qlm account add Alpha
qlm account add Bravo
for day in 2026-10-05 2026-11-16 2026-12-21; do
  now="$day 09:00" qlm tap Alpha
  now="$day 12:00" qlm tap Alpha
done
now="2027-01-04 09:00"
qlm tap Bravo

# The Tools menu's rows from the top: Auto-Sync Prefs, Synchronize, Undo,
# Save, ...: Down from no row reaches Undo in three steps, Save in four.
# Save, a change, Undo: the change is gone; Undo again: it is back.
run save 'wait 300\nkey Apps\nkey Down\nkey Down\nkey Down\nkey Down\nkey Enter\nwait 100\ndump said\nkey Enter\n'
expect_top save.said mSav
now="2027-01-04 10:00" qlm tap Alpha
run undo 'wait 300\nkey Apps\nkey Down\nkey Down\nkey Down\nkey Enter\nwait 100\ndump said\nkey Enter\nwait 100\ndump after\n'
expect_top undo.said mUnd
day_log | grep -q "Alpha" && fail "undo: the change after the backup is still there: $(day_log)"
run redo 'wait 300\nkey Apps\nkey Down\nkey Down\nkey Down\nkey Enter\nwait 100\nkey Enter\n'
day_log | grep -q "Alpha" || fail "redo: the second Undo did not bring the change back: $(day_log)"

# A cancelled purge: the old backup stays as it was.
cp "$folder/Quillometer_History2.PDB" "$work/backup.before"
run cancelled 'wait 300\nkey Ctrl+E\nwait 100\ndump asked\nkey Escape\nwait 100\n'
expect_top cancelled.asked APrg
cmp -s "$folder/Quillometer_History2.PDB" "$work/backup.before" || fail "cancelled: the purge made a backup"
log_of 2026-10-05 | grep -q Alpha || fail "cancelled: entries were purged"

# An empty age is refused, the form stays; 30 days purges October and
# November after the backup, which keeps them.
run purge 'wait 300\nkey Ctrl+E\nwait 100\nkey Backspace\nkey Enter\nwait 100\ndump empty\nkey Enter\nwait 100\ndump open\ntype 30\nkey Enter\nwait 100\ndump done\nkey Enter\n'
expect_top purge.empty xPgD
expect_top purge.open APrg
expect_top purge.done aPrg
grep -q '"4 records purged from log."' "$work/purge.done" || fail "purge: $(grep MESS "$work/purge.done")"
log_of 2026-10-05 | grep -q Alpha && fail "purge: October is still in the log"
log_of 2026-12-21 | grep -q Alpha || fail "purge: December went too"
cmp -s "$folder/Quillometer_History2.PDB" "$work/backup.before" && fail "purge: no backup was made first"
run restored 'wait 300\nkey Apps\nkey Down\nkey Down\nkey Down\nkey Enter\nwait 100\nkey Enter\n'
log_of 2026-10-05 | grep -q Alpha || fail "restored: Undo after the purge did not bring October back"

exit "$failures"
