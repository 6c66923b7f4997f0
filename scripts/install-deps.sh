#!/bin/sh
# Installs the Debian packages MORVA needs to build, run and test.
# Runs apt-get only when something is missing (it needs root then).
set -e
packages="g++ cmake ninja-build pkg-config libtermkey-dev libvterm-dev googletest libgtest-dev
libgmock-dev libbenchmark-dev tmux clang libclang-rt-14-dev binutils-m68hc1x dasm capstone-tool dpkg-dev"
missing=""
for p in $packages; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
echo "Installing:$missing"
if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; else SUDO=; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq || true
$SUDO apt-get install -y -qq --no-install-recommends $missing
