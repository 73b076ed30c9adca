#!/usr/bin/env bash
# qlm sync between two devices (two data folders) that share one card
# folder: the first device's first sync only exports, the second imports
# its databases, each then takes what the other made without a question in
# smart mode, a question answered None takes nothing, a sync without the
# card fails, --card works after the subcommand too; the exports as Perl's
# Palm::PDB reads them.
# Arguments: the program (qlm lies beside it) and the window helper (unused).
set -euo pipefail

qlm="$(dirname "$1")/qlm"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "qlm_sync: $*" >&2; exit 1; }
card="$work/card"
mkdir -p "$card"

# on DEVICE "YYYY-MM-DD HH:MM" STATUS ARGS...: qlm on that device at that moment, ending so.
on() {
  local device=$1 now=$2 want=$3; shift 3
  local got=0
  "$qlm" --data "$work/$device" --card "$card" --now "$now" "$@" >"$work/out" 2>"$work/err" || got=$?
  [ "$got" = "$want" ] || fail "qlm $* on $device at $now ended with $got, not $want: $(cat "$work/err")"
}
expect_out() { grep -qF -- "$1" "$work/out" || fail "no '$1' in: $(cat "$work/out")"; }
expect_err() { grep -qF -- "$1" "$work/err" || fail "no '$1' in: $(cat "$work/err")"; }
accounts() { on "$1" "2026-03-09 08:00" 0 account list; tail -n +2 "$work/out" | awk '{print $3}' | sort | tr '\n' ' '; }
entries() { on "$1" "2026-03-09 08:00" 0 log "$2"; tail -n +2 "$work/out" | wc -l; }

# The first device: an account, two entries, a first sync that only exports.
on alpha "2026-03-02 08:00" 0 account add Acme
on alpha "2026-03-02 09:00" 0 tap Acme
on alpha "2026-03-02 10:00" 0 tap Acme
on alpha "2026-03-02 11:00" 0 sync --target card
expect_out "2 files were exported to the selected sync target.  To import data from other devices"

# The second device has no databases: both of the first one's are offered
# and imported.
on bravo "2026-03-02 12:00" 0 --verbose sync --target card --answer import
expect_out "Files imported: 2"
expect_err "alert 'SynI' Import Database: Import new database:"
expect_err "   SYNC COMPLETE"
[ "$(accounts bravo)" = "Acme " ] || fail "bravo's accounts: $(accounts bravo)"
[ "$(entries bravo 2026-03-02)" = 2 ] || fail "bravo's log of 2 March"

# Each takes what the other made since, without a question.
on bravo "2026-03-03 08:00" 0 account add Bistro
on bravo "2026-03-03 09:00" 0 tap Bistro
on bravo "2026-03-03 10:00" 0 sync --target card
expect_out "Synchronization Complete"
on alpha "2026-03-03 11:00" 0 sync --target card
expect_out "Records added: 2"
[ ! -s "$work/err" ] || fail "alpha was asked: $(cat "$work/err")"
[ "$(accounts alpha)" = "Acme Bistro " ] || fail "alpha's accounts: $(accounts alpha)"
[ "$(entries alpha 2026-03-03)" = 1 ] || fail "alpha's log of 3 March"

# Nothing new on the other device since: said so.
on alpha "2026-03-03 11:30" 0 sync --target card
expect_out "No new exported changes were detected on remote devices."

# A device that never merged the first asks about every record; None takes none.
on charlie "2026-03-04 08:00" 0 account add Cafe
on charlie "2026-03-04 08:30" 0 tap Cafe
on charlie "2026-03-04 09:00" 0 sync --target card --answer none
expect_err "alert 'SyAC' New Setup Entry: Import Account:"
[ "$(accounts charlie)" = "Cafe " ] || fail "charlie took accounts: $(accounts charlie)"

# Accept all takes them all without a question.
on charlie "2026-03-04 10:00" 0 sync --target card --mode accept --force
[ ! -s "$work/err" ] || fail "charlie was asked: $(cat "$work/err")"
[ "$(accounts charlie)" = "Acme Bistro Cafe " ] || fail "charlie's accounts: $(accounts charlie)"

# No card, and the card named after the subcommand.
got=0
"$qlm" --data "$work/alpha" sync --target card >"$work/out" 2>"$work/err" || got=$?
[ "$got" = 4 ] || fail "a sync without the card ended with $got"
expect_out "Cannot sync to requested target."
got=0
"$qlm" --data "$work/alpha" --now "2026-03-02 16:00" sync --card "$card" --target card >"$work/out" 2>"$work/err" ||
  got=$?
[ "$got" = 0 ] || fail "--card after sync ended with $got: $(cat "$work/err")"

# The exports as other Palm software reads them.
perl -MPalm::PDB -MPalm::Raw -e '
  my ($root) = @ARGV;
  opendir(my $folders, $root) or die "no sync root\n";
  my @devices = grep { !/^\./ } readdir($folders);
  die "devices: @devices\n" unless @devices == 3;
  for my $device (@devices) {
    my $pdb = Palm::PDB->new;
    $pdb->Load("$root/$device/Quillometer_Accounts.PDB");
    die "$device: type/creator $pdb->{type}/$pdb->{creator}\n" unless $pdb->{type} eq "CsL2" && $pdb->{creator} eq "Qlmr";
    die "$device: no backup flag\n" unless $pdb->{attributes}{Backup};
    die "$device: inner name $pdb->{name}\n" unless $pdb->{name} eq "Quillometer_Accounts";
    my $time = Palm::PDB->new;
    $time->Load("$root/$device/Quillometer_SyncTime.PDB");
    die "$device: sync time type $time->{type}\n" unless $time->{type} eq "CsTm";
    die "$device: sync time record\n" unless length($time->{records}[0]{data}) == 8;
  }
' "$card/CARDSYNC" || fail "the exports are not what Palm::PDB reads"

echo "qlm_sync: ok"
