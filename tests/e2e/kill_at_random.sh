#!/usr/bin/env bash
# Hundreds of kills (SIGKILL) at random moments of the program's own
# operations on one data folder and its card (account add, taps, entry save
# and delete, restart, an account's entries given to another or deleted,
# purge, quick lists, backup, restore, card sync); after each,
# the next start must find every database sound, in order and either as
# before the operation or as after it, by our reader and by Perl's
# Palm::PDB. tests/tools/crashdriver does the work and names the seed and
# the operation of any fault.
# Arguments: the program (the driver lies in tests/ beside it) and the
# window helper (unused). KILLS and SEED in the environment change the
# number of rounds and the seed.
set -euo pipefail

build=$(dirname "$1")
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
exec "$build/tests/crashdriver" --program "$1" --perl-check "$here/kill_check.pl" \
  --kills "${KILLS:-400}" --seed "${SEED:-15}"
