#!/usr/bin/env bash
# qlm pdb on a small database made here (with Perl's Palm::PDB when it is
# installed, else byte by byte): the header, the records and one record's
# bytes; damaged files named by their first fault; missing files and bad
# indexes refused.
# Arguments: the program (qlm lies beside it) and the window helper (unused).
set -euo pipefail

qlm="$(dirname "$1")/qlm"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
db="$work/Expenses.pdb"
fail() { echo "qlm_pdb: $*" >&2; exit 1; }

# Dates as seconds since 1904 and as Palm::PDB takes them (since 1970).
epoch1904=2082844800
created=$(( $(date -u -d '2010-01-05 09:30:15' +%s) + epoch1904 ))
modified=$(( $(date -u -d '2011-02-03 04:05:06' +%s) + epoch1904 ))

# The records: data, category, flags (attribute byte bits: 0x80 deleted,
# 0x40 dirty, 0x20 busy, 0x10 secret). Palm::PDB keeps deleted records
# last, so the deleted one is last here too.
record0='Travel\0\0\0\001\364'
record1='Office supplies and a longer text'
record2=''
record3='\001\002\003'

write_with_perl() {
  perl -MPalm::PDB -MPalm::Raw -e '
    my ($path, $created, $modified, $epoch) = @ARGV;
    my $pdb = Palm::Raw->new();
    $pdb->{name} = "Expenses";
    $pdb->{type} = "Data";
    $pdb->{creator} = "Qlmr";
    $pdb->{version} = 2;
    $pdb->{attributes} = {Backup => 1, Hidden => 1};
    my @records = (["Travel\0\0\0\x01\xF4", 1, {}], ["Office supplies and a longer text", 2, {Secret => 1}],
                   ["", 0, {Busy => 1}], ["\x01\x02\x03", 15, {Delete => 1, Dirty => 1}]);
    for my $r (@records) {
      my $record = $pdb->append_Record();
      ($record->{data}, $record->{category}, $record->{attributes}) = @$r;
    }
    $pdb->{ctime} = $created - $epoch;
    $pdb->{mtime} = $modified - $epoch;
    $pdb->{baktime} = -$epoch;
    $pdb->Write($path);
  ' "$db" "$created" "$modified" "$epoch1904" >/dev/null 2>&1
}

be16() { printf "$(printf '\\x%02x\\x%02x' $(($1 >> 8 & 255)) $(($1 & 255)))"; }
be32() { printf "$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' $(($1 >> 24 & 255)) $(($1 >> 16 & 255)) $(($1 >> 8 & 255)) $(($1 & 255)))"; }
entry() { be32 "$1"; printf "$(printf '\\x%02x' "$2")"; printf '\0\0\0'; }

# The same file by the layout: header, four entries, the filler, the data.
write_with_printf() {
  {
    printf 'Expenses'; head -c 24 /dev/zero
    be16 $((0x0108)); be16 2; be32 "$created"; be32 "$modified"; be32 0
    be32 0; be32 0; be32 0; printf 'DataQlmr'; be32 0; be32 0; be16 4
    entry 112 $((0x01)); entry 123 $((0x12)); entry 156 $((0x20)); entry 156 $((0xCF))
    printf '\0\0'
    printf "$record0"; printf "$record1"; printf "$record2"; printf "$record3"
  } >"$db"
}

if perl -MPalm::PDB -e1 2>/dev/null; then write_with_perl; else write_with_printf; fi
[ "$(stat -c %s "$db")" = 159 ] || fail "the test database is $(stat -c %s "$db") bytes, not 159"

run() { "$qlm" --data "$work/data" "$@"; }
expect_status() {
  local want=$1; shift
  local got=0
  run "$@" >"$work/out" 2>"$work/err" || got=$?
  [ "$got" = "$want" ] || fail "qlm $* ended with $got, not $want: $(cat "$work/err")"
}
expect_line() { grep -Eq "$1" "$work/out" || fail "$2: no line /$1/ in: $(cat "$work/out")"; }

expect_status 0 pdb info "$db"
for line in 'name: "Expenses"' 'attributes: backup,hidden' 'version: 2' 'created: 2010-01-05 09:30:15' \
  'modified: 2011-02-03 04:05:06' 'backed up: 1904-01-01 00:00:00' 'type: Data' 'creator: Qlmr' 'records: 4'; do
  grep -qxF "$line" "$work/out" || fail "info: no line '$line' in: $(cat "$work/out")"
done

expect_status 0 pdb list "$db"
[ "$(wc -l <"$work/out")" = 5 ] || fail "list: not a heading and four records: $(cat "$work/out")"
expect_line '^ +0 +11 +1 +- +54 72 61 76 65 6C 00 00 00 01 F4 +Travel\.\.\.\.\.$' "list"
expect_line '^ +1 +33 +2 +secret +4F 66 66 69 63 65 20 73 75 70 70 6C 69 65 73 20  Office supplies $' "list"
expect_line '^ +2 +0 +0 +busy$' "list"
expect_line '^ +3 +3 +15 +deleted,dirty +01 02 03 +\.\.\.$' "list"

expect_status 0 pdb dump "$db" 1
grep -qxF 'record 1: 33 bytes, category 2, flags secret' "$work/out" || fail "dump heading: $(cat "$work/out")"
expect_line '^000000  4F 66 66 69 63 65 20 73 75 70 70 6C 69 65 73 20  Office supplies $' "dump"
expect_line '^000010  61 6E 64 20 61 20 6C 6F 6E 67 65 72 20 74 65 78  and a longer tex$' "dump"
expect_line '^000020  74 +t$' "dump"
[ "$(wc -l <"$work/out")" = 4 ] || fail "dump: not a heading and three lines: $(cat "$work/out")"
expect_status 0 pdb dump "$db" 2
[ "$(cat "$work/out")" = 'record 2: 0 bytes, category 0, flags busy' ] || fail "empty record: $(cat "$work/out")"

# Damaged copies of the good file: each names its fault and leaves exit 1.
patch() { cp "$db" "$work/$1"; printf "$3" | dd of="$work/$1" bs=1 seek="$2" conv=notrunc status=none; }
expect_fault() {
  local file="$work/$1" fault=$2
  for command in info list dump; do
    if [ "$command" = dump ]; then expect_status 1 pdb dump "$file" 0; else expect_status 1 pdb "$command" "$file"; fi
    grep -qxF "qlm: $file: $fault" "$work/err" || fail "$1: not '$fault': $(cat "$work/err")"
  done
}
head -c 50 "$db" >"$work/short.pdb"
expect_fault short.pdb 'file too short for a database header (50 bytes)'
patch count.pdb 76 '\377\377'
expect_fault count.pdb 'record list of 65535 entries runs past the end of the file (159 bytes)'
patch backwards.pdb 86 '\0\0\0\157'
expect_fault backwards.pdb "record 1: data offset 111 comes before record 0's (112)"
patch past.pdb 102 '\0\0\020\0'
expect_fault past.pdb 'record 3: data offset 4096 lies past the end of the file (159 bytes)'
patch header.pdb 78 '\0\0\0\050'
expect_fault header.pdb 'record 0: data offset 40 lies inside the header or record list'
{ printf 'RIFF'; be32 4; printf 'WAVEfmt '; } >"$work/sound.wav"
expect_fault sound.wav "a RIFF file (form type 'WAVE'), not a database"

expect_status 2 pdb info "$work/missing.pdb"
grep -q 'no such file' "$work/err" || fail "missing file: $(cat "$work/err")"
expect_status 2 pdb dump "$db" 4
grep -q 'has 4 records' "$work/err" || fail "index past the end: $(cat "$work/err")"
expect_status 2 pdb dump "$db" one
expect_status 2 pdb dump "$db"
echo "qlm_pdb: ok"
