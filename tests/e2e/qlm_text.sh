#!/usr/bin/env bash
# qlm's text: the program's 8-bit text (Latin-1, the euro sign at 0x80, the
# bullet at 0x95) goes out as UTF-8 under a UTF-8 locale and comes in from
# it; --latin1, or another locale, gives the program's own bytes; a
# character the program's text has not, or malformed UTF-8, is refused. The
# program's options work after the subcommand too, and --help lists the
# exit statuses.
# Arguments: the program (qlm lies beside it) and the window helper (unused).
set -euo pipefail

qlm="$(dirname "$1")/qlm"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "qlm_text: $*" >&2; exit 1; }

# run STATUS LOCALE ARGS...: qlm on the data folder, ending so.
run() {
  local want=$1 locale=$2; shift 2
  local got=0
  LC_ALL=$locale "$qlm" --data "$work/data" --now "2026-03-02 09:00" "$@" >"$work/out" 2>"$work/err" || got=$?
  [ "$got" = "$want" ] || fail "qlm $* ($locale) ended with $got, not $want: $(cat "$work/err")"
}
expect_out() { grep -qF -- "$1" "$work/out" || fail "no '$1' in: $(cat -A "$work/out")"; }
expect_err() { grep -qF -- "$1" "$work/err" || fail "no '$1' in: $(cat -A "$work/err")"; }

utf8=$'Caf\303\251 \342\202\254\302\240\342\200\242'  # "Café €", a no-break space, "•"
latin1=$'Caf\351 \200\240\225'

run 0 C.UTF-8 account add "$utf8" --note "$utf8"
run 0 C.UTF-8 account list
expect_out "$utf8"
run 0 C.UTF-8 --latin1 account list
expect_out "$latin1"
grep -qF "$utf8" "$work/out" && fail "--latin1 wrote UTF-8"
run 0 C account list
expect_out "$latin1"

# The database holds the program's bytes: the name follows the 66 bytes of
# the record's fixed part.
run 0 C.UTF-8 pdb dump "$work/data/quillometer/Quillometer_Accounts.PDB" 0
grep -q '^000040 .* 43 61 66 E9 20 80 A0 95 00 ' "$work/out" || fail "the stored name: $(cat "$work/out")"

# A tap by the UTF-8 name, and the log, show it so; the C locale takes and
# gives the bytes.
run 0 C.UTF-8 tap "$utf8"
expect_out "2026-03-02 09:00:00 $utf8"
run 0 C log 2026-03-02
expect_out "$latin1"
run 0 C.UTF-8 log 2026-03-02
expect_out "$utf8"

# A name nobody has is named back in UTF-8.
run 2 C.UTF-8 tap $'Nobody \342\202\254'
expect_err $'no account \'Nobody \342\202\254\''

# What the program's text cannot hold is refused before anything is made.
for name in $'\316\251mega' $'bad \377 byte' $'\342\202' $'\300\257'; do
  run 2 C.UTF-8 account add "$name"
  expect_err "cannot hold"
done
run 0 C.UTF-8 account list
[ "$(wc -l <"$work/out")" = 2 ] || fail "a refused name was added: $(cat "$work/out")"

# The program's options after the subcommand, and after its options.
got=0
LC_ALL=C.UTF-8 "$qlm" account list --data "$work/data" --identity 1 >"$work/out" 2>"$work/err" || got=$?
[ "$got" = 0 ] || fail "options after the subcommand: status $got: $(cat "$work/err")"
expect_out "$utf8"
run 0 C.UTF-8 account list --identity 2
[ "$(wc -l <"$work/out")" = 1 ] || fail "--identity 2 after the subcommand: $(cat "$work/out")"
run 0 C.UTF-8 log --now "2026-03-05 10:00"
[ "$(wc -l <"$work/out")" = 1 ] || fail "--now after the subcommand: $(cat "$work/out")"
run 2 C.UTF-8 account list --identity 11
expect_err "from 1 to 10"

# --help lists every exit status.
LC_ALL=C.UTF-8 "$qlm" --help >"$work/out"
for status in "0 done" "1 damaged data" "2 a bad command line" "3 refused" "4 failed"; do
  tr '\n' ' ' <"$work/out" | grep -qF "$status" || fail "--help does not list '$status': $(cat "$work/out")"
done
echo "qlm_text: ok"
