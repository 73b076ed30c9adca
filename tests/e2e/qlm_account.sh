#!/usr/bin/env bash
# qlm account on a fresh data folder: an account with every option and one
# with the new-account defaults, listed by name without regard to case with
# IDs from the clock; a second identity with a list of its own; refused adds
# and bad command lines.
# Arguments: the program (qlm lies beside it) and the window helper (unused).
set -euo pipefail

qlm="$(dirname "$1")/qlm"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "qlm_account: $*" >&2; exit 1; }

now='2024-03-05 10:00'
# The clock's seconds since 1904 at $now: the first new account's ID.
first_id=$(( $(date -u -d "$now" +%s) + 2082844800 ))

run() { "$qlm" --data "$work/data" --now "$now" "$@"; }
expect_status() {
  local want=$1; shift
  local got=0
  run "$@" >"$work/out" 2>"$work/err" || got=$?
  [ "$got" = "$want" ] || fail "qlm $* ended with $got, not $want: $(cat "$work/err")"
}
# A list row: index, ID, name, category, rate, distance rate, minimum per
# task, minimum per bill, rounding.
expect_row() {
  local row="^ +$1 +$2 +$3 +$4 +$5 +$6 +$7 +$8 +$9\$"
  grep -Eq "$row" "$work/out" || fail "no row /$row/ in: $(cat "$work/out")"
}
expect_rows() {
  [ "$(wc -l <"$work/out")" = $(($1 + 1)) ] || fail "not a heading and $1 accounts: $(cat "$work/out")"
}

expect_status 0 account add "Beta Corp" --rate 85.50 --dist-rate 0.58 --min-task 6 --min-bill 30 \
  --rounding 10 --category "category a" --note "paid monthly"
[ "$(cat "$work/out")" = "$first_id" ] || fail "first ID: $(cat "$work/out"), not $first_id"
# Same second: the ID is one more than the largest.
expect_status 0 account add alpha
[ "$(cat "$work/out")" = $((first_id + 1)) ] || fail "second ID: $(cat "$work/out")"

expect_status 0 account list
expect_rows 2
expect_row 0 $((first_id + 1)) alpha Unfiled 100 0.30 15 15 0
expect_row 1 "$first_id" "Beta Corp" "Category A" 85.50 0.58 6 30 10

# The note follows the 66 bytes of the fixed part, the category is the
# record's.
accounts="$work/data/quillometer/Quillometer_Accounts.PDB"
expect_status 0 pdb dump "$accounts" 1
grep -qxF 'record 1: 79 bytes, category 1, flags -' "$work/out" || fail "record: $(head -1 "$work/out")"
grep -q '^000040 .*\.\.paid monthly\.$' "$work/out" || fail "note: $(cat "$work/out")"

expect_status 0 --identity 2 account list
expect_rows 0
expect_status 0 --identity=2 account add Gamma --category 15
expect_status 0 --identity 2 account list
expect_rows 1
expect_row 0 "[0-9]+" Gamma Inactive 100 0.30 15 15 0
[ -f "$work/data/quillometer/Quillometer_B_Accounts.PDB" ] || fail "identity 2 has no database of its own"
expect_status 0 --identity 1 account list
expect_rows 2

# Refused adds change nothing.
expect_status 3 account add Delta --category Travel
grep -q "no category 'Travel'" "$work/err" || fail "unknown category: $(cat "$work/err")"
expect_status 3 account add Delta --category 16
expect_status 0 account list
expect_rows 2

for identity in 0 11 two ''; do
  expect_status 2 --identity "$identity" account list
  grep -q 'from 1 to 10' "$work/err" || fail "--identity '$identity': $(cat "$work/err")"
done
expect_status 2 --identity
expect_status 2 account add Delta --rate ten
expect_status 2 account add Delta --min-task 40000
expect_status 2 account add
expect_status 2 account
echo "qlm_account: ok"
