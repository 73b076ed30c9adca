#!/usr/bin/env bash
# qlm tap, log, totals, backup, restore and purge on a fresh data folder:
# starts, changes and stops at set times with the seconds and totals they
# must give, a tap on the running account twice in one minute, forgotten
# tasks stopped at 23:59 of their day (or not, before 05:00), a clock set
# behind the last entry, then the databases read with Perl's Palm::PDB, a
# backup, two restores and a purge.
# Arguments: the program (qlm lies beside it) and the window helper (unused).
set -euo pipefail

qlm="$(dirname "$1")/qlm"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "qlm_log: $*" >&2; exit 1; }
folder="$work/data/quillometer"

# at "YYYY-MM-DD HH:MM[:SS]" STATUS ARGS...: qlm at that moment, ending so.
at() {
  local now=$1 want=$2; shift 2
  local got=0
  "$qlm" --data "$work/data" --now "$now" "$@" >"$work/out" 2>"$work/err" || got=$?
  [ "$got" = "$want" ] || fail "qlm $* at $now ended with $got, not $want: $(cat "$work/err")"
}
expect_out() { [ "$(cat "$work/out")" = "$1" ] || fail "expected '$1', got: $(cat "$work/out")"; }
expect_err() { grep -qF -- "$1" "$work/err" || fail "no '$1' in: $(cat "$work/err")"; }
# The rows of `log`, start and account only.
day_rows() { at "$1" 0 log "${2:-}"; tail -n +2 "$work/out" | awk '{print $2, $3, $4}'; }

at "2026-03-01 08:00" 0 account add Alpha --category "category a"
alpha_id=$(cat "$work/out")
at "2026-03-01 08:00" 0 account add Beta
beta_id=$(cat "$work/out")

# Monday 2 March: a start, a change, the running account tapped twice in
# one minute (a stop two seconds on, then the stop taken back).
at "2026-03-02 09:00" 0 tap alpha;       expect_out "2026-03-02 09:00:00 Alpha"
at "2026-03-02 10:30" 0 tap Beta;        expect_out "2026-03-02 10:30:00 Beta"
at "2026-03-02 10:30:40" 0 tap Beta;     expect_out "2026-03-02 10:30:02 (stop)"
at "2026-03-02 10:30:50" 0 tap Beta;     expect_out "2026-03-02 10:30:02 Beta"
at "2026-03-02 10:31" 0 log 2026-03-02
grep -q ' Beta .*\[running\]$' "$work/out" || fail "the running entry is not marked: $(cat "$work/out")"

# Left running overnight: stopped at 23:59 of its day the next morning...
at "2026-03-03 08:00" 0 tap Beta;        expect_out "2026-03-02 23:59:00 (stop)"
[ "$(day_rows "2026-03-03 08:00" 2026-03-02)" = "2026-03-02 09:00:00 Alpha
2026-03-02 10:30:00 Beta
2026-03-02 10:30:02 Beta
2026-03-02 23:59:00 (stop)" ] || fail "2 March: $(cat "$work/out")"
at "2026-03-03 08:00" 0 totals 2026-03-02
expect_out "Day: 14:59
Week: 14:59
Mon: 14:59"

# ...but stopped when tapped before five in the morning.
at "2026-03-03 09:00" 0 tap Alpha
at "2026-03-04 04:30" 0 tap Alpha;       expect_out "2026-03-04 04:30:00 (stop)"
at "2026-03-04 04:30" 0 totals 2026-03-03
expect_out "Day: 19:30
Week: 34:29
Mon: 34:29"

# A clock set behind the last entry asks; the escape button logs nothing,
# --no likewise. --yes logs one second after the last entry: in the minute
# of that stop, which the change then takes the place of.
before=$(day_rows "2026-03-04 05:00" 2026-03-04)
at "2026-03-04 04:00" 3 tap Beta
expect_err "Confirmation: The last activity log entry occurs in the future."
at "2026-03-04 04:00" 3 tap Beta --no
[ "$(day_rows "2026-03-04 05:00" 2026-03-04)" = "$before" ] || fail "a declined tap changed the log"
at "2026-03-04 04:00" 0 tap Beta --yes;  expect_out "2026-03-04 04:30:00 Beta"
at "2026-03-04 05:00" 2 tap Gamma
expect_err "no account 'Gamma'"

# The databases as other Palm software reads them.
perl -MPalm::PDB -MPalm::Raw -e '
  my ($folder, $alpha, $beta) = @ARGV;
  my $log = Palm::PDB->new; $log->Load("$folder/Quillometer_History.PDB");
  die "log type/creator: $log->{type}/$log->{creator}\n" unless $log->{type} eq "Hist" && $log->{creator} eq "Qlmr";
  die "log without its backup flag\n" unless $log->{attributes}{Backup};
  my ($previous, @accounts) = (0);
  for my $record (@{$log->{records}}) {
    my ($start, $account) = unpack("NN", $record->{data});
    die "log out of order at $start\n" if $start < $previous;
    $previous = $start;
    die "a record of $account bytes\n" unless length($record->{data}) == 29;
    push @accounts, $account;
  }
  die "log accounts: @accounts\n" unless "@accounts" eq "$alpha $beta $beta 0 $alpha $beta";
  my $db = Palm::PDB->new; $db->Load("$folder/Quillometer_Accounts.PDB");
  die "account type/creator\n" unless $db->{type} eq "Acct" && $db->{creator} eq "Qlmr";
  my @found = map { [unpack("Z32N", $_->{data}), $_->{category}] } @{$db->{records}};
  die "accounts: " . join(",", map { "@$_" } @found) . "\n"
    unless "@{$found[0]}" eq "Alpha $alpha 1" && "@{$found[1]}" eq "Beta $beta 0";
' "$folder" "$alpha_id" "$beta_id" || fail "Palm::PDB does not read the databases as written"

# Backup, a change, a restore that brings the backup back, and a second
# restore that undoes the first.
at "2026-03-04 06:00" 0 backup
expect_err "Backup Complete: Backed up 6 log entries, 2 Accounts"
backed_up=$(day_rows "2026-03-04 06:00" 2026-03-04)
at "2026-03-04 06:00" 0 tap Alpha
changed=$(day_rows "2026-03-04 06:00" 2026-03-04)
at "2026-03-04 06:01" 0 restore
expect_err "Restore Complete: Restored 6 log entries, 2 Accounts"
[ "$(day_rows "2026-03-04 06:01" 2026-03-04)" = "$backed_up" ] || fail "the restore did not bring the backup back"
at "2026-03-04 06:01" 0 restore
[ "$(day_rows "2026-03-04 06:01" 2026-03-04)" = "$changed" ] || fail "a second restore did not undo the first"

# Purging with 0 days keeps the records that start today; the purge
# backed up first.
at "2026-03-04 06:02" 0 purge 0
expect_out "5"
expect_err "Purge Complete: 5 records purged from log."
[ "$(day_rows "2026-03-04 06:02" 2026-03-04)" = "2026-03-04 04:30:00 Beta
2026-03-04 06:00:00 Alpha" ] || fail "after the purge: $(cat "$work/out")"
at "2026-03-04 06:02" 0 restore
[ "$(day_rows "2026-03-04 06:02" 2026-03-02 | head -1)" = "2026-03-02 09:00:00 Alpha" ] ||
  fail "the purge was not backed up first"

# Another identity keeps a log of its own; a restore without backups fails.
at "2026-03-04 06:03" 0 --identity 2 account add Gamma
at "2026-03-04 06:03" 0 --identity 2 tap Gamma
[ -f "$folder/Quillometer_B_History.PDB" ] || fail "identity 2 has no log of its own"
at "2026-03-04 06:03" 4 --identity 2 restore
expect_err "Restore Failed: Backup file locked or missing"
at "2026-03-04 06:03" 2 log 2026-02-30
echo "qlm_log: ok"
