#!/usr/bin/env bash
# make fuzz's configuration, run into a scratch folder: the fuzz build makes
# none of the programs and helpers, so a test that names one of them outside
# `if(NOT QMV_FUZZ)` stops `make fuzz` before anything is built.
# Usage: configure_check.sh SOURCE_DIR. Exits 77 (skipped) without clang-14.
set -uo pipefail
src=$1
if ! command -v clang++-14 >/dev/null; then
  echo "skip: clang++-14 is not installed (scripts/install-deps)"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if ! out=$(make -s --no-print-directory -C "$src" configure-fuzz BUILD_FUZZ="$work/build-fuzz" 2>&1); then
  printf '%s\n' "$out"
  echo "FAIL: the configuration of make fuzz stops"
  exit 1
fi
echo "ok: the configuration of make fuzz writes its build files"
