#!/usr/bin/env bash
# A newcomer sets up accounts on the Accounts screen, as one story: three
# accounts added in two categories (the tip on the first Add), a rate
# edited, the list filtered by category; later, with log entries made,
# an account in use deleted with its entries moved to another, one deleted
# with its entries, and one without entries deleted. Checked with
# `qlm account list` and `qlm log`.
# Arguments: the program (qlm lies beside it) and the window helper (unused).
set -uo pipefail
source "$(dirname "$0")/main/common.bash" accounts_config "$1"
accounts() { "$qlm_program" --data "$work/data" account list; }
has() { grep -qE -- "$2" <<<"$1" || fail "no line like '$2' in: $1"; }
hasnt() { ! grep -qE -- "$2" <<<"$1" || fail "a line like '$2' in: $1"; }

# The first run: past the tip for a program without accounts, Accounts.
# Acme and Writing go under Unfiled, Bookkeeping under Category A (the
# popup's second row); the tip on new accounts shows on the first Add and
# is ticked away.
now="2027-01-04 08:00"
run setup 'wait 300\nkey Enter\nwait 100\ntap @Conf\nexpect-form ACfg\n'\
'tap @AddA\nwait 100\ndump tip\ntap @HIDE\nkey Enter\nexpect-form AAdd\ntap @Name\ntype Acme\ntap @OKAY\nexpect-form ACfg\n'\
'tap @AddA\nexpect-form AAdd\ntap @Name\ntype Bookkeeping\ntap @TCat\nkey Down\nkey Enter\ntap @OKAY\n'\
'tap @AddA\nexpect-form AAdd\ntap @Name\ntype Writing\ntap @OKAY\nexpect-form ACfg\nwait 100\ndump all\n'\
'type a\ntap @EdiA\nexpect-form AAdd\ntap @Rate\ntype 85.50\ntap @OKAY\nexpect-form ACfg\n'\
'tap @TCat\nkey Down\nkey Enter\nwait 100\ndump filtered\ntap @OKAY\nwait 300\nkey Enter\nwait 100\ndump main\n'
has "$(head -n 1 "$work/setup.tip")" '^FORM tHid '
expect_control setup.all List '"Acme" "Bookkeeping" "Writing"'
expect_control setup.filtered TCat '"Category A"'
expect_control setup.filtered List '^  List LIST [0-9 ]+value=-?[0-9]+ "Bookkeeping"$'
expect_top setup.main Main
list=$(accounts)
has "$list" '^ +[0-9]+ +[0-9]+ Acme +Unfiled +85\.50 '
has "$list" '^ +[0-9]+ +[0-9]+ Bookkeeping +Category A '
has "$list" '^ +[0-9]+ +[0-9]+ Writing +Unfiled '

# A day's work: Acme, Writing, Acme again, Bookkeeping never.
for step in "09:00 Acme" "10:00 Writing" "11:00 Acme" "12:00 Writing"; do
  now="2027-01-04 ${step% *}"
  qlm tap "${step#* }"
done

# Acme deleted, its entries moved to Writing (the popup's row after Acme);
# then Writing deleted with its entries; then Bookkeeping, which has none
# and asks only for the confirmation.
now="2027-01-04 13:00"
run remap 'wait 300\ntap @Conf\nexpect-form ACfg\n'\
'type a\ntap @RemA\nexpect-form aUse\ndump use\ntap @TAcc\nkey Down\nkey Down\nkey Enter\ntap @RMap\nexpect-form aRem\nkey Enter\nexpect-form ACfg\nwait 100\ndump remapped\ntap @OKAY\nwait 100\n'
expect_control remap.use Name '"Acme"'
expect_control remap.use Date '"Jan 4, 2027"'
expect_control remap.remapped List '"Bookkeeping" "Writing"'
log=$(day_log)
hasnt "$log" 'Acme'
[ "$(grep -c 'Writing' <<<"$log")" = 4 ] || fail "the four entries are not all Writing's: $log"

now="2027-01-04 13:30"
run remove 'wait 300\ntap @Conf\nexpect-form ACfg\n'\
'type w\ntap @RemA\nexpect-form aUse\ntap @OKAY\nexpect-form aRem\nkey Enter\nexpect-form ACfg\n'\
'type b\ntap @RemA\nexpect-form aRem\nkey Enter\nexpect-form ACfg\nwait 100\ndump empty\ntap @OKAY\nwait 100\n'
expect_control remove.empty List '^  List LIST [0-9 ]+value=-?[0-9]+$'
list=$(accounts)
hasnt "$list" 'Acme|Bookkeeping|Writing'
log=$(day_log)
hasnt "$log" 'Acme|Writing'

exit "$failures"
