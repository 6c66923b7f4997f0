#!/bin/sh
# Runs the board tests (those that drive hc11sim in real time) while two busy processes
# per core load the machine, as on an oversubscribed build host. The busy processes are
# this script's own children and end with it.
#   scripts/stress-board-tests.sh [build-dir] [rounds] [ctest -R pattern]
set -u
cd "$(dirname "$0")/.."
dir=${1:-build}
rounds=${2:-1}
pattern=${3:-'BoardLink|TalkerOnBoard|BoardSession|Reconnection|UnusableDevice|SteppingOnTheBoard|SteppingSoundness|GoOnTheBoard|CycleCounterOnTheBoard|DisassemblyOnTheBoard|ExamplesOnTheBoard|BoardTest|Pty'}
busy=$((2 * $(nproc)))
pids=""
for i in $(seq "$busy"); do
  sh -c 'while :; do :; done' &
  pids="$pids $!"
done
trap 'kill $pids 2>/dev/null' EXIT
trap 'exit 130' INT TERM
echo "stress: $busy busy processes on $(nproc) cores"
status=0
passed=0
for round in $(seq "$rounds"); do
  if ctest --test-dir "$dir" -j4 --timeout 600 -R "$pattern" --output-on-failure; then
    passed=$((passed + 1))
  else
    status=1
  fi
  echo "stress: round $round of $rounds done ($passed passed)"
done
exit $status
