#!/bin/sh
# Whole-process comparison on the same 60,000-byte program (written by assembler_bench
# --write-sources), each run started directly by process_timer, the groups taking turns:
#   morva-asm       source to S19
#   floor           io_floor: reads the source and writes an S19 of morva-asm's size,
#                   nothing else; no assembler can take less
#   floor-replace   the same, the S19 written as morva-asm writes it: to a temporary
#                   beside it, renamed over the old one
#   m68hc11         m68hc11-as, m68hc11-ld (placing the text at $B600, so that every
#                   relocated field is filled in) and m68hc11-objcopy to S19
# Before timing, the two S19 files are loaded into memory images and compared: the
# comparison is only made when both give the same memory.
#   bench/assembler_vs_gnu.sh BUILD_DIR [RUNS]
# Prints the median and mean wall time of each group in microseconds and the ratios.
set -eu
build=${1:?usage: assembler_vs_gnu.sh BUILD_DIR [RUNS]}
runs=${2:-50}
build=$(cd "$build" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bench/assembler_bench" --write-sources "$work"
cd "$work"

gnu_as="m68hc11-as -S --strict-direct-mode large.s -o large.o"
gnu_ld="m68hc11-ld -e 0 --section-start=.text=0xB600 -o large.elf large.o"
gnu_copy="m68hc11-objcopy -O srec large.elf gnu.s19"
"$build/tools/morva-asm" -o morva.s19 large.ass
$gnu_as && $gnu_ld && $gnu_copy

# Prints "ADDRESS BYTE" (hexadecimal) for every data byte of the S1 records of $1.
memory_of() {
  awk '/^S1/ {
    count = ("0x" substr($0, 3, 2)) + 0 - 3
    address = ("0x" substr($0, 5, 4)) + 0
    for (i = 0; i < count; i++) printf "%04X %s\n", address + i, substr($0, 9 + 2 * i, 2)
  }' "$1" | sort
}
memory_of morva.s19 >morva.memory
memory_of gnu.s19 >gnu.memory
if ! cmp -s morva.memory gnu.memory; then
  echo "assembler_vs_gnu: the two S19 files give different memory" >&2
  diff morva.memory gnu.memory | head -10 >&2
  exit 1
fi
bytes=$(wc -l <morva.memory)
size=$(wc -c <morva.s19)
"$build/bench/io_floor" large.ass floor.s19 "$size"
[ "$(wc -c <floor.s19)" -eq "$size" ] || { echo "assembler_vs_gnu: floor size" >&2; exit 1; }

"$build/bench/process_timer" "$runs" \
  -- morva-asm "$build/tools/morva-asm" -o morva.s19 large.ass \
  -- floor "$build/bench/io_floor" large.ass floor.s19 "$size" \
  -- floor-replace "$build/bench/io_floor" large.ass replace.s19 "$size" --replace \
  -- m68hc11 $gnu_as + $gnu_ld + $gnu_copy >times.txt
median() { awk -v name="$1" '$1 == name { print $2 }' times.txt; }
mean() { awk -v name="$1" '$1 == name { print $3 }' times.txt; }
morva=$(median morva-asm)
floor=$(median floor)
replace=$(median floor-replace)
gnu=$(median m68hc11)
echo "same memory:                $bytes bytes, S19 of $size (morva-asm) and $(wc -c <gnu.s19) (m68hc11) bytes"
echo "morva-asm:                  $morva us median, $(mean morva-asm) us mean"
echo "floor:                      $floor us median, $(mean floor) us mean"
echo "floor-replace:              $replace us median, $(mean floor-replace) us mean"
echo "m68hc11-as + ld + objcopy:  $gnu us median, $(mean m68hc11) us mean"
echo "ratio (GNU / MORVA):        $(echo "scale=2; $gnu / $morva" | bc)"
echo "ratio (MORVA / floor):      $(echo "scale=2; $morva / $floor" | bc)"
echo "ratio (MORVA / replace):    $(echo "scale=2; $morva / $replace" | bc)"
