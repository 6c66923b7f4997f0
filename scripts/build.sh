#!/bin/sh
# Configures and builds MORVA into build/ (or the folder given as $1).
set -e
cd "$(dirname "$0")/.."
dir=${1:-build}
shift 2>/dev/null || true
[ -f "$dir/build.ninja" ] || cmake -S . -B "$dir" -G Ninja "$@"
cmake --build "$dir"
