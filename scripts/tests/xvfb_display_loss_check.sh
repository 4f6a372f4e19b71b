#!/bin/bash
# The X server ended under each running program (Xvfb killed), one table over
# the seven programs: each runs what its close writes, shows no box, says in
# one line on stderr in its language that the display went away, naming it,
# and exits 7. What a close writes: Pelto its settings (Mode > Horizontal,
# Alt+M H, kept as "GameMode" 1, with "Version", which only an exit writes);
# Quaderwerfer, its game shown, qw15.ini, the hall of fame and the running game;
# Vialoid config.dat (removed after the start, so the run's end wrote it);
# QMVRUN's own record (QMV_TRACE) its quit and its end; Zirpolan and Zapfblitz
# write nothing at a close. A last row: Pelto whose settings cannot be written
# (a file in the place of their folder) says so in one more line. Rows "-pipe"
# of QMVRUN, the English Pelto, Quaderwerfer and Vialoid: standard error a pipe
# whose reader has gone (a log reader that ended, as `ssh -X host kubrix 2>&1 |
# tee log` when the link drops): the line that cannot be written stops nothing,
# exit 7 and what the close writes.
# Usage: xvfb_display_loss_check.sh ZQVMAKE LANG:KIND=PROGRAM... (LANG de or
# en, KIND qmvrun, pelto, qwerfo, vialoid or plain).
set -u
zqvmake="$1"
shift
source "$(dirname "$0")/../xvfb-common.sh"
source "$(dirname "$0")/../xvfb-games.sh"
# the programs reach the X display whatever the caller set (ctest: offscreen)
unset QT_QPA_PLATFORM
xvfb_setup "${1#*=}"
export PELTO_X_HELPERS="$(cd "$(dirname "$0")/../../games/pelto/tests" && pwd)/xvfb-pelto.sh"
source "$PELTO_X_HELPERS"
out="$work"
echo '{"version": "3.9", "options": {"Title": "Verlust", "Flags": "0x108A", "Rect": [0, 0, 640, 480]},
 "pages": [{"PageId": 1, "background": {"Kind": 2, "Color1": "0x808000"}, "objects": []}]}' > "$work/book.json"
make_book "$zqvmake" "$work/book.json" "$work/book.zqv"

# own_display: an Xvfb of the run's own ($xpid), DISPLAY set to it.
own_display() {
    local numfile="$work/display"
    rm -f "$numfile"
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$numfile" >/dev/null 2>&1 &
    xpid=$!
    until_ok -- test -s "$numfile" || return 1
    export DISPLAY=":$(head -1 "$numfile")"
}
_has() { [ -s "$1" ] && grep -q "$2" "$1"; }
_shown() { [ -n "$(xdotool search --onlyvisible --pid "$1" 2>/dev/null)" ]; }

# run ROW LANG KIND PROGRAM [unwritable|pipe]: into $work/ROW.* the exit code, the
# program's stderr, the display's name and the files it left.
run() {
    local row=$1 kind=$3 program=$4 home="$work/$1" args=() gone
    mkdir -p "$home/data" "$home/config" "$home/home"
    export XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" HOME="$home/home" QMV_TRACE="$home/trace"
    [ "${5:-}" = unwritable ] && touch "$home/config/qmv"
    own_display || { echo "$row: no display" >> "$work/log"; return 1; }
    echo "$DISPLAY" > "$work/$row.display"
    [ "$kind" != qmvrun ] || args=("$work/book.zqv")
    if [ "${5:-}" = pipe ]; then
        # a runtime folder as a session gives one (Qt says nothing at the start),
        # and the pipe's reader ends before the program starts
        mkdir -m 700 "$home/runtime"
        exec {gone}> >(exit 0)
        wait $!
        XDG_RUNTIME_DIR="$home/runtime" "$program" "${args[@]}" 2>&$gone &
        pid=$!
        exec {gone}>&-
    else
        "$program" "${args[@]}" 2>"$work/$row.err" &
        pid=$!
    fi
    case "$kind" in
    # the page drawn: its colour in the frame's middle
    qmvrun) until_ok -- _has "$QMV_TRACE" "page 1" && until_probe 320 240 "#008080" ;;
    pelto) main_window && menu m h ;;
    qwerfo)
        wait_window '^Quaderwerfer$' >/dev/null && xdotool mousemove 512 384 click 1 &&
            wait_window '^Quader Werfer$' >/dev/null ;;
    vialoid)
        # running: its window shown (config.dat is written before it, at the start)
        local config="$XDG_DATA_HOME/qmv/Vialoidi/config.dat"
        until_ok -- _shown "$pid" && until_ok -- test -s "$config" &&
            cp "$config" "$work/$row.config.start" && rm "$config" ;;
    plain) until_ok -- _shown "$pid" ;;
    esac || echo "$row: not brought to its state" >> "$work/log"
    kill "$xpid"; wait "$xpid" 2>/dev/null
    wait_exit "$pid" "$work/$row.exit"
    (cd "$home" && find data config -type f ! -name .lock | sort) > "$work/$row.files"
}

rows=()
for entry in "$@"; do
    lang=${entry%%:*}; rest=${entry#*:}; kind=${rest%%=*}; program=${rest#*=}
    row=$(basename "$program")
    run "$row" "$lang" "$kind" "$program"
    rows+=("$row|$lang|$kind|$program|")
    if [ "$row" = kubrix-de ]; then
        run "$row-unwritable" "$lang" "$kind" "$program" unwritable
        rows+=("$row-unwritable|$lang|$kind|$program|unwritable")
    fi
    if [ "$kind" != plain ] && [ "$row" != kubrix-de ]; then
        run "$row-pipe" "$lang" "$kind" "$program" pipe
        rows+=("$row-pipe|$lang|$kind|$program|pipe")
    fi
done

for r in "${rows[@]}"; do
    IFS='|' read -r row lang kind program extra <<< "$r"
    home="$work/$row"
    case "$kind" in
    qmvrun) name=QMVRUN ;; pelto) name="Pelto 2000" ;; qwerfo) name=Quaderwerfer ;; vialoid) name=Vialoid ;;
    *) case "$row" in ZIRP*) name="Zirpolan 2001" ;; *) name=Zapfblitz ;; esac ;;
    esac
    if [ "$lang" = en ]; then line="$name: the display went away: X display \"$(cat "$work/$row.display")\""
    else line="$name: die Anzeige ging verloren: X-Display \"$(cat "$work/$row.display")\""; fi
    expect_eq "$row: exit code" "$(cat "$work/$row.exit" 2>/dev/null)" 7
    if [ "$extra" != pipe ]; then
        expect_eq "$row: the line naming the display" "$(grep -F -- "$name: " "$work/$row.err" | head -1)" "$line"
        expect_eq "$row: not Qt's end" "$(grep -c 'X11 connection broke' "$work/$row.err")" 0
    fi
    case "$kind" in
    qmvrun) expect_eq "$row: quit and end recorded" "$(grep -o ' quit$\| end$' "$home/trace" | tr -d ' \n')" quitend ;;
    pelto)
        if [ "$extra" = unwritable ]; then
            expect_eq "$row: the failed write is one more line" \
                "$(grep -F -- "$name: " "$work/$row.err" | sed -n 2p | grep -c 'HKEY_CURRENT_USER.reg: Not a directory')" 1
        else
            reg="$home/config/qmv/registry/HKEY_CURRENT_USER.reg"
            expect_eq "$row: Horizontal kept" "$(grep '"GameMode"' "$reg" 2>/dev/null)" 'D "GameMode" 1'
            expect_eq "$row: the exit's Version written" "$(grep -c '"Version" "1.0"' "$reg" 2>/dev/null)" 1
        fi ;;
    qwerfo)
        expect_eq "$row: the files of a close" "$(cat "$work/$row.files")" \
            "$(printf '%s\n' data/qmv/Qwerfo/Qwerfo.hig data/qmv/Qwerfo/qw.g31 data/qmv/windows/qw15.ini)"
        expect_eq "$row: the hall of fame whole" "$(stat -c %s "$home/data/qmv/Qwerfo/Qwerfo.hig" 2>/dev/null)" 3348 ;;
    vialoid)
        expect_eq "$row: config.dat written again, as at the start" \
            "$(cmp "$work/$row.config.start" "$home/data/qmv/Vialoidi/config.dat" 2>&1 && echo same)" same ;;
    esac
    [ "$extra" = pipe ] ||
        expect_eq "$row: its own lines" "$(grep -c -F -- "$name: " "$work/$row.err")" "$([ "$extra" = unwritable ] && echo 2 || echo 1)"
done
[ $fail = 0 ] || { cat "$work/log" 2>/dev/null; tail -n 5 "$work"/*.err; }
exit $fail
