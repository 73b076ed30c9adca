#!/usr/bin/env bash
# Headless runs of the program: scripts, their errors, the options, data
# folders the program cannot use, and runs ended by SIGTERM or Ctrl+C
# while they wait for their script on standard input.
# Arguments: the program (the window helper is not needed).
set -uo pipefail
program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# expect STATUS STDERR-PATTERN SCRIPT-TEXT [OPTIONS...]
expect() {
  local want=$1 pattern=$2 script=$3; shift 3
  printf '%b' "$script" >"$work/script"
  timeout 20 "$program" --data "$work/data" --headless "$work/script" "$@" 2>"$work/err" >"$work/out"
  local got=$?
  if [ "$got" -ne "$want" ] || { [ -n "$pattern" ] && ! grep -q -- "$pattern" "$work/err" "$work/out"; }; then
    echo "FAIL: script '$script' $*: status $got (wanted $want), output:"; cat "$work/err" "$work/out"
    failures=$((failures + 1))
  fi
}

expect 0 "" 'wait 1000\nquit\n'
expect 0 "" '# a comment\n\nwait 250\n'                 # the end of the script closes the program
expect 0 "" 'wait 250 # a comment after the command\nquit# and one without a blank\n'
expect 1 "script line 1: quit takes no arguments" 'quit now # the comment goes, the word stays\n'
expect 0 "" 'wait 86400000\nquit\n' --now "2026-12-18 09:00"  # a day passes at once
expect 1 "script line 2: unknown command 'tap-dance'" 'wait 10\ntap-dance\n'
expect 1 "script line 1: wait needs a number" 'wait soon\n'
expect 1 "script line 1: wait needs a number" 'wait -5\n'
# An unknown word is quoted short, every byte outside printable ASCII as
# \xNN: a binary file given as a script cannot drive the terminal.
expect 1 "unknown command 'tap\\\\x1B\[2Jaaaaaaaaaaaaaaaaa'\.\.\." 'tap\033[2Jaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\n'
if grep -q "$(printf '\033')" "$work/err"; then
  echo "FAIL: an escape byte of the script reached the terminal"; failures=$((failures + 1))
fi
expect 1 "unknown key 'F\\\\xC3\\\\xA9'" 'key F\303\251\n'
expect 2 "unknown option '--colour'" '' --colour
expect 2 "bad value for --zoom" '' --zoom 0
expect 2 "bad value for --now" '' --now "2026-02-30 10:00"
expect 2 "bad value for --clock" '' --clock 13
expect 2 "bad value for --screen" '' --screen 20x20
expect 2 "needs a value" '' --data
# An empty folder would be the default one: the user's real data.
for option in --data --documents --card --headless; do
  expect 2 "$option needs a value, not an empty one" '' "$option" ''
  expect 2 "$option needs a value, not an empty one" '' "$option="
done
# The clock holds 1904-01-01 00:00:00 to 2040-02-06 06:28:15 and no more.
expect 0 "" 'quit\n' --now "1904-01-01 00:00"
expect 0 "" 'quit\n' --now "2040-02-06 06:28:15"
expect 2 "bad value for --now: '1903-12-31 23:59:59' (a moment from 1904" '' --now "1903-12-31 23:59:59"
expect 2 "bad value for --now: '2040-02-06 06:28:16'" '' --now "2040-02-06 06:28:16"
expect 2 "bad value for --now" '' --now "2100-01-01 00:00"

timeout 20 "$program" --help >"$work/out" || { echo "FAIL: --help"; failures=$((failures + 1)); }
grep -q -- "--headless SCRIPT" "$work/out" || { echo "FAIL: --help lists no options"; failures=$((failures + 1)); }

timeout 20 "$program" --data "$work/data" --headless "$work/missing" 2>"$work/err"
[ $? -eq 2 ] && grep -q "cannot read the script" "$work/err" || { echo "FAIL: a missing script"; failures=$((failures + 1)); }
# A folder reads as nothing, which would pass for an empty script.
mkdir -p "$work/folder"
timeout 20 "$program" --data "$work/data" --headless "$work/folder" 2>"$work/err"
[ $? -eq 2 ] && grep -q "cannot read the script '$work/folder': Is a directory" "$work/err" ||
  { echo "FAIL: a folder as the script: $(cat "$work/err")"; failures=$((failures + 1)); }

# A headless run never takes the instance lock.
[ ! -e "$work/data/quillometer/quillometer.lock" ] || { echo "FAIL: headless run took the lock"; failures=$((failures + 1)); }

# refused DATA-FOLDER PATTERN [RUNNER...]: the program ends with status 1
# and the reason, and makes nothing.
refused() {
  local data=$1 pattern=$2; shift 2
  timeout 20 "$@" "$program" --data "$data" --headless /dev/null 2>"$work/err" >"$work/out"
  local got=$?
  if [ "$got" -ne 1 ] || ! grep -q -- "the data folder '$data' cannot be used: $pattern" "$work/err"; then
    echo "FAIL: data folder $data: status $got, output:"; cat "$work/err"
    failures=$((failures + 1))
  fi
  [ ! -e "$data/quillometer" ] || { echo "FAIL: $data/quillometer was made"; failures=$((failures + 1)); }
}
touch "$work/a-file"
refused "$work/a-file" "$work/a-file is not a folder"
refused "$work/a-file/below" "$work/a-file is not a folder"
refused "$work/Ωmega" "its name has characters that the program's 8-bit text (Latin-1) cannot hold"
# A folder the program may not write into. Root may write anywhere, so the
# run is then made as nobody.
chmod 755 "$work"
mkdir -p "$work/read-only"
chmod 555 "$work/read-only"
as_user=()
[ "$(id -u)" -eq 0 ] && as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
refused "$work/read-only" "$work/read-only cannot be written" "${as_user[@]}"
refused "$work/read-only/below" "$work/read-only cannot be written" "${as_user[@]}"
# Latin-1 is the program's text; the euro sign, which it shows, does not
# come back from it as a file name.
refused "$work/"$'5 \342\202\254' "its name has characters"
expect 0 "" 'quit\n' --data "$work/"$'caf\303\251'
[ -d "$work/"$'caf\303\251/quillometer' ] || { echo "FAIL: no program folder in café"; failures=$((failures + 1)); }

# interrupted SIGNAL: a run that waits for its script on standard input (a
# pipe kept open, with nothing in it) ends on SIGNAL as on a close request:
# it stops as it always does and saves its preferences.
interrupted() {
  local signal=$1 data="$work/$1"
  rm -f "$work/input"
  mkfifo "$work/input"
  exec 4<>"$work/input"
  "$program" --data "$data" --headless - <"$work/input" 2>"$work/err" &
  local pid=$!
  # The program folder is made once the handlers are in place.
  for _ in $(seq 100); do [ -d "$data/quillometer" ] && break; sleep 0.1; done
  kill -s "$signal" "$pid"
  if ! timeout 10 tail --pid="$pid" -f /dev/null; then
    echo "FAIL: SIG$signal did not end a run waiting for its script"
    kill -9 "$pid"
    failures=$((failures + 1))
  fi
  wait "$pid"
  local got=$?
  exec 4>&-
  [ "$got" -eq 0 ] || { echo "FAIL: SIG$signal: status $got"; cat "$work/err"; failures=$((failures + 1)); }
  [ -s "$data/quillometer/Saved_Preferences_Qlmr" ] ||
    { echo "FAIL: SIG$signal: the preferences were not saved"; failures=$((failures + 1)); }
}
interrupted TERM
interrupted INT

[ "$failures" -eq 0 ] && echo "headless: ok"
exit "$failures"
