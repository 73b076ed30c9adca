#!/usr/bin/env bash
# qlm sync on a card that someone prepared: a symbolic link in place of any
# folder or file of the sync root (into the device's own data folder, to
# the other device's databases, to folders outside the card), a FIFO or a
# socket in place of any file, damaged exports. Each sync ends (none waits
# on a FIFO), reports the failure when the device's own folder cannot be
# reached, tells every refusal with --verbose, and changes nothing outside
# the card: every file and link there keeps its bytes and its target, so
# the device's own databases are as they were. They still read with qlm pdb
# info and Perl's Palm::PDB. A card folder named through a link works.
# Arguments: the program (qlm lies beside it) and the window helper (unused).
set -euo pipefail

qlm="$(dirname "$1")/qlm"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "card_hostile: $*" >&2; exit 1; }
state="$work/state"
card="$state/card"
mkdir -p "$card"

# on DEVICE "YYYY-MM-DD HH:MM" ARGS...: qlm on that device at that moment, which must succeed.
on() {
  local device=$1 now=$2; shift 2
  "$qlm" --data "$state/$device" --card "$card" --now "$now" "$@" >"$work/out" 2>"$work/err" ||
    fail "qlm $* on $device ended with $?: $(cat "$work/err")"
}

# Two devices that have synced with each other and hold the same records.
on alpha "2026-03-02 08:00" account add Acme
on alpha "2026-03-02 08:10" tap Acme
on alpha "2026-03-02 08:50" tap Acme
on alpha "2026-03-02 09:00" sync --target card
alpha=$(ls "$card/CARDSYNC")
on bravo "2026-03-02 09:10" sync --target card --answer import
bravo=$(ls "$card/CARDSYNC" | grep -vx "$alpha")
on bravo "2026-03-02 09:20" account add Bistro
on bravo "2026-03-02 09:30" tap Bistro
on bravo "2026-03-02 09:40" tap Bistro
on bravo "2026-03-02 10:00" sync --target card --mode accept
on alpha "2026-03-02 10:10" sync --target card --mode accept
on bravo "2026-03-02 10:20" sync --target card --mode accept
pristine="$work/pristine"
cp -a "$state" "$pristine"
data="$state/bravo/quillometer"

# Every entry outside the card: its path, kind, link target and, for a
# file, a digest of its bytes.
outside() {
  (cd "$state" && find . -path ./card -prune -o -printf '%p %y %l\n' | sort &&
    find . -path ./card -prune -o -type f -print0 | sort -z | xargs -0 sha256sum)
}

readable() {
  local file
  for file in "$data"/*.PDB; do
    "$qlm" pdb info "$file" >/dev/null 2>&1 || fail "$1: qlm pdb info refuses $(basename "$file")"
  done
  perl -MPalm::PDB -MPalm::Raw -e '
    for my $file (@ARGV) { my $pdb = Palm::PDB->new; $pdb->Load($file) or die "$file\n"; }
  ' "$data"/*.PDB || fail "$1: Palm::PDB cannot read the databases"
}

# plant WHAT PLACE KIND [TARGET]: the card as it was, then at PLACE (below
# the sync root) a link to TARGET, a fifo or a socket; then bravo's sync.
# It must end within the time, with status 0 (1 where its own folder is
# refused), say why, and leave everything outside the card as it was.
plant() {
  local what=$1 place=$2 kind=$3 target=${4:-} status=0
  rm -rf "$state" && cp -a "$pristine" "$state"
  local at="$card/CARDSYNC${place:+/$place}"
  case "$target" in
    decoy) target="$work/decoy/$(basename "$at")"; rm -rf "$target"; mkdir -p "$work/decoy"
           if [ -e "$at" ]; then cp -a "$at" "$target"; else mkdir -p "$target"; fi ;;
  esac
  rm -rf "$at"
  case "$kind" in
    link) ln -s "$target" "$at" ;;
    fifo) mkfifo "$at" ;;
    socket) perl -MIO::Socket::UNIX -e 'IO::Socket::UNIX->new(Local => $ARGV[0], Listen => 1) or die "$!\n"' "$at" ;;
    damaged) head -c "$target" "$pristine/card/CARDSYNC/$place" >"$at" ;;
  esac
  local before
  before=$(outside)
  timeout 30 "$qlm" --data "$state/bravo" --card "$card" --now "2026-03-02 11:00" --verbose \
    sync --target card --mode accept --force >"$work/out" 2>"$work/err" || status=$?
  [ "$status" != 124 ] || fail "$what: the sync did not end"
  [ "$status" = "${expect:-0}" ] || fail "$what: ended with $status: $(tail -n 5 "$work/err")"
  [ "$(outside)" = "$before" ] || fail "$what: something outside the card changed: $(diff <(echo "$before") <(outside))"
  grep -qE "Refused: |Not used: " "$work/err" || fail "$what: no refusal told"
  case "$kind" in
    link) [ -L "$at" ] || fail "$what: the link is gone" ;;
    fifo) [ -p "$at" ] || fail "$what: the fifo is gone" ;;
    socket) [ -S "$at" ] || fail "$what: the socket is gone" ;;
  esac
  readable "$what"
}

expect=4 plant "the sync root, a link" "" link decoy
expect=4 plant "my folder, a link" "$bravo" link decoy
expect=4 plant "my folder, a link to my data folder" "$bravo" link "$data"
grep -qF "Cannot sync to requested target." "$work/out" || fail "an unusable own folder is not reported"
plant "my copies of alpha's files, a link to my data folder" "$bravo/$alpha" link "$data"
plant "my archive, a link" "$bravo/ARCHIVE" link decoy
plant "alpha's folder, a link" "$alpha" link decoy
plant "alpha's view of me, a link to my data folder" "$alpha/$bravo" link "$data"
plant "my export, a link to the database" "$bravo/Quillometer_History.PDB" link "$data/Quillometer_History.PDB"
plant "alpha's export, a link to alpha's database" "$alpha/Quillometer_History.PDB" link \
  "$state/alpha/quillometer/Quillometer_History.PDB"
plant "my sync time, a link" "$bravo/Quillometer_SyncTime.PDB" link decoy
plant "alpha's sync time, a link" "$alpha/Quillometer_SyncTime.PDB" link decoy
plant "my copy of alpha's export, a link to my database" "$bravo/$alpha/Quillometer_History.PDB" link \
  "$data/Quillometer_History.PDB"
plant "alpha's copy of my export, a link to my database" "$alpha/$bravo/Quillometer_Accounts.PDB" link \
  "$data/Quillometer_Accounts.PDB"
plant "a link that leads nowhere in place of my export" "$bravo/Quillometer_Accounts.PDB" link "$work/none.PDB"
[ ! -e "$work/none.PDB" ] || fail "a file was made where a link led"
plant "my sync time, a fifo" "$bravo/Quillometer_SyncTime.PDB" fifo
plant "alpha's sync time, a fifo" "$alpha/Quillometer_SyncTime.PDB" fifo
plant "alpha's export, a fifo" "$alpha/Quillometer_History.PDB" fifo
plant "my export, a fifo" "$bravo/Quillometer_History.PDB" fifo
plant "my copy of alpha's export, a fifo" "$bravo/$alpha/Quillometer_Accounts.PDB" fifo
plant "my copies of alpha's files, a fifo" "$bravo/$alpha" fifo
plant "alpha's export, a socket" "$alpha/Quillometer_Accounts.PDB" socket
plant "alpha's export cut in its record list" "$alpha/Quillometer_History.PDB" damaged 82
plant "alpha's export cut in its records" "$alpha/Quillometer_Accounts.PDB" damaged -3

# The card's folder itself may be named through a link.
rm -rf "$state" && cp -a "$pristine" "$state"
ln -s "$card" "$work/named-card"
on bravo "2026-03-02 09:00" account add Cafe
"$qlm" --data "$state/bravo" --card "$work/named-card" --now "2026-03-02 11:00" sync --target card --force \
  >"$work/out" 2>&1 || fail "a card named through a link: $(cat "$work/out")"
grep -qF "Synchronization Complete" "$work/out" || fail "a card named through a link: $(cat "$work/out")"
perl -MPalm::PDB -MPalm::Raw -e '
  my $pdb = Palm::PDB->new; $pdb->Load($ARGV[0]);
  die "the export lacks the new account\n" unless grep { $_->{data} =~ /^Cafe\0/ } @{$pdb->{records}};
' "$card/CARDSYNC/$bravo/Quillometer_Accounts.PDB" || fail "the card named through a link got no export"

echo "card_hostile: ok"
