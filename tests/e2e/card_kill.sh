#!/usr/bin/env bash
# qlm sync really killed (kill -9) at random moments, over and over, while
# the other device keeps adding records and new identities: after every
# kill the device's account and log databases are all there and read with
# qlm pdb info and Perl's Palm::PDB, and no record the device held before
# the sync is gone. The next sync that runs to its end leaves no scratch
# file of the sync behind, imports what a killed one did not finish, and at
# the end each device holds every record the other one made.
# Arguments: the program (qlm lies beside it) and the window helper (unused).
set -euo pipefail

qlm="$(dirname "$1")/qlm"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "card_kill: $*" >&2; exit 1; }
card="$work/card"
mkdir -p "$card"
kills=${CARD_KILLS:-100}

# Every command runs a minute after the one before.
minute=0
tick() {
  minute=$((minute + 1))
  stamp=$(date -u -d "2026-03-02 08:00 UTC + $minute minutes" "+%Y-%m-%d %H:%M")
}
on() {
  local device=$1; shift
  tick
  "$qlm" --data "$work/$device" --card "$card" --now "$stamp" "$@" >"$work/out" 2>"$work/err" ||
    fail "qlm $* on $device ended with $?: $(cat "$work/err")"
}
sync() { on "$1" sync --target card --mode accept --answer import; }

# The records of the databases named, one per line: file name and bytes.
records() {
  perl -MPalm::PDB -MPalm::Raw -e '
    for my $file (@ARGV) {
      my $pdb = Palm::PDB->new;
      $pdb->Load($file) or die "$file\n";
      (my $name = $file) =~ s{.*/}{};
      print "$name ", unpack("H*", $_->{data}), "\n" for @{$pdb->{records}};
    }
  ' "$@" | sort
}

databases() { ls "$work/$1/quillometer/" | grep -E '^Quillometer_([A-J]_)?(Accounts|History)\.PDB$' || true; }

# The databases of the device that a sync reads or writes are whole for
# our reader and for Palm::PDB. (The backup that a manual sync makes first
# keeps its own scratch copy.)
readable() {
  local folder="$work/$1/quillometer" file
  for file in $(databases "$1") Quillometer_SyncID.PDB; do
    "$qlm" pdb info "$folder/$file" >/dev/null 2>"$work/pdb" || fail "$2: qlm pdb info: $(cat "$work/pdb")"
  done
  (cd "$folder" && records $(databases "$1") Quillometer_SyncID.PDB >/dev/null) ||
    fail "$2: Palm::PDB cannot read the databases of $1"
}

on alpha account add Acme
on alpha account add Bistro
for _ in $(seq 40); do on alpha tap Acme; on alpha tap Bistro; done
on alpha tap Bistro
sync alpha
sync bravo
on bravo account add Cafe
sync bravo
sync alpha

identity=1
for kill in $(seq "$kills"); do
  on alpha tap Acme
  on alpha tap Acme
  # Now and then a new identity, for bravo to import.
  if [ $((kill % 15)) = 0 ] && [ "$identity" -lt 10 ]; then
    identity=$((identity + 1))
    on alpha --identity "$identity" account add "Id$identity"
    on alpha --identity "$identity" tap "Id$identity"
  fi
  sync alpha
  on bravo tap Cafe
  on bravo tap Cafe
  held=$(databases bravo)
  before=$(cd "$work/bravo/quillometer" && records $held)

  tick
  "$qlm" --data "$work/bravo" --card "$card" --now "$stamp" sync --target card --mode accept --answer import \
    >/dev/null 2>&1 &
  pid=$!
  sleep "0.0$(printf '%02d' $((RANDOM % 30)))"
  kill -9 "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true

  for database in $held; do
    [ -f "$work/bravo/quillometer/$database" ] || fail "kill $kill: $database is missing"
  done
  readable bravo "kill $kill"
  after=$(cd "$work/bravo/quillometer" && records $held)
  lost=$(comm -23 <(echo "$before") <(echo "$after"))
  [ -z "$lost" ] || fail "kill $kill: records lost: $lost"

  if [ $((kill % 10)) = 0 ]; then
    sync bravo
    leftover=$(ls "$work/bravo/quillometer" | grep -E '^CardSync_' || true)
    [ -z "$leftover" ] || fail "kill $kill: left after a whole sync: $leftover"
    readable bravo "the sync after kill $kill"
  fi
done

# Whole syncs both ways: each device holds every record of the other.
sync bravo
sync alpha
sync bravo
[ "$(databases alpha)" = "$(databases bravo)" ] ||
  fail "databases: alpha has $(databases alpha | tr '\n' ' '), bravo $(databases bravo | tr '\n' ' ')"
for device in alpha bravo; do readable "$device" "at the end"; done
missing=$(comm -23 <(cd "$work/alpha/quillometer" && records $(databases alpha) | grep History) \
                   <(cd "$work/bravo/quillometer" && records $(databases bravo) | grep History))
[ -z "$missing" ] || fail "alpha's log records that bravo lacks: $missing"
missing=$(comm -23 <(cd "$work/bravo/quillometer" && records $(databases bravo) | grep History) \
                   <(cd "$work/alpha/quillometer" && records $(databases alpha) | grep History))
[ -z "$missing" ] || fail "bravo's log records that alpha lacks: $missing"
perl -MPalm::PDB -MPalm::Raw -e '
  for my $file (@ARGV) { my $pdb = Palm::PDB->new; $pdb->Load($file) or die "$file\n"; }
' $(find "$card" -name '*.PDB') || fail "the card holds a database Palm::PDB cannot read"

echo "card_kill: ok ($kills kills)"
