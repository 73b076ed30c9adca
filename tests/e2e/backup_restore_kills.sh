#!/usr/bin/env bash
# qlm backup and qlm restore killed with kill -9 at every rename they make
# and at hundreds of random moments, and with renames that fail: after each,
# the next qlm command finds the accounts and the log whole and from one
# moment, the backups likewise, nothing lost (the two sets of data are still
# there, live or backed up), no file left under a scratch name, and Perl's
# Palm::PDB reads all four databases. A restore that fails says so and
# leaves the databases as they were.
# Faults at an exact rename come from backup_faults.c, loaded into qlm.
# Arguments: the program (qlm lies beside it) and the window helper (unused).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
qlm="$(dirname "$1")/qlm"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "backup_restore_kills: $*" >&2; exit 1; }

data="$work/data"
folder="$data/quillometer"
databases=(Quillometer_Accounts.PDB Quillometer_History.PDB Quillometer_Accounts2.PDB Quillometer_History2.PDB)
faults="$work/faults.so"
cc -shared -fPIC -O2 -o "$faults" "$here/backup_faults.c" -ldl || fail "cannot build the fault injector"

day='2024-03-05'
run() { "$qlm" --data "$data" --now "$day 18:00" "$@"; }

# qlm under a fault at the Nth rename: faulty FAULT N ARGUMENTS...; the
# status in $status, the output in $work/out, the renames in $work/renames.
faulty() {
  local fault=$1 at=$2
  shift 2
  rm -f "$work/renames"
  status=0
  { QLM_FAULT=$fault QLM_FAULT_AT=$at QLM_FAULT_LOG="$work/renames" LD_PRELOAD="$faults" \
    "$qlm" --data "$data" --now "$day 18:00" "$@" >"$work/out" 2>&1; } 2>/dev/null || status=$?
}

# Live and backed-up databases as Palm::PDB reads them: for each of the four
# its record count and a digest of its records, "missing" or "damaged".
sets() {
  perl -MPalm::PDB -MPalm::Raw -MDigest::MD5=md5_hex -e '
    for my $file (@ARGV) {
      if (!-e $file) { print "missing "; next }
      my $pdb = Palm::PDB->new;
      if (!eval { $pdb->Load($file); 1 }) { print "damaged "; next }
      my @records = @{ $pdb->{records} };
      print scalar(@records), ":", md5_hex(map { pack("N", length $_->{data}) . $_->{data} } @records), " ";
    }' "${databases[@]/#/$folder/}"
}
live_of() { echo "$1" | cut -d' ' -f1,2; }
backup_of() { echo "$1" | cut -d' ' -f3,4; }

pending() { compgen -G "$folder/*_Undo.PDB" >/dev/null || compgen -G "$folder/*_Save.PDB" >/dev/null; }
leftovers() { find "$folder" -mindepth 1 $(printf -- "! -name %s " "${databases[@]}") -printf '%f '; }

# The next command settles what was left; then the sets must be whole.
settle() {
  run account list >"$work/accounts" 2>"$work/err" || fail "$1: account list failed: $(cat "$work/err")"
  run log "$day" >"$work/log" 2>"$work/err" || fail "$1: log failed: $(cat "$work/err")"
  [ -z "$(leftovers)" ] || fail "$1: left behind: $(leftovers)"
  now_sets=$(sets)
  local live accounts entries
  live=$(live_of "$now_sets")
  accounts=${live%%:*}
  entries=$(echo "$live" | cut -d' ' -f2 | cut -d: -f1)
  [ "$(($(wc -l <"$work/accounts") - 1))" = "$accounts" ] || fail "$1: account list disagrees with the file"
  [ "$(($(wc -l <"$work/log") - 1))" = "$entries" ] || fail "$1: qlm log disagrees with the file"
}
# After a restore: one set live, the other backed up.
expect_swapped_or_not() {
  settle "$1"
  { [ "$(live_of "$now_sets")" = "$X" ] && [ "$(backup_of "$now_sets")" = "$Y" ]; } ||
    { [ "$(live_of "$now_sets")" = "$Y" ] && [ "$(backup_of "$now_sets")" = "$X" ]; } ||
    fail "$1: not the two sets, live and backed up: $now_sets (X $X, Y $Y)"
}
# After a backup from Y over X: Y live, X or Y backed up.
expect_backup_of_y() {
  settle "$1"
  [ "$(live_of "$now_sets")" = "$Y" ] || fail "$1: the live set changed: $now_sets"
  [ "$(backup_of "$now_sets")" = "$X" ] || [ "$(backup_of "$now_sets")" = "$Y" ] ||
    fail "$1: the backups are no one set: $now_sets (X $X, Y $Y)"
}
# Y live, X backed up, as at the start.
snapshot() { mkdir -p "$work/snapshot" && cp "${databases[@]/#/$folder/}" "$work/snapshot/"; }
reset() { rm -rf "$folder" && mkdir -p "$folder" && cp "$work/snapshot/"* "$folder/"; }

# Set X: two accounts and 40 entries; set Y: a third account, 40 more.
tap_at() { "$qlm" --data "$data" --now "$day $1" tap "$2" --yes >/dev/null 2>&1 || fail "tap $2 at $1"; }
run account add Alpha >/dev/null
run account add Beta >/dev/null
for i in $(seq 0 39); do tap_at "$(printf '08:%02d' "$i")" "$([ $((i % 2)) = 0 ] && echo Alpha || echo Beta)"; done
run backup >/dev/null 2>&1 || fail "the first backup failed"
run account add Gamma >/dev/null
for i in $(seq 0 39); do tap_at "$(printf '09:%02d' "$i")" "$([ $((i % 2)) = 0 ] && echo Gamma || echo Beta)"; done
start=$(sets)
Y=$(live_of "$start")
X=$(backup_of "$start")
[ "$X" != "$Y" ] && [[ "$start" != *missing* ]] || fail "the two sets were not made: $start"
snapshot

# Kills at each rename, before and after it is made, until a run goes through.
for command in restore backup; do
  for fault in kill-before kill-after; do
    at=1
    between=0
    while :; do
      [ "$command" = backup ] && reset
      faulty "$fault" "$at" "$command"
      [ "$status" = 137 ] || break
      pending && between=$((between + 1))
      if [ "$command" = restore ]; then expect_swapped_or_not "$command $fault $at"; else expect_backup_of_y "$command $fault $at"; fi
      at=$((at + 1))
    done
    [ "$status" = 0 ] || fail "$command without a fault ended with $status: $(cat "$work/out")"
    [ "$between" -gt 0 ] || fail "$command $fault: no kill fell between two steps"
    echo "backup_restore_kills: $command killed $fault each of its $((at - 1)) renames, $between between two steps"
  done
done

# One rename fails: a restore either swaps both and says so, or says it
# failed and has put everything back before it ends.
reset
at=1
while :; do
  before=$(sets)
  faulty fail "$at" restore
  grep -q ' failed ' "$work/renames" || break
  after=$(sets)
  if [ "$status" = 0 ]; then
    grep -q 'Restore Complete' "$work/out" || fail "restore fail $at: $(cat "$work/out")"
    [ "$(live_of "$after")" = "$(backup_of "$before")" ] || fail "restore fail $at: ended 0 but did not swap"
  else
    grep -q 'Restore Failed' "$work/out" || fail "restore fail $at: ended $status: $(cat "$work/out")"
    [ "$after" = "$before" ] || fail "restore fail $at: failed but changed the databases: $after"
    [ -z "$(leftovers)" ] || fail "restore fail $at: left behind: $(leftovers)"
  fi
  expect_swapped_or_not "restore fail $at"
  at=$((at + 1))
done

# Every rename from the Nth on fails, putting back too: while that lasts a
# restore left half done refuses the databases and creates none; once the
# renames work again the next command settles it.
at=1
while :; do
  faulty fail-on "$at" restore
  grep -q ' failed ' "$work/renames" || break
  if [ "$status" = 0 ]; then
    grep -q 'Restore Complete' "$work/out" || fail "restore fail-on $at: $(cat "$work/out")"
  else
    grep -q 'Restore Failed' "$work/out" || fail "restore fail-on $at: ended $status: $(cat "$work/out")"
  fi
  if pending; then
    missing_before=$(for name in "${databases[@]}"; do [ -e "$folder/$name" ] || echo "$name"; done)
    faulty fail-on 1 account list
    [ "$status" != 0 ] || fail "restore fail-on $at: accounts listed with a restore half done: $(cat "$work/out")"
    for name in $missing_before; do
      [ ! -e "$folder/$name" ] || fail "restore fail-on $at: $name was created while its data was elsewhere"
    done
  fi
  expect_swapped_or_not "restore fail-on $at"
  at=$((at + 1))
done

# One rename of a backup fails: the backups stay one set; when it is the
# first backup's own rename, the old backups stay.
at=1
while :; do
  reset
  faulty fail "$at" backup
  grep -q ' failed ' "$work/renames" || break
  if [ "$status" = 0 ]; then
    [ "$(backup_of "$(sets)")" = "$Y" ] || fail "backup fail $at: ended 0 without backing up"
  elif grep -q ' failed Quillometer_Accounts_Save.PDB Quillometer_Accounts2.PDB' "$work/renames"; then
    [ "$(backup_of "$(sets)")" = "$X" ] || fail "backup fail $at: the old backups went: $(sets)"
  fi
  expect_backup_of_y "backup fail $at"
  at=$((at + 1))
done

# Kills at random moments, calibrated on a whole restore.
reset
begin=$(date +%s%N)
run restore >/dev/null 2>&1
span=$((($(date +%s%N) - begin) / 1000000 + 2))
expect_swapped_or_not "a whole restore"
random_kills() {
  local command=$1 times=$2 i pid
  between=0
  for i in $(seq "$times"); do
    [ "$command" = backup ] && reset
    "$qlm" --data "$data" --now "$day 18:00" "$command" >/dev/null 2>&1 &
    pid=$!
    sleep "$(printf '0.%03d' $((RANDOM % span)))"
    kill -9 "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    pending && between=$((between + 1))
    if [ "$command" = restore ]; then expect_swapped_or_not "random kill $i"; else expect_backup_of_y "random kill $i"; fi
  done
  echo "backup_restore_kills: $times kills of $command within $span ms, $between between two steps"
}
random_kills restore 200
random_kills backup 100
echo "backup_restore_kills: ok"
