#!/bin/sh
# Configures and builds MORVA into build/ (or the folder given as $1). Options after the
# folder (-DMORVA_TESTS=OFF, -DCMAKE_BUILD_TYPE=Release, ...) configure the folder again
# with them; without options an existing folder is only built.
set -e
cd "$(dirname "$0")/.."
dir=${1:-build}
shift 2>/dev/null || true
if [ ! -f "$dir/CMakeCache.txt" ]; then
  cmake -S . -B "$dir" -G Ninja "$@"
elif [ $# -gt 0 ]; then
  cmake -S . -B "$dir" "$@"
fi
cmake --build "$dir"
