#!/usr/bin/env bash
# Writes the seeds of card_merge_fuzz from real exports: three devices
# (qlm on three data folders sharing one card) add accounts, tap them and
# sync in turn; then the first device's databases and the card as they are
# before its next sync are packed in the target's input layout (see
# card_merge_fuzz.cpp), once for the accounts and once for the log, and a
# first merge without any history.
# Arguments: qlm and the seed folder to write (tests/fuzz/seeds/card_merge_fuzz).
set -euo pipefail

qlm=$1
out=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
card="$work/card"
mkdir -p "$card" "$out"

on() {
  local device=$1 now=$2; shift 2
  "$qlm" --data "$work/$device" --card "$card" --now "$now" "$@" >/dev/null 2>&1
}

# Each device's folder on the card is named by its sync user name: the
# folder that its first sync makes.
folders() { ls "$card/CARDSYNC" 2>/dev/null || true; }
newcomer() { comm -13 <(echo "$1") <(folders) | head -n 1; }

on alpha "2026-03-02 08:00" account add Acme
on alpha "2026-03-02 09:00" tap Acme
on alpha "2026-03-02 10:00" tap Acme
on alpha "2026-03-02 11:00" sync --target card
a=$(folders)
on bravo "2026-03-02 12:00" sync --target card --answer import
b=$(newcomer "$a")
on bravo "2026-03-03 08:00" account add Bistro
on bravo "2026-03-03 09:00" tap Bistro
on bravo "2026-03-03 09:30" tap Acme
on bravo "2026-03-03 10:00" sync --target card
on alpha "2026-03-03 11:00" account add Cafe
on alpha "2026-03-03 11:10" tap Cafe
on alpha "2026-03-03 11:20" sync --target card
before=$(folders)
on charlie "2026-03-03 12:00" sync --target card --answer import
c=$(newcomer "$before")
on charlie "2026-03-03 13:00" account add Dojo
on charlie "2026-03-03 13:10" tap Dojo
on charlie "2026-03-03 13:20" sync --target card --mode accept
on bravo "2026-03-04 08:00" account add Deli
on bravo "2026-03-04 09:00" tap Deli
on bravo "2026-03-04 10:00" tap Bistro
on bravo "2026-03-04 10:20" purge 1 --yes
on bravo "2026-03-04 10:30" sync --target card
on alpha "2026-03-04 11:00" account add Eden
on alpha "2026-03-04 11:10" tap Eden
time=Quillometer_SyncTime.PDB

# The input: control bytes (kind, flags, answers), then each file as the
# marker, its slot (and for some slots a name and a line feed) and its bytes.
put() { [ -f "$2" ] && { printf '%%QLMFILE'; printf "\\x$(printf %02x "$1")"; cat "$2"; }; return 0; }
named() { printf '%%QLMFILE'; printf "\\x$(printf %02x "$1")"; printf '%s\n' "$2"; cat "$3"; }
pack() {
  local kind=$1 db=$2 other=$3
  printf "\\x$(printf %02x "$kind")\\x07\\x01\\x01\\x02\\x01\\x00\\x01"
  put 0 "$work/alpha/quillometer/$db"
  put 1 "$card/CARDSYNC/$b/$db"
  put 2 "$card/CARDSYNC/$b/$time"
  put 3 "$card/CARDSYNC/$a/$b/$db"
  put 4 "$card/CARDSYNC/$a/$b/$time"
  put 5 "$card/CARDSYNC/$a/$db"
  put 6 "$card/CARDSYNC/$a/$time"
  put 7 "$card/CARDSYNC/$b/$a/$db"
  put 8 "$card/CARDSYNC/$b/$other"
  put 9 "$card/CARDSYNC/$a/$other"
  put 10 "$card/CARDSYNC/$c/$db"
  put 11 "$card/CARDSYNC/$c/$time"
  put 12 "$card/CARDSYNC/$a/$c/$db"
  put 13 "$card/CARDSYNC/$a/$c/$time"
}
pack 0 Quillometer_Accounts.PDB Quillometer_History.PDB >"$out/accounts"
pack 1 Quillometer_History.PDB Quillometer_Accounts.PDB >"$out/history"
{
  printf '\x00\x02\x01\x01\x01'
  put 0 "$work/alpha/quillometer/Quillometer_Accounts.PDB"
  put 1 "$card/CARDSYNC/$b/Quillometer_Accounts.PDB"
  put 2 "$card/CARDSYNC/$b/$time"
} >"$out/first-merge"
# Names from the card: a device folder of its own name, a database with a
# blank offered for import, and an export of mine whose name leads out.
{
  printf '\x00\x07\x01\x02\x01'
  put 0 "$work/alpha/quillometer/Quillometer_Accounts.PDB"
  named 16 'zulu 1' "$card/CARDSYNC/$b/Quillometer_Accounts.PDB"
  named 17 'zulu 1' "$card/CARDSYNC/$b/$time"
  named 14 'New Log.PDB' "$card/CARDSYNC/$b/Quillometer_History.PDB"
  put 2 "$card/CARDSYNC/$b/$time"
  named 15 'back\..\..\escape.PDB' "$card/CARDSYNC/$a/Quillometer_History.PDB"
} >"$out/hostile-names"
