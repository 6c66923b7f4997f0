#!/bin/sh
# Builds the libFuzzer targets with clang under ASan + UBSan and runs each for the given
# number of seconds (default 20) or, with "-runs N", for N executions.
# A crash stops the script with the fuzzer's report; crash inputs land in build-fuzz/findings/.
set -e
cd "$(dirname "$0")/.."
top=$(pwd)
limit="-max_total_time=${1:-20}"
[ "$1" = "-runs" ] && limit="-runs=$2"
CC=clang CXX=clang++ scripts/build.sh build-fuzz -DMORVA_FUZZ=ON -DMORVA_SANITIZE=ON \
  -DMORVA_TESTS=OFF -DMORVA_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug >/dev/null
mkdir -p build-fuzz/findings
# The targets write their files under this directory, each into one of its own, which it
# must remove when it ends.
files=$(mktemp -d /dev/shm/morva-fuzz-files-XXXXXX 2>/dev/null || mktemp -d)
trap 'rm -rf "$files"' EXIT INT TERM HUP
for target in build-fuzz/fuzz/*_fuzz; do
  name=$(basename "$target")
  corpus="build-fuzz/corpus/$name"
  mkdir -p "$corpus"
  seeds="$top/fuzz/seeds/$name"
  [ -d "$seeds" ] || seeds=""
  echo "== $name ($limit)"
  # A single input running 30 s is a hang: reported as a finding, not waited on for 20 min.
  MORVA_FUZZ_FILES=$files ASAN_OPTIONS=detect_leaks=0 "$target" $limit -timeout=30 \
    -max_len=4096 -print_final_stats=1 -artifact_prefix="build-fuzz/findings/$name-" \
    "$corpus" $seeds 2>&1 |
    grep -E "stat::number_of_executed_units|Done|ERROR|SUMMARY" || true
  if ls build-fuzz/findings/"$name"-* >/dev/null 2>&1; then
    echo "$name found a failing input: $(ls build-fuzz/findings/"$name"-*)" >&2
    exit 1
  fi
  if [ -n "$(ls -A "$files")" ]; then
    echo "$name left its files behind: $(ls -A "$files")" >&2
    exit 1
  fi
done
