#!/usr/bin/env bash
# Moving about the test screen with the keyboard: Tab walks every control
# that takes the keyboard in the order of the description and comes round
# again, Shift+Tab walks back; the text field holds the focus only while
# the walk is on it, so that typing goes where the selection is.
# Arguments: the program (the forms' driver lies in tests/ beside it).
set -uo pipefail
source "$(dirname "$0")/forms/common.bash" forms_navigation "$1"

# walk NAME KEY COUNT: the tags selected and focused after each press.
walk() {
  local script='' i
  for ((i = 1; i <= $3; ++i)); do script+="key $2\ndump $1.$i\n"; done
  run "$1" "$script"
  for ((i = 1; i <= $3; ++i)); do
    awk '/ selected / { s = $1 } / focused / { f = $1 } END { printf "%s/%s ", s, f }' "$work/$1.$i"
  done
}

# The screen's order: Note Dial Chek PshA PshB Tggl Trig List Drag Quit, the
# hidden pop-up list left out.
want='Note/Note Dial/ Chek/ PshA/ PshB/ Tggl/ Trig/ List/ Drag/ Quit/ Note/Note Dial/ '
got=$(walk forward Tab 12)
[ "$got" = "$want" ] || fail "Tab: '$got', not '$want'"
want='Quit/ Drag/ List/ Trig/ Tggl/ PshB/ PshA/ Chek/ Dial/ Note/Note Quit/ '
got=$(walk back Shift+Tab 11)
[ "$got" = "$want" ] || fail "Shift+Tab: '$got', not '$want'"

# Typing after Tab left the field goes to no field; Tab back to it selects
# its text, which typing replaces.
run typing 'key Tab\nkey Tab\ntype x\nkey Shift+Tab\ntype new\ndump typing\n'
grep -q '^  Note .* focused .*"new"$' "$work/typing" || fail "typing: $(grep '^  Note' "$work/typing")"

# In the dialog, whose number field starts with the focus and OK with the
# selection, Tab goes on from the field.
dialog_part() { sed -n '1,/^FORM tMai/p' "$work/$1"; }
run dialog 'tap @Dial\nkey Tab\ndump dialog.1\nkey Tab\ndump dialog.2\nkey Tab\nkey Tab\ndump dialog.3\nkey Escape\n'
dialog_part dialog.1 | grep -q '^  Text .* focused ' || fail "dialog: Tab from the number: $(cat "$work/dialog.1")"
dialog_part dialog.2 | grep -q '^  OKAY .* selected ' || fail "dialog: Tab from the text: $(cat "$work/dialog.2")"
dialog_part dialog.2 | grep -q ' focused ' && fail "dialog: a field kept the focus on OK: $(cat "$work/dialog.2")"
dialog_part dialog.3 | grep -q '^  Digi .* focused ' || fail "dialog: Tab round to the number: $(cat "$work/dialog.3")"

[ "$failures" = 0 ] && echo "forms_navigation: ok"
exit "$failures"
