#!/usr/bin/env bash
# Alerts raised by the program through the forms runtime: Enter takes the
# default button, Escape the escape button, a tap the button under it, the
# message is formatted with the caller's arguments, forms run by name
# hand over to the form their Goto names, and a tip hidden once stays
# hidden.
# Arguments: the program (the forms' driver lies in tests/ beside it).
set -uo pipefail
source "$(dirname "$0")/forms/common.bash" forms_alerts "$1"
export QLM_TEST_FORM=tAlr

# button DUMP ITEM: the screen point of the alert's button with that item.
button() {
  awk -v item="item=$2" '/^ALRT / { fx = $5; fy = $6 } $2 == "BTNS" && $0 ~ item {
    print fx + $3 + int($5 / 2), fy + $4 + int($6 / 2); exit }' "$work/$1"
}

# The formatted message stands in the alert's message, and Enter answers
# with the first button.
run format 'tap @aFmt\nexpect-form aFmt\ndump format.dump\nkey Enter\nexpect-form tAlr\n'
grep -q "^  -  *MESS .*\"Saved 5 entries to 'week.txt'.\"$" "$work/format.dump" ||
  fail "format: the message is not formatted: $(cat "$work/format.dump")"
saw format 'alert aFmt answer 0'

# Enter and Escape on a two-button alert: the first, and the escape button.
run two_enter 'tap @aTwo\nexpect-form aTwo\nkey Enter\nexpect-form tAlr\n'
saw two_enter 'alert aTwo answer 0'
run two_escape 'tap @aTwo\nexpect-form aTwo\nkey Escape\nexpect-form tAlr\n'
saw two_escape 'alert aTwo answer 1'

# Three buttons: Escape answers with the third; a tap on each button with
# its own index.
run three_escape 'tap @aThr\nexpect-form aThr\nkey Escape\nexpect-form tAlr\n'
saw three_escape 'alert aThr answer 2'
run three_layout 'tap @aThr\nexpect-form aThr\ndump three.dump\nkey Escape\n'
for item in 1 2 3; do
  read -r x y < <(button three.dump "$item")
  run "three_tap$item" "tap @aThr\nexpect-form aThr\ntap $x $y\nexpect-form tAlr\n"
  saw "three_tap$item" "alert aThr answer $((item - 1))"
done

# The alert takes the pen and the keys while it is open: a tap on the
# screen's Chain button under it runs nothing, and Tab leaves Enter on the
# alert's only button.
run layout 'dump layout.dump\n'
read -r x y < <(awk '$1 == "Chai" { print $3 + int($5 / 2), $4 + int($6 / 2); exit }' "$work/layout.dump")
run modal "tap @aErr\nexpect-form aErr\ntap $x $y\nkey Tab\nkey Enter\nexpect-form tAlr\n"
saw modal 'alert aErr answer 0'
never modal 'tAlr event 8 Chai'

# A program told to quit while an alert is open gets no button for it.
run quit 'tap @aErr\nexpect-form aErr\n'
saw quit 'alert aErr answer -1'

# Forms run by name: Next's Goto runs the second form, Back's the first
# again, Done ends the chain with its own result; Cancel ends it at once.
run chain 'tap @Chai\nexpect-form tCh1\ntap @Next\nexpect-form tCh2\ntap @Back\nexpect-form tCh1\ntap @Next\nexpect-form tCh2\ntap @Done\nexpect-form tAlr\n'
[ "$(grep -c '^tCh1 event 2' "$work/chain.out")" = 2 ] || fail "chain: the first form did not run twice: $(cat "$work/chain.out")"
saw chain 'chain Done'
run chain_cancel 'tap @Chai\nexpect-form tCh1\ntap @CANC\nexpect-form tAlr\n'
saw chain_cancel 'chain CANC'
never chain_cancel 'tCh2 event 2'

# A tip shows until OK is pressed with its box ticked, and then no more:
# its bit set, the next call returns 0 with no form opened.
run tip 'tap @Tips\nexpect-form tTip\nkey Enter\nexpect-form tAlr\ntap @Tips\nexpect-form tTip\ntap @HIDE\nkey Enter\nexpect-form tAlr\ntap @Tips\nexpect-form tAlr\ndump tip.dump\n'
[ "$(grep -c '^tip OKAY mask=0$' "$work/tip.out")" = 1 ] || fail "tip: not shown once unticked: $(cat "$work/tip.out")"
saw tip 'tip OKAY mask=4'
saw tip 'tip 0 mask=4'
[ "$(grep -c '^FORM' "$work/tip.dump")" = 1 ] || fail "tip: a hidden tip opened a form: $(cat "$work/tip.dump")"

[ "$failures" = 0 ] && echo "forms_alerts: ok"
exit "$failures"
