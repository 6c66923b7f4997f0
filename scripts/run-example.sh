#!/bin/sh
# Installs what is needed, builds MORVA, starts the simulated 68HC11 board on a
# pseudo-terminal and opens the bundled example in MORVA, linked to that board.
# The board's EEPROM (with the talker once uploaded) is kept in the user's cache
# directory, so the second start finds the talker at once. Ending MORVA ends the board.
set -e
cd "$(dirname "$0")/.."
top=$(pwd)
scripts/install-deps.sh
scripts/build.sh build >/dev/null
cache=${XDG_CACHE_HOME:-$HOME/.cache}/morva
mkdir -p "$cache"
link="$cache/board-$$"
rm -f "$link"
"$top/build/sim/hc11sim" --reset-on-break --eeprom "$cache/eeprom-a1.bin" --link "$link" \
  </dev/null >"$cache/hc11sim.log" 2>&1 &
sim=$!
trap 'kill $sim 2>/dev/null; rm -f "$link"' EXIT INT TERM HUP
tries=0
while [ ! -e "$link" ]; do
  tries=$((tries + 1))
  if [ $tries -gt 100 ] || ! kill -0 $sim 2>/dev/null; then
    echo "The simulated board did not start; see $cache/hc11sim.log" >&2
    exit 1
  fi
  sleep 0.1
done
cd "$top/examples"
status=0
MORVA_COM2="$link" "$top/build/src/morva" "${1:-COUNTER.ASS}" || status=$?
exit $status
