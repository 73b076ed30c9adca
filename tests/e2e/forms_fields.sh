#!/usr/bin/env bash
# Editing the test screen's text field with the keyboard: a burst of typing
# is all taken before the next moment, the caret keys move by character and
# with Alt between white space and words, Shift extends the selection, and
# the edit menu's shortcuts cut, copy, paste and undo, one step each; a
# paste from another program into the dialog's number field keeps to its
# digits and its four characters.
# Arguments: the program (the forms' driver lies in tests/ beside it).
set -uo pipefail
source "$(dirname "$0")/forms/common.bash" forms_fields "$1"

# text DUMP TAG: the first text of the control in the top form.
text() { awk -v tag="$2" '$1 == tag { sub(/^[^"]*"/, ""); sub(/"$/, ""); print; exit }' "$work/$1"; }
expect_text() {
  local got; got=$(text "$1" "$2")
  [ "$got" = "$3" ] || fail "dump $1: $2 holds '$got', not '$3'"
}

# Twenty letters typed at once are all in the field by the next command.
run burst 'tap @Note\ntype abcdefghijklmnopqrst\ndump burst\n'
expect_text burst Note "helloabcdefghijklmnopqrst"

# The caret: the tap leaves it after "hello". Left twice and a letter;
# Shift+Left three times selects what typing replaces; Alt+Left stops where
# white space meets a word, Alt+Right too; Shift+Alt+Left selects back to
# the start of a word.
steps='tap @Note\ntype  world\nkey Left\nkey Left\ntype X\ndump left\n'
steps+='key Shift+Left\nkey Shift+Left\nkey Shift+Left\ntype Y\ndump shift\n'
steps+='key Alt+Left\ntype [\ndump word\n'
steps+='key Alt+Left\nkey Alt+Left\nkey Alt+Left\ntype <\ndump start\n'
steps+='key Alt+Right\ntype >\ndump right\n'
steps+='key Right\nkey Alt+Right\nkey Shift+Alt+Left\ntype +\ndump select\n'
run caret "$steps"
expect_text left Note "hello worXld"
expect_text shift Note "hello wYld"
expect_text word Note "hello [wYld"
expect_text start Note "<hello [wYld"
expect_text right Note "<hello> [wYld"
expect_text select Note "<hello> +"

# Cut and undo, paste and undo: the undo puts back the text before the
# last edit, and the cut text is what is pasted.
steps='tap @Note\nkey Shift+Left\nkey Shift+Left\nkey Shift+Left\nkey Ctrl+X\ndump cut\n'
steps+='key Ctrl+Z\ndump uncut\nkey Right\nkey Ctrl+V\ndump pasted\nkey Ctrl+Z\ndump unpasted\n'
steps+='key Shift+Left\nkey Shift+Left\nkey Ctrl+C\nkey Right\nkey Ctrl+V\nkey Ctrl+V\ndump copied\n'
run undo "$steps"
saw undo 'tMai event 10 CUTT'
saw undo 'tMai event 10 UNDO'
saw undo 'tMai event 10 PSTE'
saw undo 'tMai event 10 COPY'
expect_text cut Note "he"
expect_text uncut Note "hello"
expect_text pasted Note "hellollo"
expect_text unpasted Note "hello"
expect_text copied Note "hellololo"

# Typing as one step: a run of letters undoes as a whole.
run typing 'tap @Note\ntype  there\nkey Ctrl+Z\ndump typing\n'
expect_text typing Note "hello"

# Another program's text pasted into the number field: its letters stay
# out and it is cut to four digits; typing more is refused.
run paste 'clipboard 12a345\ntap @Dial\nkey Ctrl+V\ntype 9\ndump paste\nkey Enter\n'
expect_text paste Digi "1234"
saw paste 'dialog OKAY Digi="1234"'

[ "$failures" = 0 ] && echo "forms_fields: ok"
exit "$failures"
