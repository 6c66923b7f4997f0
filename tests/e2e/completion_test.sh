#!/bin/bash
# The bash completion offers every option that each program's --help names, and the
# values of --part; run as: completion_test.sh BUILD_DIR COMPLETION_FILE
set -u
build=$1
. "$2"
failed=0

# Completes the words given (the last one being completed) with the program's function.
complete_words() {
  local function=$1
  shift
  COMP_WORDS=("$@")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  "$function"
  printf '%s\n' "${COMPREPLY[@]}"
}

check() {
  local program=$1 function=$2 path=$3
  local offered options
  offered=$(complete_words "$function" "$program" -)
  options=$("$build/$path" --help | grep -o -- '--\?-[a-z][a-z-]*' | sort -u)
  [ -n "$options" ] || { echo "$program --help names no options"; failed=1; }
  for option in $options; do
    if ! grep -qx -- "$option" <<<"$offered"; then
      echo "$program: completion does not offer $option"
      failed=1
    fi
  done
}

check morva _morva src/morva
check morva-asm _morva_asm tools/morva-asm
check hc11sim _hc11sim sim/hc11sim
[ "$(complete_words _hc11sim hc11sim --part 8)" = 811e2 ] || { echo "--part values"; failed=1; }
[ "$(complete_words _morva morva CO | head -2 | tr '\n' ' ')" = "COM1 COM2 " ] ||
  { echo "morva: COM1 COM2 not offered"; failed=1; }
[ $failed -eq 0 ] && echo "completion offers every option"
exit $failed
