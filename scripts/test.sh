#!/bin/sh
# Installs what is needed, builds MORVA normally and with ASan + UBSan, and runs every test
# in both builds.
set -e
cd "$(dirname "$0")/.."
scripts/install-deps.sh
jobs=$(nproc 2>/dev/null || echo 2)
# Warnings are errors here; the benchmarks are built too, so that they keep compiling.
scripts/build.sh build -DMORVA_WERROR=ON -DMORVA_TESTS=ON -DMORVA_BENCH=ON
scripts/build.sh build-asan -DMORVA_WERROR=ON -DMORVA_TESTS=ON -DMORVA_SANITIZE=ON \
  -DMORVA_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build --output-on-failure -j"$jobs" --timeout 300
ctest --test-dir build-asan --output-on-failure -j"$jobs" --timeout 600
# The Debian package: built, and its contents checked with dpkg-deb.
scripts/package.sh --check >/dev/null
# The fuzz targets, for a bounded time each, under ASan + UBSan.
scripts/fuzz.sh 20
echo "All tests passed (normal and sanitizer builds)."
