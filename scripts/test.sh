#!/bin/sh
# Installs what is needed, builds MORVA normally and with ASan + UBSan, and runs every test
# in both builds.
set -e
cd "$(dirname "$0")/.."
scripts/install-deps.sh
jobs=$(nproc 2>/dev/null || echo 2)
scripts/build.sh build
scripts/build.sh build-asan -DMORVA_SANITIZE=ON -DMORVA_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build --output-on-failure -j"$jobs" --timeout 300
ctest --test-dir build-asan --output-on-failure -j"$jobs" --timeout 600
# A bounded run of the assembler's fuzz target (clang, libFuzzer, ASan + UBSan), seeded
# with the golden sources; new inputs go to a scratch corpus.
[ -f build-fuzz/build.ninja ] || CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja \
  -DMORVA_FUZZ=ON -DMORVA_SANITIZE=ON -DMORVA_TESTS=OFF -DMORVA_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
cmake --build build-fuzz --target assembler_fuzz
corpus=$(mktemp -d)
build-fuzz/fuzz/assembler_fuzz -runs=200000 -max_len=4096 "$corpus" tests/assembler/golden
rm -rf "$corpus"
# The fuzz targets, for a bounded time each, under ASan + UBSan.
scripts/fuzz.sh 20
echo "All tests passed (normal and sanitizer builds)."
