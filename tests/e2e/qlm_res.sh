#!/usr/bin/env bash
# qlm res on a small program file made here: listing, showing a string and
# an alert, the answer of an alert, and the errors for what does not exist.
# Arguments: the program (qlm lies beside it) and the window helper (unused).
set -euo pipefail

qlm="$(dirname "$1")/qlm"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
program="$work/program"
fail() { echo "qlm_res: $*" >&2; exit 1; }

# Big-endian words and four-character codes, appended to a file.
be32() { printf "$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' $(($1 >> 24 & 255)) $(($1 >> 16 & 255)) $(($1 >> 8 & 255)) $(($1 & 255)))"; }
code() { printf '%s' "$1"; }
# A 'Text' element: the text, its NUL, NULs up to a multiple of 4.
text() {
  local pad=$(( (4 - (${#1} + 1) % 4) % 4 ))
  code Text; printf '%s\0' "$1"; head -c "$pad" /dev/zero
}
# A block: its tag, the length of the content file, the content.
block() { code "$1"; be32 "$(stat -c %s "$2")"; cat "$2"; }
size() { stat -c %s "$1"; }

# The alert 'aRem' (72) as the shipped alerts are laid out.
{ text "Confirmation"; } >"$work/title"
{ text "Delete account '%s'?"; } >"$work/message"
{ text "&Delete"; text "&Cancel"; code FEnd; } >"$work/buttons"
{
  code Iden; printf '#_'; printf '\x00\x48'
  code Conf; code Tagg; code aRem; code Dflt; be32 0; code Escp; be32 1; code FBeg
  block TITL "$work/title"; block MESS "$work/message"; block BTNS "$work/buttons"
} >"$work/alert-body"
{ code ALRT; be32 "$(size "$work/alert-body")"; cat "$work/alert-body"; } >"$work/alert"
printf 'Hello\nworld\0' >"$work/string1"
printf 'All (%%hd)\0' >"$work/string23"
{ code tSTR; code NAME; be32 1; code tSTR; code '$All'; be32 23; code ALRT; code aRem; be32 72; } >"$work/names"
{ code TTBL; be32 "$(size "$work/names")"; cat "$work/names"; } >"$work/table"

# Program code, the bodies, the directory, the trailer.
printf 'program code' >"$program"
: >"$work/directory"
add() {
  { code "$1"; be32 "$2"; be32 "$(size "$program")"; be32 "$(size "$3")"; } >>"$work/directory"
  cat "$3" >>"$program"
}
add tSTR 1 "$work/string1"
add tSTR 23 "$work/string23"
add ALRT 72 "$work/alert"
add TTBL 1 "$work/table"
directoryAt=$(size "$program")
cat "$work/directory" >>"$program"
{ code TRES; be32 "$directoryAt"; be32 "$(size "$work/directory")"; } >>"$program"

run() { "$qlm" --data "$work/data" "$@"; }
expect_status() {
  local want=$1; shift
  local got=0
  run "$@" >"$work/out" 2>"$work/err" || got=$?
  [ "$got" = "$want" ] || fail "qlm $* ended with $got, not $want: $(cat "$work/err")"
}

expect_status 0 res list "$program"
grep -q '^tSTR  23     \$All  10$' "$work/out" || fail "list: $(cat "$work/out")"
grep -q '^ALRT  1$' "$work/out" || fail "list counts: $(cat "$work/out")"
grep -q '^total 4$' "$work/out" || fail "list total: $(cat "$work/out")"

expect_status 0 res show "$program" tSTR NAME
grep -qx '"Hello\\nworld"' "$work/out" || fail "show string: $(cat "$work/out")"

expect_status 0 res show "$program" ALRT aRem
grep -qx 'kind: confirmation (Conf)' "$work/out" || fail "show alert: $(cat "$work/out")"
grep -qx 'buttons: "&Delete" "&Cancel"' "$work/out" || fail "show alert: $(cat "$work/out")"
grep -qx 'escape: 1' "$work/out" || fail "show alert: $(cat "$work/out")"

expect_status 0 res alert "$program" aRem Travel --answer aRem=1
grep -qx '1' "$work/out" || fail "alert answer: $(cat "$work/out")"
grep -q "Delete account 'Travel'?" "$work/err" || fail "alert text: $(cat "$work/err")"

printf 'no stream' >"$work/plain"
expect_status 2 res list "$work/plain"
expect_status 2 res list "$work/missing"
expect_status 2 res show "$program" WAVE 1
expect_status 2 res show "$program" tSTR gone
expect_status 2 res show "$program" tST 1
echo "qlm_res: ok"
