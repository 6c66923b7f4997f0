#!/bin/sh
# Installs what is needed, builds MORVA, starts the simulated 68HC11 board on a
# pseudo-terminal and opens the bundled example in MORVA, linked to that board.
# The board's EEPROM (with the talker once uploaded) is kept in the user's cache
# directory, so the second start finds the talker at once. Ending MORVA ends the board.
set -e
cd "$(dirname "$0")/.."
top=$(pwd)
say() {
  echo "run-example: $*"
}
say "checking the packages MORVA needs (apt-get installs missing ones)"
scripts/install-deps.sh
say "building morva and hc11sim in build/ (under a minute)"
log=$(mktemp /tmp/morva-build-XXXXXX)
trap 'rm -f "$log"' EXIT
{
  [ -f build/CMakeCache.txt ] || cmake -S . -B build -G Ninja
  cmake --build build --target morva hc11sim
} >"$log" 2>&1 &
builder=$!
# Ninja writes "[done/total] ..." per step: shown as one line that counts up.
while kill -0 $builder 2>/dev/null; do
  step=$(grep -o '^\[[0-9]*/[0-9]*\]' "$log" | tail -1)
  printf '\r  %s ' "${step:-configuring}"
  sleep 0.5
done
if ! wait $builder; then
  echo
  tail -30 "$log" >&2
  say "the build failed" >&2
  exit 1
fi
printf '\r  done%20s\n' ""
cache=${XDG_CACHE_HOME:-$HOME/.cache}/morva
mkdir -p "$cache"
link="$cache/board-$$"
rm -f "$link"
talker_kept=no
[ -s "$cache/eeprom-a1.bin" ] && talker_kept=yes
say "starting the simulated 68HC11 board"
"$top/build/sim/hc11sim" --reset-on-break --eeprom "$cache/eeprom-a1.bin" --link "$link" \
  </dev/null >"$cache/hc11sim.log" 2>&1 &
sim=$!
trap 'kill $sim 2>/dev/null; rm -f "$link" "$log"' EXIT INT TERM HUP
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
if [ "$talker_kept" = yes ]; then
  say "MORVA on ${1:-COUNTER.ASS}; the board has its talker from the last run"
else
  say "MORVA on ${1:-COUNTER.ASS}; a fresh board gets the talker first (10 s)"
fi
sleep 1
status=0
MORVA_COM2="$link" "$top/build/src/morva" "${1:-COUNTER.ASS}" || status=$?
exit $status
