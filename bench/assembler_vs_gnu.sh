#!/bin/sh
# Whole-process comparison: morva-asm (source to S19) against m68hc11-as plus
# m68hc11-objcopy (source to object to S19) on the same 60,000-byte program, written
# by assembler_bench --write-sources. Prints the mean wall time of each and the ratio.
#   bench/assembler_vs_gnu.sh BUILD_DIR [RUNS]
set -eu
build=${1:?usage: assembler_vs_gnu.sh BUILD_DIR [RUNS]}
runs=${2:-50}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bench/assembler_bench" --write-sources "$work"
cd "$work"

# Runs a command $runs times; prints the mean wall time in microseconds.
mean_us() {
  start=$(date +%s%N)
  i=0
  while [ "$i" -lt "$runs" ]; do
    sh -c "$1"
    i=$((i + 1))
  done
  end=$(date +%s%N)
  echo $(((end - start) / runs / 1000))
}

morva=$(mean_us "'$build/tools/morva-asm' -o morva.s19 large.ass")
gnu=$(mean_us "m68hc11-as -S --strict-direct-mode large.s -o large.o && m68hc11-objcopy -O srec large.o gnu.s19")
echo "morva-asm:                  $morva us per run"
echo "m68hc11-as + objcopy:       $gnu us per run"
echo "ratio (GNU / MORVA):        $(echo "scale=1; $gnu / $morva" | bc)"
