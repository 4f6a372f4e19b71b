#!/bin/bash
# Every program without a display it can reach, one table of environments
# (QT_QPA_PLATFORM unset, xcb, wayland, a platform Qt lacks; DISPLAY and
# WAYLAND_DISPLAY unset or naming nothing): each program says so in one line
# on stderr, naming itself and the display, and exits with code 4, never by
# Qt's abort. The tools convert and dump in every one of them (they never ask
# for a display) with nothing on stderr.
# Usage: no_display_check.sh IMGCONV ANIMDUMP ZQVMAKE ZQVDUMP LANG:NAME=PROGRAM...
# (LANG de or en: the language of the program's line.)
set -u
imgconv="$1"; animdump="$2"; zqvmake="$3"; zqvdump="$4"
shift 4
source "$(dirname "$0")/../tool-check-common.sh"
source "$(dirname "$0")/../xvfb-common.sh"  # scaled
command -v python3 >/dev/null || { echo "skip: python3 missing"; exit 77; }
for p in "$imgconv" "$animdump" "$zqvmake" "$zqvdump" "${@#*=}"; do
    [ -x "$p" ] || { echo "program missing: $p"; exit 1; }
done
tool_setup
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" QMV_AUDIO=null
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$out/runtime"
cd "$work"

python3 - "$tool_scripts/anim-gif.py" <<'PY'
import json, struct, subprocess, sys
rows = b"".join(bytes(sum(([x * 4 % 256, y * 5 % 256, 128] for x in range(16)), [])) for y in range(8))
open("bild.bmp", "wb").write(b"BM" + struct.pack("<IHHI", 54 + len(rows), 0, 0, 54)
                             + struct.pack("<IiiHHIIiiII", 40, 16, 8, 1, 24, 0, len(rows), 0, 0, 0, 0) + rows)
subprocess.run([sys.executable, sys.argv[1], "anim.gif", "16", "8", "2"], check=True)
json.dump({"pages": [{"Name": "Seite 1"}]}, open("buch.json", "w"))
PY
[ -s bild.bmp ] && [ -s anim.gif ] || { echo "cannot make the inputs"; exit 1; }

# An X display number no server listens on, as a socket file or an abstract one.
nothing=900
while [ -e "/tmp/.X11-unix/X$nothing" ] || grep -q "@/tmp/.X11-unix/X$nothing\$" /proc/net/unix; do
    nothing=$((nothing + 1))
done

# An X server that lets in only the holders of its cookie, which no case has.
refusing=""
if command -v Xvfb >/dev/null && command -v xauth >/dev/null; then
    xauth -q -f "$out/cookie" add :0 . "$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')" 2>/dev/null
    Xvfb -displayfd 3 -auth "$out/cookie" -nolisten tcp 3>"$out/refusing" >/dev/null 2>&1 &
    refusing_pid=$!
    trap 'kill $refusing_pid 2>/dev/null; rm -rf "$work" "$out"' EXIT
    for _ in $(seq 1 $(scaled 200)); do
        [ -s "$out/refusing" ] && break
        kill -0 $refusing_pid 2>/dev/null || break
        sleep 0.05
    done
    [ -s "$out/refusing" ] && refusing=":$(head -1 "$out/refusing")"
fi

# NAME | what the line names | the environment (QT_QPA_PLATFORM, DISPLAY,
# WAYLAND_DISPLAY and XDG_SESSION_TYPE are unset unless given; XDG_RUNTIME_DIR
# is an empty folder unless "-XDG_RUNTIME_DIR"; "-v=N": under `ulimit -v N`).
cases=(
    "unset, no display|DISPLAY|"
    "unset, X display of nothing|\":$nothing\"|DISPLAY=:$nothing"
    "unset, no display name|\"kein-display\"|DISPLAY=kein-display"
    "unset, Wayland session of nothing|\"wayland-0\".*\":$nothing\"|XDG_SESSION_TYPE=wayland DISPLAY=:$nothing"
    "unset, Wayland display of nothing|\"leer-0\".*DISPLAY|WAYLAND_DISPLAY=leer-0"
    "xcb, no display|DISPLAY|QT_QPA_PLATFORM=xcb"
    "xcb, X display of nothing|\":$nothing\"|QT_QPA_PLATFORM=xcb DISPLAY=:$nothing"
    "xcb, Wayland display set|\":$nothing\"|QT_QPA_PLATFORM=xcb DISPLAY=:$nothing WAYLAND_DISPLAY=leer-0"
    "wayland, no display|\"wayland-0\"|QT_QPA_PLATFORM=wayland"
    "wayland, Wayland display of nothing|\"leer-0\"|QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY=leer-0"
    "wayland, Wayland display by path|\"$out/runtime/nichts\"|QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY=$out/runtime/nichts"
    "wayland, no runtime folder|XDG_RUNTIME_DIR|QT_QPA_PLATFORM=wayland -XDG_RUNTIME_DIR"
    "wayland;xcb, neither|\"wayland-0\".*\":$nothing\"|QT_QPA_PLATFORM=wayland;xcb DISPLAY=:$nothing"
    "a platform Qt lacks|\"keine-solche\"|QT_QPA_PLATFORM=keine-solche"
    "X display of nothing, under a limit of the address space|\":$nothing\".*8000000 KiB|DISPLAY=:$nothing -v=8000000"
)
# A sanitized build cannot reserve its shadow memory under a limit of the
# address space: every program would end by the sanitizer's abort.
if tool_sanitized "${1#*=}"; then
    for i in "${!cases[@]}"; do [[ "${cases[$i]}" == *"-v="* ]] && unset 'cases[i]'; done
    echo "note: sanitized build: the rows under a limit of the address space left out"
fi
# Its refusal (the server's own words) in the one line.
[ -n "$refusing" ] &&
    cases+=("X server that refuses|\"$refusing\": .*: Authorization|DISPLAY=$refusing XAUTHORITY=$out/keines")

# in_env SETTINGS COMMAND...: COMMAND in the case's environment.
in_env() {
    local settings="$1" runtime=(XDG_RUNTIME_DIR="$out/runtime") limit=""
    shift
    [[ " $settings " == *" -XDG_RUNTIME_DIR "* ]] && runtime=(-u XDG_RUNTIME_DIR)
    settings="${settings//-XDG_RUNTIME_DIR/}"
    [[ " $settings " =~ \ -v=([0-9]+)\  ]] && limit="${BASH_REMATCH[1]}"
    [ -n "$limit" ] && settings="${settings//-v=$limit/}"
    # shellcheck disable=SC2086
    ( { [ -z "$limit" ] || ulimit -v "$limit"; } &&
        env -u QT_QPA_PLATFORM -u DISPLAY -u WAYLAND_DISPLAY -u WAYLAND_SOCKET -u XDG_SESSION_TYPE "${runtime[@]}" \
            $settings timeout --kill-after=5 "$(scaled 60)" "$@" )
}

for row in "${cases[@]}"; do
    IFS='|' read -r label names settings <<<"$row"
    # nothing but the programs runs between their cases: the folder one left is the next one's before
    tool_known_state=""
    for pair in "$@"; do
        lang="${pair%%:*}" rest="${pair#*:}"
        name="${rest%%=*}" program="${rest#*=}"
        [ "$lang" = en ] && says="cannot reach the display" || says="kann die Anzeige nicht erreichen"
        tool_case "$label: $name (${program##*/})" 4 "^$name: $says: .*$names" in_env "$settings" "$program"
        tool_known_state=$tool_left_state
    done
    tool_known_state=""
    rm -rf new.bmp frames buch.zqv
    tool_case "$label: imgconv" 0 "" in_env "$settings" "$imgconv" bild.bmp new.bmp
    [ -s new.bmp ] || tool_fail "$label: imgconv" "no BMP written"
    tool_case "$label: animdump" 0 "" in_env "$settings" "$animdump" anim.gif frames
    [ -n "$(ls frames 2>/dev/null)" ] || tool_fail "$label: animdump" "no frames written"
    tool_case "$label: zqvmake" 0 "" in_env "$settings" "$zqvmake" buch.json buch.zqv
    tool_case "$label: zqvdump" 0 "" in_env "$settings" "$zqvdump" buch.zqv
done
echo "$failures failures"
[ "$failures" = 0 ]
