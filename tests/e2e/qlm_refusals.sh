#!/usr/bin/env bash
# What qlm refuses, and that it says why: command lines with empty folders,
# moments the clock cannot hold or a nameless account; data folders it
# cannot use; damaged account and log databases, named with the same words
# as qlm pdb info gives; a report over a log that cannot be read; a tap on
# a full log. None of them changes a file.
# Arguments: the program (qlm lies beside it) and the window helper (unused).
set -euo pipefail

qlm="$(dirname "$1")/qlm"
work=$(mktemp -d)
trap 'chmod -R u+w "$work" 2>/dev/null; rm -rf "$work"' EXIT
fail() { echo "qlm_refusals: $*" >&2; exit 1; }
data="$work/data"
folder="$data/quillometer"

# on DATA STATUS ARGS...: qlm on that data folder, ending so.
on() {
  local where=$1 want=$2; shift 2
  local got=0
  "$qlm" --data "$where" --now "2026-03-02 09:00" "$@" >"$work/out" 2>"$work/err" || got=$?
  [ "$got" = "$want" ] || fail "qlm --data $where $* ended with $got, not $want: $(cat "$work/err")"
}
run() { on "$data" "$@"; }
expect_err() { grep -qF -- "$1" "$work/err" || fail "no '$1' in: $(cat "$work/err")"; }

# A nameless account is refused before anything is made.
run 2 account add ''
expect_err "an account needs a name; nothing was added"
[ ! -e "$data" ] || fail "the refused add made $(find "$data")"

# Empty folders would be the defaults, the user's real data.
for option in --data --documents --card; do
  got=0
  "$qlm" "$option" "" account list >"$work/out" 2>"$work/err" || got=$?
  [ "$got" = 2 ] || fail "$option '': status $got"
  expect_err "$option needs a value, not an empty one"
done
for moment in "1903-12-31 23:59" "2040-02-06 06:28:16"; do
  got=0
  "$qlm" --data "$data" --now "$moment" tap Nobody >"$work/out" 2>"$work/err" || got=$?
  [ "$got" = 2 ] || fail "--now '$moment': status $got"
  expect_err "bad value for --now: '$moment' (a moment from 1904-01-01 00:00:00 to 2040-02-06 06:28:15)"
done

# Data folders that cannot be used: a file, a name beyond the program's
# text, a folder it may not write (as nobody when root, who may write
# anywhere).
touch "$work/a-file"
on "$work/a-file" 1 account list
expect_err "qlm: the data folder '$work/a-file' cannot be used: $work/a-file is not a folder"
on "$work/Ωmega" 1 account add Alpha
expect_err "its name has characters that the program's 8-bit text (Latin-1) cannot hold"
[ ! -e "$work/Ωmega" ] || fail "the refused folder was made"
chmod 755 "$work"
mkdir -p "$work/read-only"
chmod 555 "$work/read-only"
as_user=()
[ "$(id -u)" -eq 0 ] && as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
got=0
"${as_user[@]}" "$qlm" --data "$work/read-only" account add Alpha >"$work/out" 2>"$work/err" || got=$?
[ "$got" = 1 ] || fail "a read-only data folder: status $got: $(cat "$work/err")"
expect_err "$work/read-only cannot be written"

run 0 account add Alpha
run 0 tap Alpha
run 0 --now "2026-03-02 10:00" tap Alpha

# fault_of FILE: the fault as qlm pdb info names it.
fault_of() {
  local got=0
  "$qlm" pdb info "$1" >/dev/null 2>"$work/pdb.err" || got=$?
  [ "$got" = 1 ] || fail "pdb info $1 ended with $got"
  sed -n "s|^qlm: $1: ||p" "$work/pdb.err"
}
# damage FILE: the first record's data offset past the end of the file.
damage() {
  perl -e 'open(my $f, "+<:raw", $ARGV[0]) or die; seek($f, 78, 0); print $f pack("N", 0x7FFFFFF0); close($f);' "$1"
}

# A damaged log: every command on it is refused with the fault, the
# report too (not printed empty), and nothing is written.
log="$folder/Quillometer_History.PDB"
damage "$log"
cp "$log" "$work/log.damaged"
fault=$(fault_of "$log")
[ -n "$fault" ] || fail "pdb info names no fault: $(cat "$work/pdb.err")"
for command in "log 2026-03-02" "totals 2026-03-02" "tap Alpha" "backup"; do
  # shellcheck disable=SC2086
  run 1 $command
  expect_err "the log of identity 1 cannot be opened: Quillometer_History.PDB: $fault"
done
for kind in 0 2 13; do
  run 1 report --kind "$kind" --from 2026-03-01 --to 2026-03-31
  expect_err "no report: the log of identity 1 cannot be opened: Quillometer_History.PDB: $fault"
  [ ! -s "$work/out" ] || fail "a report was printed over the damaged log: $(cat "$work/out")"
  [ ! -e "$folder/Quillometer_Report" ] || fail "a work file was left"
done
cmp -s "$log" "$work/log.damaged" || fail "the damaged log was changed"

# A damaged account database, likewise.
accounts="$folder/Quillometer_Accounts.PDB"
damage "$accounts"
cp "$accounts" "$work/accounts.damaged"
fault=$(fault_of "$accounts")
run 1 account list
expect_err "the account database of identity 1 cannot be opened: Quillometer_Accounts.PDB: $fault"
run 1 account add Beta
cmp -s "$accounts" "$work/accounts.damaged" || fail "the damaged account database was changed"

# A full log: 65535 records written by Palm::PDB, the last one running.
# A tap, which needs one more, says that the log is full and changes
# nothing; the alert the program would show is hFul.
full="$work/full"
on "$full" 0 account add Alpha
alpha=$(cat "$work/out")
first=$(( $(date -u -d "2026-01-01 00:00" +%s) + 2082844800 ))
perl -MPalm::PDB -MPalm::Raw -e '
  my ($path, $first, $account) = @ARGV;
  my $pdb = Palm::Raw->new;
  $pdb->{name} = "Quillometer_History";
  $pdb->{type} = "Hist";
  $pdb->{creator} = "Qlmr";
  $pdb->{attributes}{Backup} = 1;
  for my $i (0 .. 65534) {
    $pdb->append_Record->{data} = pack("NN", $first + 60 * $i, $i % 2 ? 0 : $account) . ("\0" x 21);
  }
  $pdb->Write($path);
' "$full/quillometer/Quillometer_History.PDB" "$first" "$alpha"
cp "$full/quillometer/Quillometer_History.PDB" "$work/log.full"
on "$full" 3 --now "2026-03-02 09:00" tap Alpha
expect_err "nothing was logged: the log is full (65535 records); purge old ones to make room"
expect_err "alert 'hFul' Log Full: The log holds 65535 entries, as many as it can."
cmp -s "$full/quillometer/Quillometer_History.PDB" "$work/log.full" || fail "the full log was changed"
echo "qlm_refusals: ok"
