#!/usr/bin/env bash
# Writes the seeds of form_record_fuzz: every shipped alert record, as the
# compiler makes it from resources/alerts.res, behind the control byte of
# the target's input (see form_record_fuzz.cpp): as an 'ALRT' on the large
# screen, and a few on the small one and retagged as a 'FORM'; and runs of
# layout tokens for the expression machine.
# Arguments: rescomp, the alerts source and the seed folder to write
# (tests/fuzz/seeds/form_record_fuzz).
set -euo pipefail

rescomp=$1
source=$2
out=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"

"$rescomp" build --output "$work/stream" --version 1.0.0 "$source" >/dev/null

# control byte, record: the record is cut from the stream by its offset.
record() {
  local control=$1 offset=$2 size=$3
  printf "\\x$(printf %02x "$control")"
  dd if="$work/stream" bs=1 skip="$offset" count="$size" status=none
}

"$rescomp" dump "$work/stream" | tr -d "'" | awk '$1 == "ALRT" { print $2, $4, $6, $7 }' |
  while read -r id offset size name; do
    record 1 "$offset" "$size" >"$out/alrt-$id"
    case $name in
      hClp | Sync | nClr)
        record 5 "$offset" "$size" >"$out/alrt-$id-small"
        { record 0 "$offset" "$size" | { head -c 1; printf 'FORM'; tail -c +6; }; } >"$out/form-$id"
        ;;
    esac
  done

# Tokens: numbers at the edges of 16 bits multiplied and summed, a control
# found by its code, a conditional pair, and a division by zero.
printf '\x00#_\x7f\xff#_\x7f\xff*___#_\x80\x00+___' >"$out/tokens-extremes"
printf '\x00TagrHCLPTagbZ\x7f\x7f\x7fParw-___Auto' >"$out/tokens-found"
printf '\x02Parw#_\x01\x00>___Show?___#_\x00\x05:___' >"$out/tokens-conditional"
printf '\x00#_\x00\x07#_\x00\x00/___#_\x00\x00%%___#__\x00' >"$out/tokens-zero"
