#!/bin/sh
# Measures every performance figure of MORVA in one run and writes docs/performance.md:
# the assembler in-process and against m68hc11-as, terminal bytes per typed key and per
# cursor move against vim, idle CPU without and with the simulated board, the step
# round trip against its wire time at 9600 baud, and the simulator's E cycles per second;
# then the responsiveness figures (step latency, F9's rate, start-up without a device,
# idle CPU, the simulator's speed and its CPU while the chip waits, terminal bytes of
# down-moves and scrolls) against the previous release, built from PREVIOUS_RELEASE
# (default 1763f5f) in the same run, and against vim and nano.
#   bench/run-figures.sh [BUILD_DIR]      (default build-bench/, a Release build)
# Takes a few minutes; needs cmake, ninja, a C++ compiler, Google Benchmark, libvterm,
# binutils-m68hc1x and vim (installed with apt-get when missing, as root).
set -eu
cd "$(dirname "$0")/.."
top=$(pwd)
build=${1:-$top/build-bench}
case $build in /*) ;; *) build=$top/$build ;; esac
command_line="bench/run-figures.sh${1:+ $1}"

fail() {
  echo "run-figures: $*" >&2
  exit 1
}
need() {
  command -v "$1" >/dev/null 2>&1 || fail "$1 is missing ($2)"
}

need cmake "scripts/install-deps.sh installs it"
need ninja "scripts/install-deps.sh installs it"
need bc "apt-get install bc"
need m68hc11-as "scripts/install-deps.sh installs binutils-m68hc1x"
need m68hc11-objcopy "scripts/install-deps.sh installs binutils-m68hc1x"
if ! command -v vim >/dev/null 2>&1; then
  [ "$(id -u)" = 0 ] || fail "vim is missing: apt-get install vim (as root)"
  echo "run-figures: installing vim for the comparison" >&2
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q vim >/dev/null ||
    fail "apt-get install vim failed"
fi
vim=$(command -v vim)
if ! command -v nano >/dev/null 2>&1; then
  [ "$(id -u)" = 0 ] || fail "nano is missing: apt-get install nano (as root)"
  echo "run-figures: installing nano for the comparison" >&2
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q nano >/dev/null ||
    fail "apt-get install nano failed"
fi
nano=$(command -v nano)
previous_release=${PREVIOUS_RELEASE:-1763f5f}

work=$(mktemp -d /tmp/morva-run-figures-XXXXXX)
trap 'rm -rf "$work"' EXIT INT TERM HUP

jobs=$(nproc)
[ "$jobs" -gt 4 ] && jobs=4
echo "run-figures: Release build in $build" >&2
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMORVA_SANITIZE=OFF -DMORVA_BENCH=ON \
  -DMORVA_BENCH=ON -DMORVA_TESTS=ON \
  >"$work/configure.log" 2>&1 || { cat "$work/configure.log" >&2; fail "cmake failed"; }
ninja -C "$build" -j "$jobs" morva morva-asm hc11sim assembler_bench sim_bench terminal_figures \
  io_floor process_timer \
  >"$work/build.log" 2>&1 || { tail -40 "$work/build.log" >&2; fail "the build failed"; }

echo "run-figures: the previous release ($previous_release), Release build" >&2
previous=$work/previous
mkdir -p "$previous/src"
git archive "$previous_release" | tar -x -C "$previous/src" ||
  fail "cannot take commit $previous_release out of git"
cmake -S "$previous/src" -B "$previous/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DMORVA_SANITIZE=OFF -DMORVA_BENCH=ON -DMORVA_TESTS=ON >"$work/previous-configure.log" 2>&1 ||
  { cat "$work/previous-configure.log" >&2; fail "cmake failed for $previous_release"; }
ninja -C "$previous/build" -j "$jobs" morva hc11sim sim_bench assembler_bench \
  >"$work/previous-build.log" 2>&1 ||
  { tail -40 "$work/previous-build.log" >&2; fail "the build of $previous_release failed"; }

# Prints column $2 (1-based) of benchmark $1's row in Google Benchmark's CSV output $3.
csv_field() {
  awk -F, -v name="\"$1\"" -v column="$2" '$1 == name { print $column }' "$3"
}
# Prints the value of figure $1 from terminal_figures' output (of the previous release
# when $2 is "before").
figure() {
  file=$work/terminal.txt
  [ "${2:-}" = before ] && file=$work/terminal-before.txt
  awk -v name="$1" '$1 == name { print $2 }' "$file"
}
# Prints $1 / $2 with $3 decimals, or n/a.
ratio() {
  echo "$1 $2" | awk -v d="$3" '{ if ($2 > 0) printf "%.*f", d, $1 / $2; else print "n/a" }'
}
# Prints $1 rounded to $2 decimals.
round() {
  printf "%.${2}f" "$1"
}

echo "run-figures: assembler in-process (Google Benchmark) ..." >&2
"$build/bench/assembler_bench" --benchmark_format=csv --benchmark_repetitions=5 \
  --benchmark_report_aggregates_only=true >"$work/assembler.csv" 2>/dev/null
asm15=$(csv_field BM_AssembleMainBufferSource_median 3 "$work/assembler.csv")
asm60=$(csv_field BM_AssembleLargestFile_median 3 "$work/assembler.csv")
[ -n "$asm15" ] && [ -n "$asm60" ] || fail "assembler_bench gave no figures"
echo "run-figures: the previous release's assembler in-process ..." >&2
"$previous/build/bench/assembler_bench" --benchmark_format=csv --benchmark_repetitions=5 \
  --benchmark_report_aggregates_only=true >"$work/old_assembler.csv" 2>/dev/null
old15=$(csv_field BM_AssembleMainBufferSource_median 3 "$work/old_assembler.csv")
old60=$(csv_field BM_AssembleLargestFile_median 3 "$work/old_assembler.csv")
before() {
  if [ -n "$1" ]; then echo "before ($previous_release, same run): $(round "$1" 1) µs"; fi
}

echo "run-figures: morva-asm against the I/O floor and m68hc11-as + ld + objcopy ..." >&2
sh bench/assembler_vs_gnu.sh "$build" 50 >"$work/gnu.txt" || fail "assembler_vs_gnu.sh failed"
morva_us=$(awk '/^morva-asm:/ { print $2 }' "$work/gnu.txt")
floor_us=$(awk '/^floor:/ { print $2 }' "$work/gnu.txt")
gnu_us=$(awk '/^m68hc11-as/ { print $6 }' "$work/gnu.txt")
ratio=$(awk '/^ratio \(GNU/ { print $NF }' "$work/gnu.txt")
floor_ratio=$(awk '/^ratio \(MORVA \/ floor/ { print $NF }' "$work/gnu.txt")
replace_us=$(awk '/^floor-replace:/ { print $2 }' "$work/gnu.txt")
replace_ratio=$(awk '/^ratio \(MORVA \/ replace/ { print $NF }' "$work/gnu.txt")
same=$(sed -n 's/^same memory: *//p' "$work/gnu.txt")
[ -n "$ratio" ] && [ -n "$floor_ratio" ] || fail "assembler_vs_gnu.sh gave no ratio"

echo "run-figures: hc11sim unthrottled, this build and the previous release in turn ..." >&2
# Three rounds, the two builds one after the other in each, so that both meet the same
# load; each build's best median counts.
cycles=0
cycles_before=0
for round in 1 2 3; do
  for which in today before; do
    bench=$build/bench/sim_bench
    [ "$which" = before ] && bench=$previous/build/bench/sim_bench
    "$bench" --benchmark_format=csv --benchmark_repetitions=3 \
      --benchmark_report_aggregates_only=true >"$work/sim-$which.csv" 2>/dev/null
    value=$(csv_field BM_UnthrottledECycles_median 11 "$work/sim-$which.csv")
    [ -n "$value" ] || fail "sim_bench ($which) gave no figure"
    if [ "$which" = today ]; then
      cycles=$(echo "$cycles $value" | awk '{ print ($2 > $1) ? $2 : $1 }')
    else
      cycles_before=$(echo "$cycles_before $value" | awk '{ print ($2 > $1) ? $2 : $1 }')
    fi
  done
done
mcycles=$(echo "$cycles" | awk '{ printf "%.0f", $1 / 1e6 }')
mcycles_before=$(echo "$cycles_before" | awk '{ printf "%.0f", $1 / 1e6 }')

echo "run-figures: terminal figures (about a minute) ..." >&2
MORVA_BUILD_DIR=$build "$build/bench/terminal_figures" --vim "$vim" --nano "$nano" \
  --eeprom "$work/eeprom.bin" --idle-seconds 10 --moves 20 --typed 8 --steps 20 \
  --previous-hc11sim "$previous/build/sim/hc11sim" \
  >"$work/terminal.txt" || fail "terminal_figures failed"
echo "run-figures: the same terminal figures for the previous release (about a minute) ..." >&2
MORVA_BUILD_DIR=$previous/build "$build/bench/terminal_figures" \
  --eeprom "$work/eeprom-before.bin" --idle-seconds 10 --moves 20 --typed 8 --steps 20 \
  >"$work/terminal-before.txt" || fail "terminal_figures failed for the previous release"

step_median=$(figure step_ms_median)
step_wire=$(figure step_wire_ms)
step_ratio=$(echo "$step_median $step_wire" | awk '{ printf "%.2f", $1 / $2 }')

table="| Figure | MORVA | Compared with | Goal |
|---|---|---|---|
| Assembler in-process, 14,978-byte source | $(round "$asm15" 1) µs | $(before "$old15") | ≤ 30 µs |
| Assembler in-process, 60,000-byte source (the largest) | $(round "$asm60" 1) µs | $(before "$old60") | ≤ 150 µs |
| Whole process on the 60,000-byte source, morva-asm vs the I/O floor (median of 50 paired runs) | $morva_us µs | floor: $floor_us µs; ratio **$floor_ratio×**; the floor writing its S19 as morva-asm does (temporary and rename): $replace_us µs, ratio **$replace_ratio×** | ≤ 1.2× |
| Whole process on the 60,000-byte source, m68hc11-as + m68hc11-ld + m68hc11-objcopy vs morva-asm (same memory) | $morva_us µs | $gnu_us µs: ratio **$ratio×** | |
| Terminal bytes per typed key (middle of a line, 80 × 25) | $(round "$(figure morva_bytes_per_typed_key)" 1) | vim: $(round "$(figure vim_bytes_per_typed_key)" 1) | ≤ 150 |
| Terminal bytes per cursor-right move | $(round "$(figure morva_bytes_per_cursor_right)" 1) | vim: $(round "$(figure vim_bytes_per_cursor_right)" 1) | only the cursor moves |
| Terminal bytes of the re-assembly after typing pauses | $(round "$(figure morva_bytes_after_pause)" 0) | | |
| Idle CPU over 10 s, no board | $(round "$(figure morva_idle_cpu_percent_no_board)" 2) % | | < 1 % |
| Idle CPU over 10 s, simulated board linked, memory panel refreshing | $(round "$(figure morva_idle_cpu_percent_board)" 2) % | hc11sim itself: $(round "$(figure hc11sim_cpu_percent_board)" 2) % | |
| Step round trip, F7 to the register panel's change (median of 20; min–max) | $(round "$step_median" 1) ms ($(round "$(figure step_ms_min)" 1)–$(round "$(figure step_ms_max)" 1)) | wire time at 9600 baud: $(round "$step_wire" 1) ms for $(figure step_wire_bytes | cut -d. -f1) bytes; ratio $step_ratio | |
| Simulator, unthrottled | $mcycles million E cycles/s | a real chip: 2 million | ≥ 50 million |"

# Goal, today, the previous release and the ratio (how many times better today is).
row() {
  printf '| %s | %s | %s | %s | **%s×** | %s |\n' "$1" "$2" "$3" "$4" "$5" "$6"
}
t() { round "$(figure "$1")" "$2"; }
# A start-up time, or what it means when the file never came without a key.
shown_after() {
  value=$(figure "$1" "$2")
  case $value in
    -*) echo "not within 20 s (the reset prompt waits for a key)" ;;
    *) echo "$(round "$value" 0) ms" ;;
  esac
}
startup_ratio() {
  case $(figure morva_startup_ms before) in
    -*) echo "over $(echo "$(figure morva_startup_ms)" | awk '{ printf "%.0f", 20000 / $1 }')" ;;
    *) ratio "$(figure morva_startup_ms before)" "$(figure morva_startup_ms)" 1 ;;
  esac
}
b() { round "$(figure "$1" before)" "$2"; }
responsiveness="| Figure | Goal | Today | Before ($previous_release) | Ratio | Peers |
|---|---|---|---|---|---|
$(row "Step latency, F7 to the register panel, median" "≤ 25 ms (2× the 12.5 ms the panel's 12 bytes need)" "$(t step_ms_median 1) ms" "$(b step_ms_median 1) ms" "$(ratio "$(figure step_ms_median before)" "$(figure step_ms_median)" 1)" "wire floor 12.5 ms")
$(row "Step latency, 95th percentile" "≤ 40 ms" "$(t step_ms_p95 1) ms" "$(b step_ms_p95 1) ms" "$(ratio "$(figure step_ms_p95 before)" "$(figure step_ms_p95)" 1)" "")
$(row "F9 run, RAM on the memory panel (a STAA into it every 16 lines), steps executed per second" "≥ 50" "$(t ram_run_steps_per_second 1)" "$(b ram_run_steps_per_second 1)" "$(ratio "$(figure ram_run_steps_per_second)" "$(figure ram_run_steps_per_second before)" 1)" "wire floor 64 (15.6 ms a step, nothing dumped)")
$(row "F9 run, RAM, longest the panel showed another byte than the chip held" "≤ 250 ms" "$(t ram_run_memory_panel_stale_ms 0) ms" "$(b ram_run_memory_panel_stale_ms 0) ms" "$(ratio "$(figure ram_run_memory_panel_stale_ms before)" "$(figure ram_run_memory_panel_stale_ms)" 1)" "")
$(row "F9 run, RAM, longest the register panel went unchanged" "≤ 250 ms" "$(t ram_run_register_panel_stale_ms 0) ms" "$(b ram_run_register_panel_stale_ms 0) ms" "$(ratio "$(figure ram_run_register_panel_stale_ms before)" "$(figure ram_run_register_panel_stale_ms)" 1)" "")
$(row "F9 run, the register block on the memory panel, steps executed per second" "≥ 50" "$(t run_steps_per_second 1)" "$(b run_steps_per_second 1)" "$(ratio "$(figure run_steps_per_second)" "$(figure run_steps_per_second before)" 1)" "wire floor about 37 with the block never older than 250 ms")
$(row "F9 run, register block, longest the memory panel went unchanged" "≤ 250 ms" "$(t run_memory_panel_stale_ms 0) ms" "$(b run_memory_panel_stale_ms 0) ms" "$(ratio "$(figure run_memory_panel_stale_ms before)" "$(figure run_memory_panel_stale_ms)" 1)" "")
$(row "F9 run, register block, longest the register panel went unchanged" "≤ 250 ms" "$(t run_register_panel_stale_ms 0) ms" "$(b run_register_panel_stale_ms 0) ms" "$(ratio "$(figure run_register_panel_stale_ms before)" "$(figure run_register_panel_stale_ms)" 1)" "")
$(row "Start-up to the file on screen, device cannot be opened, no key" "≤ 50 ms" "$(shown_after morva_startup_ms "")" "$(shown_after morva_startup_ms before)" "$(startup_ratio)" "vim $(t vim_startup_ms 0) ms, nano $(t nano_startup_ms 0) ms")
$(row "Idle CPU over 10 s, simulated board linked" "≤ 0.5 %" "$(t morva_idle_cpu_percent_board 2) %" "$(b morva_idle_cpu_percent_board 2) %" "$(ratio "$(figure morva_idle_cpu_percent_board before)" "$(figure morva_idle_cpu_percent_board)" 1)" "")
$(row "hc11sim unthrottled, E cycles/s (sim_bench)" "≥ 1.5× the previous release" "$mcycles million" "$mcycles_before million" "$(ratio "$cycles" "$cycles_before" 2)" "a real chip: 2 million")
$(row "hc11sim paced at 2 MHz, the talker waiting, CPU of a core" "≤ 2 %" "$(t hc11sim_waiting_cpu_percent 2) %" "$(round "$(figure hc11sim_before_waiting_cpu_percent)" 2) %" "$(ratio "$(figure hc11sim_before_waiting_cpu_percent)" "$(figure hc11sim_waiting_cpu_percent)" 1)" "")
$(row "Terminal bytes per cursor-down, assembler layout" "≤ 60" "$(t morva_bytes_per_cursor_down 1)" "$(b morva_bytes_per_cursor_down 1)" "$(ratio "$(figure morva_bytes_per_cursor_down before)" "$(figure morva_bytes_per_cursor_down)" 1)" "vim $(t vim_bytes_per_cursor_down 1), nano $(t nano_bytes_per_cursor_down 1)")
$(row "Terminal bytes per typed key" "≤ vim's" "$(t morva_bytes_per_typed_key 1)" "$(b morva_bytes_per_typed_key 1)" "$(ratio "$(figure morva_bytes_per_typed_key before)" "$(figure morva_bytes_per_typed_key)" 1)" "vim $(t vim_bytes_per_typed_key 1), nano $(t nano_bytes_per_typed_key 1)")
$(row "Terminal bytes per one-line scroll" "as small as the terminal allows" "$(t morva_bytes_per_scroll 1)" "$(b morva_bytes_per_scroll 1)" "$(ratio "$(figure morva_bytes_per_scroll before)" "$(figure morva_bytes_per_scroll)" 1)" "vim $(t vim_bytes_per_scroll 1), nano $(t nano_bytes_per_scroll 1)")"

cpu=$(awk -F': *' '/^model name/ { print $2; exit }' /proc/cpuinfo)
[ -n "$cpu" ] || cpu=unknown
date=$(date -u '+%Y-%m-%d %H:%M UTC')
commit=$(git describe --always --dirty 2>/dev/null || echo unknown)
load=$(cut -d' ' -f1-3 /proc/loadavg)

mkdir -p docs
cat >docs/performance.md <<EOF
# Performance figures

Measured in one run by \`$command_line\` on $date (commit $commit), on a machine
with $(nproc) processors ($cpu; load average $load at the end), Release build. Rerun the
command to measure again; it rewrites this file. The times depend on what else the machine
is doing; the byte counts do not.

$table

## Responsiveness: today against the previous release

Both measured in this run, the previous release ($previous_release) built from git
in a scratch directory; the ratio says how many times better today is.

$responsiveness

## How each figure is measured

- **Assembler in-process**: \`bench/assembler_bench\` (Google Benchmark, median of 5
  repetitions) assembles generated sources of exactly 14,978 bytes (the largest the main
  buffer holds at start) and 60,000 bytes (the largest file the editor loads) with labels,
  forward references, branches, data directives and comments.
- **Whole process**: \`bench/assembler_vs_gnu.sh\` on the same 60,000-byte program in
  both syntaxes. \`bench/process_timer\` starts each program directly (no shell) and runs
  the groups in turn, 50 times each, the order turning round every run; the medians are
  compared. \`morva-asm -o FILE.s19\` against two others: the I/O floor,
  \`bench/io_floor\`, a C program that only reads the source and writes an S19 of
  morva-asm's size (what any assembler must do at least), the same floor writing its
  S19 as morva-asm must (to a temporary beside it, renamed over the old file, so that no
  partial file is ever left), and \`m68hc11-as -S
  --strict-direct-mode\`, \`m68hc11-ld\` placing the text at \$B600 (so that every
  relocated field is filled in) and \`m68hc11-objcopy -O srec\`. Before timing, both S19
  files are loaded into memory images and compared; they hold the same memory
  ($same).
  Where morva-asm's time goes beyond the floor (callgrind and perf, commit d9abd45): the
  C++ library is linked in (loaded and relocated at each start it costs more than the
  whole assembly), there is no iostream and no static initialiser of note, and the
  process runs 2.2 million instructions against the floor's 0.22 million, nearly all of
  them the assembly itself (the in-process figure above), with 97 page faults against the
  floor's 75. The S19 text is written through a table of hexadecimal pairs into a text of
  its exact size, and the source is read into bytes that are not cleared first (together
  a tenth of the instructions); the largest part left beyond the assembly's own work is
  the code bytes' way through hexadecimal text in the records and back (about an eighth).
- **Terminal bytes**: \`bench/terminal_figures\` runs MORVA and then \`vim -u NONE -i NONE -N\`
  on the same file (examples/COUNTER.ASS) in the same 80 × 25 pseudo-terminal, read through
  libvterm. After start-up and once nothing is written any more, the cursor goes to line 10,
  moves right 20 times, then 8 characters are typed in the middle of the line's comment
  (the line is 35 characters long; a source line holds at most 44). Each key is sent after
  the screen has been quiet for 150 ms; the bytes the program writes are summed and divided
  by the number of keys. Cursor keys are sent as a terminal would: in the application form
  once the program asked for it. MORVA's re-assembly about 0.66 s after the last key is
  counted separately (the typed text is a comment, so the listing does not change): it
  writes only the INFO box, where the set-up's link report ("/nonexistent: No such file
  or directory", since COM2 cannot be opened) stood since the file was opened; the
  re-assembly shows its own result there, no errors, so the report's two lines are
  erased (about 31 bytes). With nothing in the box it writes nothing.
  What the last key of each kind wrote (ESC as \\e):

\`\`\`
$(sed -n 's/^sample //p' "$work/terminal.txt")
\`\`\`
- **Idle CPU**: utime + stime from /proc/PID/stat before and after 10 s of idling in the
  pseudo-terminal. Without a board: \`MORVA_COM2=/nonexistent\`, the reset prompt dismissed
  with a key. With the board: \`hc11sim --reset-on-break --eeprom FILE\` at the real 2 MHz
  pace, the talker linked ("TAVIN -> COM2") and the memory panel refreshing.
- **Step round trip**: on the simulated board (9600 baud, paced to 2 MHz), a source of
  INCA lines is stepped 20 times with F7; each time is from writing F7 to the terminal until
  register A changes on the register panel. The wire time is computed from the protocol at
  10 bits per byte: "I", the count and the instruction byte, the byte's echo, the result
  letter with seven register bytes, and the 64-byte memory reply ($(figure step_wire_bytes | cut -d. -f1) bytes,
  $(round "$step_wire" 1) ms). The register panel is drawn when the register bytes are in
  ($(figure step_wire_bytes_to_registers | cut -d. -f1) bytes, $(round "$(figure step_wire_ms_to_registers)" 1) ms of wire time); the memory reply follows.
  A step starts as soon as the line is free; one that finds a memory dump on its way
  waits until the dump is in (the slowest, $(round "$(figure step_ms_max)" 1) ms).
  Setting up the link beforehand took $(round "$(figure link_setup_seconds)" 1) s (talker uploaded through the
  bootloader: $( [ "$(figure talker_uploaded)" = 1.000 ] && echo yes || echo no); the board starts in bootstrap mode).
- **Simulator**: \`bench/sim_bench\` (Google Benchmark; the best of three medians of 3,
  taken in turn with the previous release's) runs a loop of loads,
  stores, indexed arithmetic, compares, branches and a register-block read unthrottled,
  with the timer, SCI and wire models running; the previous release's sim_bench runs the
  same program in the same run. The peripherals are moved on only when one of them has
  something due (a frame on a wire, an enabled timer interrupt), not after every
  instruction.
- **Responsiveness**: \`bench/terminal_figures\` again, once on this build and once on the
  previous release's. Step latency: the F7 round trips above (median and 95th percentile
  of 20). F9: after the steps, F9 runs for 3 s through lines of INCA with a STAA \$20
  every 16th line, twice: first with the register block on the memory panel, then (F10)
  with RAM \$00-\$3F. Register A counts the INCAs the chip executed (the stores between
  them are counted from the source), and the screen is sampled every few milliseconds for
  the longest time register A stayed unchanged; with the register block, whose TCNT
  changes with every dump, the longest the memory panel stayed unchanged; with RAM, the
  longest the panel showed another byte at \$20 than the chip held: from the first sample
  whose register A shows a STAA \$20 executed (the INCA after it is in, so up to one step,
  about 16 ms, after the store itself) until the panel shows the value stored. A step
  without the 64-byte dump is 14 bytes on the wire (14.6 ms, about 15.6 ms with the
  host's turn-around); one with it 76. A run asks for the dump only when the panel may
  be stale, that is while the chip may hold another value than the panel shows: RAM from
  the first step that may write the area shown (its own store, read-modify-write or
  push, a subroutine or interrupt running on the chip, the talker's own frame and
  return addresses below SP, anything else sent to the chip meanwhile), the register
  block from the moment its dump was taken, since its timer and flags change by
  themselves. Once the area has been stale for 130 ms the next step brings the dump,
  which is on the panel about 80 ms later: no shown byte stays stale much longer than
  225 ms. RAM that no step writes is not dumped at all, so the run is bounded by the
  wire alone (64 steps a second); the register block needs a dump about every 150 ms,
  which leaves the wire room for about 37 steps a second. Start-up: from starting the program in the
  terminal to the first line of examples/COUNTER.ASS on screen, no key pressed, median of
  5; MORVA with \`MORVA_COM2=/nonexistent\`, vim and nano on the same file. The waiting
  simulator: MORVA links to \`hc11sim --reset-on-break\` (paced at 2 MHz, the talker already
  in the EEPROM file) and is then killed, so the talker waits for a command; the
  simulator's CPU over 10 s, the previous release's hc11sim the same way. Cursor-down and
  scroll: MORVA, vim and nano on a 60-line source (examples/TABLE.ASS three times): 8
  down-moves from line 5, then, once the cursor stands on the window's last line, 5 more
  that each scroll the window by one line. Both source lines of a down-move are written
  again in their new colours (no terminal sequence changes the colours of cells without
  writing them), so a down-move costs at least the text of the two lines; blanks are
  erased with ECH and the status line's counters are reached through the terminal's save
  slot, so what a down-move costs beyond the two lines' text is about 40 bytes (the
  colours of each line, the erase of each, the move between them, the counter, and the
  cursor's jump back from it). A scroll moves the listing and source windows, which are
  narrower than the screen: a scroll region can only be full width without left and
  right margins, which not every terminal has and MORVA does not ask for, so the
  scrolled rows are rewritten; a full-width scroll would move the register panel too,
  whose 23 columns of every row (box characters of three bytes each) would cost more to
  draw again than the rows' changed text does.
  What the last key of each kind wrote:

\`\`\`
$(sed -n 's/^sample //p' "$work/terminal.txt" | grep -e 'cursor-down' -e 'scrolled' -e 'nano')
\`\`\`
EOF

echo
echo "$table"
echo
echo "run-figures: wrote docs/performance.md" >&2
