#!/usr/bin/env bash
# qlm report on a fresh data folder: accounts made with qlm, a log written
# as the database layout has it (notes with quotation marks, commas and
# line feeds, an expense, a distance, a code, a running activity), then the
# comma-separated data read back field for field by Python's csv module,
# the full report's billing summary, a chart's series, the filters, --out
# (in UTF-8, or the program's Latin-1 with --latin1) and the refusals.
# Arguments: the program (qlm lies beside it) and the window helper (unused).
set -euo pipefail

qlm="$(dirname "$1")/qlm"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "qlm_report: $*" >&2; exit 1; }
folder="$work/data/quillometer"

# run STATUS ARGS...: qlm on the data folder with a 24-hour clock, ending so,
# its text in UTF-8.
run() {
  local want=$1; shift
  local got=0
  LC_ALL=C.UTF-8 "$qlm" --data "$work/data" --clock 24 --now "2026-03-06 12:00" "$@" >"$work/out" 2>"$work/err" || got=$?
  [ "$got" = "$want" ] || fail "qlm $* ended with $got, not $want: $(cat "$work/err")"
}
expect_err() { grep -qF -- "$1" "$work/err" || fail "no '$1' in: $(cat "$work/err")"; }

run 0 account add Alpha --rate 60 --dist-rate 0.5 --rounding 15 --min-bill 0 --min-task 0 --category "category a"
alpha=$(cat "$work/out")
run 0 account add 'Bravo "B", Inc' --rate 0 --rounding 0 --min-bill 0 --min-task 30
bravo=$(cat "$work/out")

# The log of 2 and 3 March 2026: Alpha 09:00-10:10 with a note of every
# awkward character, Bravo 10:10-10:20, Alpha 10:20-11:00 with 30 miles
# and code DSGN, a stop, and Bravo running since 08:00 on 3 March.
python3 - "$folder/Quillometer_History.PDB" "$alpha" "$bravo" <<'EOF'
import datetime, struct, sys
path, alpha, bravo = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
def secs(day, hour, minute):
    return int((datetime.datetime(2026, 3, day, hour, minute) - datetime.datetime(1904, 1, 1)).total_seconds())
def record(start, account, note=b"", expense=(0, -2), distance=0, code=b"\0\0\0\0"):
    return (struct.pack(">III", start, account, 0) + struct.pack(">IhBB", abs(expense[0]), expense[1],
            1 if expense[0] < 0 else 0, 10) + struct.pack(">i", distance) + code + note + b"\0")
records = [
    record(secs(2, 9, 0), alpha, b'Said "yes", then\nleft, "quoted" twice ""\n', (12345, -3)),
    record(secs(2, 10, 10), bravo, b"Call"),
    record(secs(2, 10, 20), alpha, b"", (0, -2), 30, b"DSGN"),
    record(secs(2, 11, 0), 0),
    record(secs(3, 8, 0), bravo, b"Caf\xe9"),
]
header = bytearray(78)
header[0:19] = b"Quillometer_History"
struct.pack_into(">H", header, 32, 0x0008)
header[60:68] = b"HistQlmr"
struct.pack_into(">H", header, 76, len(records))
offset = 78 + 8 * len(records) + 2
listing = b""
for data in records:
    listing += struct.pack(">I", offset) + b"\0\0\0\0"
    offset += len(data)
with open(path, "wb") as out:
    out.write(bytes(header) + listing + b"\0\0" + b"".join(records))
EOF

# The comma-separated data, read back by the csv module.
run 0 report --kind 2 --from 2026-03-02 --to 2026-03-03
python3 - "$work/out" <<'EOF' || fail "the CSV does not read back: $(cat "$work/out")"
import csv, sys
with open(sys.argv[1], newline="", encoding="utf-8") as source:
    rows = list(csv.reader(source))
expected = [
    ["Date", "Account", "Category", "Hours", "Start", "End", "Expense", "Distance", "Code", "Note"],
    ["Mar 2, 2026", "Alpha", "Category A", "1:10", "09:00", "10:10", "12.34", "0", "",
     'Said "yes", then\nleft, "quoted" twice ""\n'],
    ["Mar 2, 2026", 'Bravo "B", Inc', "Unfiled", "0:30", "10:10", "10:20", "0", "0", "", "Call"],
    ["Mar 2, 2026", "Alpha", "Category A", "0:40", "10:20", "11:00", "0", "30", "DSGN", ""],
    ["Mar 3, 2026", 'Bravo "B", Inc', "Unfiled", "", "08:00", "", "0", "0", "", "Caf\xe9"],
]
for number, (row, want) in enumerate(zip(rows, expected)):
    if row != want:
        sys.exit(f"row {number}: {row!r}, not {want!r}")
if len(rows) != len(expected):
    sys.exit(f"{len(rows)} rows, not {len(expected)}")
EOF

# The full report: Alpha's 110 minutes rounded to 105 at 60 an hour, and
# the 30 miles at 0.50; Bravo's 10 minutes raised to its minimum of 30.
run 0 report --kind 0 --from 2026-03-02 --to 2026-03-03
python3 - "$work/out" <<'EOF' || fail "the full report: $(cat -A "$work/out")"
import sys
text = open(sys.argv[1], "rb").read().decode("utf-8")
nbsp = "\xa0\xa0"
for piece in [
    "Mar 2, 2026:\n\tAlpha [ Category A ]\n\t\t" + nbsp + "1:10 (09:00 - 10:10)\n\t\t\tExpense:\t$12.34\n",
    "Mar 3, 2026:\n\tBravo \"B\", Inc [ Unfiled ]\n\t\t\xa0In progress (08:00 - ?)\n\t\t\tCaf\xe9\n",
    "\nBILLING SUMMARY:\n\n\tAlpha - 78%    \n\t\tHours:\t" + nbsp + "1:45 ($105.00)\n\t\tExpense:\t$12.35\n"
    "\t\tMiles:\t\t30 ($15.00)\n",
    "\n\tBravo \"B\", Inc - 22%    \n\t\tHours:\t" + nbsp + "0:30 \n",
    "\n\n\tACTIVITY CODE BREAKDOWN:\n\t\tHours:\n\t\t\tDSGN:\xa0\t" + nbsp + "0:40  - 30%\n\t\t\tOther:\t",
    "\n\tBILLABLE TOTALS:\n\t\tHours:\t" + nbsp + "2:15 ($105.00)\n",
]:
    if piece not in text:
        sys.exit("missing: " + repr(piece))
EOF

# --out writes the same bytes; the account filter gives Bravo all minutes.
run 0 report --kind 0 --from 2026-03-02 --to 2026-03-03 --out "$work/report.txt"
[ -s "$work/out" ] && fail "--out also wrote to standard output"
run 0 report --kind 0 --from 2026-03-02 --to 2026-03-03
cmp -s "$work/out" "$work/report.txt" || fail "--out differs from standard output"
# --latin1 writes the work file's own bytes, the same text in Latin-1.
run 0 --latin1 report --kind 0 --from 2026-03-02 --to 2026-03-03 --out "$work/report.latin1"
python3 - "$work/report.txt" "$work/report.latin1" <<'EOF' || fail "--latin1 is not the same text in Latin-1"
import sys
utf8, latin1 = (open(path, "rb").read() for path in sys.argv[1:])
if b"\xa0" not in latin1 or utf8.decode("utf-8") != latin1.decode("latin-1"):
    sys.exit(1)
EOF
run 0 report --kind 1 --from 2026-03-02 --to 2026-03-03 --account 'bravo "b", inc'
grep -qF "Bravo \"B\", Inc - 100%" "$work/out" || fail "account filter: $(cat "$work/out")"
grep -qF "Alpha" "$work/out" && fail "the account filter let Alpha through"
run 0 report --kind 1 --from 2026-03-02 --to 2026-03-03 --category "Category A"
grep -qF "Alpha - 100%" "$work/out" || fail "category filter: $(cat "$work/out")"

# Hours by account: one series of the two accounts' billed hours.
run 0 report --kind 13 --from 2026-03-02 --to 2026-03-03
[ "$(cat "$work/out")" = "series 0 key 0 items 2
	$alpha	1.83333332
	$bravo	0.50000000
legend 2 $alpha $bravo" ] || fail "hours by account: $(cat "$work/out")"
run 0 report --kind 19 --from 2026-04-01 --to 2026-04-02
expect_err "There is no data in the specified time range to chart."

run 2 report --kind 26 --from 2026-03-02 --to 2026-03-03
expect_err "--kind takes 0 to 25"
run 2 report --kind 0 --from 2026-02-30 --to 2026-03-03
expect_err "not a day: '2026-02-30'"
run 2 report --kind 0 --from 2026-03-02 --to 2026-03-03 --account Nobody
expect_err "no account 'Nobody'"
run 2 report --kind 0 --from 2026-03-02 --to 2026-03-03 --category Nothing
expect_err "no category 'Nothing'"
run 2 report --from 2026-03-02 --to 2026-03-03
echo "qlm_report: ok"
