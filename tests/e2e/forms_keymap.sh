#!/usr/bin/env bash
# Key mappings on the screen tKey, whose set Tkey the driver's built-in map
# (the string KMAP) declares with the down key moving the list's choice: a
# mapping file in the program's data folder (Key_Mappings_Qlmt.dat, after
# the driver's creator code) changes what a key does there, the down key
# then paging the list; a file that holds everything the built-in map does
# replaces it, keys the built-in map never named among them. Files that are
# not mappings (binary bytes, a text cut at a NUL, one larger than a mapping
# ever is, a folder, a pipe, a device) are passed over for the built-in map
# and the program runs as always.
# Arguments: the program (the forms' driver lies in tests/ beside it).
set -uo pipefail
source "$(dirname "$0")/forms/common.bash" forms_keymap "$1"

data="$work/data"
map="$data/formdriver/Key_Mappings_Qlmt.dat"

run() {
  local name=$1 script=$2; shift 2
  printf '%b' "${script//dump /dump $work/}" >"$work/$name.script"
  QLM_TEST_FORM=tKey timeout 20 "$driver" --data "$data" --headless "$work/$name.script" "$@" \
    >"$work/$name.out" 2>"$work/$name.err" || fail "$name: the driver ended with $?: $(cat "$work/$name.err")"
}
expect_control() {
  local line; line=$(grep -m1 "^  $2 " "$work/$1")
  [[ "$line" =~ $3 ]] || fail "dump $1: $2 is '$line', not like '$3'"
}
fresh() { rm -rf "$data"; mkdir -p "$data/formdriver"; }

# The tap chooses the third row; the down key moves the choice to the
# fourth under the built-in map.
builtin_map() {
  run "$1" 'tap @Week\nkey Down\ndump after\n'
  saw "$1" 'tKey event 9 MVDN'
  expect_control after Week ' selected value=3 "'
}

fresh
builtin_map without-file

# One line of the file overrides the built-in line of the same key.
fresh
printf 'MAP@Tkey:SCDN=PDWN\n' >"$map"
run override 'tap @Week\nkey Down\ndump after\n'
saw override 'tKey event 9 SCDN'
expect_control after Week ' value=2 top=4 '

# Line ends of CR LF, and the built-in map's own "- " endings.
fresh
printf 'junk line\r\nMAP@Tkey:SCDN=PDWN- \r\n' >"$map"
run crlf 'tap @Week\nkey Down\ndump after\n'
saw crlf 'tKey event 9 SCDN'

# A whole map: it declares the set and its action and maps the down key, so
# it is the map in force, and its line for the up key counts too.
fresh
printf 'LOC:Tkey- \nACT@Tkey:MVDN- \nMAP@Tkey:SCDN=PDWN- \nMAP@Tkey:SCUP=PUP - \n' >"$map"
run whole 'tap @Week\nkey Down\nkey Down\ndump down\nkey Up\ndump up\n'
saw whole 'tKey event 9 SCDN'
saw whole 'tKey event 9 SCUP'
expect_control down Week ' value=2 top=6 '
expect_control up Week ' value=2 top=2 '

# Files that are no mapping.
hostile() {
  fresh
  case $1 in
    binary) head -c 4096 /dev/urandom | tr -d '\n\r' >"$map" ;;
    after-nul) printf 'junk\0\nMAP@Tkey:SCDN=PDWN\n' >"$map" ;;
    misplaced) printf 'MAP@Tkey:SCDN PDWN\nMAP@Tkey SCDN=PDWN\nMAP@Tk\n' >"$map" ;;
    huge) for _ in $(seq 3000); do printf 'MAP@Tkey:SCDN=PDWN- padding\n'; done >"$map" ;;
    empty) : >"$map" ;;
    folder) mkdir -p "$map/MAP@Tkey:SCDN=PDWN" ;;
    pipe) mkfifo "$map" ;;
    device) ln -s /dev/zero "$map" ;;
  esac
}
for kind in binary after-nul misplaced huge empty folder pipe device; do
  hostile "$kind"
  builtin_map "$kind"
done

[ "$failures" = 0 ] && echo "forms_keymap: ok"
exit "$failures"
