#!/bin/bash
# Every program on an 8-bit (PseudoColor) X screen, where Qt cannot paint: each
# says so in one line on stderr in its own language, naming itself, and exits
# with code 3 instead of showing a black window. Arguments: LANG:NAME=PROGRAM
# (LANG de or en).
# Exits 77 (skipped) when Xvfb or the X tools are missing.
set -u
source "$(dirname "$0")/../xvfb-common.sh"
for pair in "$@"; do [ -x "${pair#*=}" ] || { echo "program missing: ${pair#*=}"; exit 1; }; done
xvfb_setup "${1#*=}"
unset QT_QPA_PLATFORM
for pair in "$@"; do
    lang="${pair%%:*}" rest="${pair#*:}"
    name="${rest%%=*}" program="${rest#*=}"
    line="$name: kann nicht auf einem Bildschirm mit 8 Bit je Pixel zeichnen; es braucht einen mit 16 Bit oder mehr"
    [ "$lang" = en ] && line="$name: cannot draw on a screen of 8 bits per pixel; it needs a screen of 16 bits or more"
    xvfb_exec 60 1024x768x8 "$program" >"$work/out" 2>"$work/err"
    expect_eq "$name exit code" "$?" 3
    expect_eq "$name says why" "$(grep -cxF "$line" "$work/err")" 1
    [ $fail = 0 ] || cat "$work/err"
done
exit $fail
