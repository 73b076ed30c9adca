#!/usr/bin/env bash
# qlm follows the preferences the program saved: the program writes its
# file once, the file is then given identity 3, a category named Travel and
# a new-account rate of 42, and qlm's commands work on identity 3's
# databases with those names and defaults; --identity overrides the saved
# identity for one run only, and qlm leaves the file as it found it.
# Arguments: the program (qlm lies beside it) and the window helper (unused).
set -euo pipefail

program=$1
qlm="$(dirname "$1")/qlm"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "qlm_prefs: $*" >&2; exit 1; }
folder="$work/data/quillometer"
prefs="$folder/Saved_Preferences_Qlmr"

run() {
  local want=$1; shift
  local got=0
  "$qlm" --data "$work/data" --now "2026-03-02 09:00" "$@" >"$work/out" 2>"$work/err" || got=$?
  [ "$got" = "$want" ] || fail "qlm $* ended with $got, not $want: $(cat "$work/err")"
}

printf 'quit\n' | "$program" --data "$work/data" --headless - || fail "the program did not run"
[ -s "$prefs" ] || fail "the program saved no preferences"
# Its main screen made identity 1's empty databases; qlm must make none.
rm -f "$folder/Quillometer_Accounts.PDB" "$folder/Quillometer_History.PDB"

# The record follows a 12-byte header; the fields lie at their documented
# offsets, in the machine's byte order.
perl -e '
  my ($path) = @ARGV;
  open(my $file, "+<:raw", $path) or die "$path: $!\n";
  my $put = sub { my ($offset, $bytes) = @_; seek($file, 12 + $offset, 0); print $file $bytes; };
  $put->(0x42A, pack("s<", 2));                      # currentIdentity: identity 3
  $put->(0x041 + 3 * 21, pack("a21", "Travel"));     # the name of category 3
  $put->(0x3F0, pack("L<s<CC", 42, 0, 0, 10));       # newAccountRate: 42
  close($file) or die "$path: $!\n";
' "$prefs"
cp "$prefs" "$work/prefs.before"

run 0 account add Acme --category Travel
[ -f "$folder/Quillometer_C_Accounts.PDB" ] || fail "the account did not go to identity 3: $(ls "$folder")"
[ ! -e "$folder/Quillometer_Accounts.PDB" ] || fail "identity 1 was used"
run 0 account list
grep -Eq '^ +0 +[0-9]+ Acme +Travel +42 ' "$work/out" || fail "list of identity 3: $(cat "$work/out")"
run 0 tap Acme
[ -f "$folder/Quillometer_C_History.PDB" ] || fail "the tap did not go to identity 3's log"
run 0 report --kind 0 --from 2026-03-02 --to 2026-03-02
grep -q 'Acme' "$work/out" || fail "the report is not of identity 3: $(cat "$work/out")"

# --identity lasts for its run.
run 0 --identity 1 account list
[ "$(wc -l <"$work/out")" = 1 ] || fail "identity 1 has accounts: $(cat "$work/out")"
run 0 --identity 1 account add Other --category 3
grep -q . "$work/out" || fail "no ID"
run 0 --identity 1 account list
grep -Eq ' Other +Travel ' "$work/out" || fail "the saved category names are not identity 1's too: $(cat "$work/out")"
run 0 account list
grep -q ' Acme ' "$work/out" && ! grep -q ' Other ' "$work/out" || fail "the saved identity changed: $(cat "$work/out")"

cmp -s "$prefs" "$work/prefs.before" || fail "qlm changed the preferences"
[ -z "$(find "$work" -name 'Saved_Preferences_*' ! -name Saved_Preferences_Qlmr)" ] ||
  fail "qlm wrote a preferences file of another name: $(find "$work" -name 'Saved_Preferences_*')"

# The program starts on what qlm left and saves the same identity again.
printf 'quit\n' | "$program" --data "$work/data" --headless - || fail "the program did not run again"
perl -e '
  my ($path) = @ARGV;
  open(my $file, "<:raw", $path) or die "$path: $!\n";
  seek($file, 12 + 0x42A, 0); read($file, my $identity, 2);
  die "identity " . unpack("s<", $identity) . "\n" unless unpack("s<", $identity) == 2;
' "$prefs" || fail "the program's saved identity changed"
echo "qlm_prefs: ok"
