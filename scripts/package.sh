#!/bin/sh
# Builds the Debian package morva_<version>_<arch>.deb in build-package/ (a Release
# build installed under /usr), and prints its path. With --check, also checks what it
# holds: every file the package must install, its declared dependencies, and that
# morva-asm runs from the unpacked tree.
set -e
cd "$(dirname "$0")/.."
top=$(pwd)
dir=build-package
log="$top/$dir/package.log"
mkdir -p "$dir"
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DMORVA_TESTS=OFF -DMORVA_BENCH=OFF -DMORVA_SANITIZE=OFF >"$log" 2>&1 ||
  { cat "$log" >&2; exit 1; }
cmake --build "$dir" >>"$log" 2>&1 || { tail -40 "$log" >&2; exit 1; }
(cd "$dir" && cpack -G DEB >>"$log" 2>&1) || { tail -40 "$log" >&2; exit 1; }
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$dir/CMakeCache.txt")
arch=$(dpkg --print-architecture)
deb="$top/$dir/morva_${version}_${arch}.deb"
[ -f "$deb" ] || { echo "package.sh: no $deb" >&2; ls "$dir"/*.deb >&2; exit 1; }

if [ "$1" = "--check" ]; then
  fail() {
    echo "package.sh: $*" >&2
    exit 1
  }
  contents=$(dpkg-deb --contents "$deb")
  for file in ./usr/bin/morva ./usr/bin/morva-asm ./usr/bin/hc11sim \
    ./usr/share/morva/HELPFILE.H11 ./usr/share/man/man1/morva.1 \
    ./usr/share/man/man1/morva-asm.1 ./usr/share/man/man1/hc11sim.1 \
    ./usr/share/bash-completion/completions/morva \
    ./usr/share/bash-completion/completions/morva-asm \
    ./usr/share/bash-completion/completions/hc11sim; do
    echo "$contents" | grep -q " $file\$" || fail "the package lacks $file"
  done
  depends=$(dpkg-deb --field "$deb" Depends)
  for library in libc6 libtermkey1; do
    echo "$depends" | grep -q "$library" || fail "Depends: lacks $library ($depends)"
  done
  unpacked=$(mktemp -d /tmp/morva-package-XXXXXX)
  trap 'rm -rf "$unpacked"' EXIT
  dpkg-deb -x "$deb" "$unpacked"
  answer=$("$unpacked/usr/bin/morva-asm" --version) || fail "the unpacked morva-asm does not run"
  [ "$answer" = "morva-asm $version" ] || fail "morva-asm --version says '$answer'"
  echo "package.sh: $(basename "$deb") holds the programs, help file, man pages and completion;" \
    "Depends: $depends" >&2
fi
echo "$deb"
