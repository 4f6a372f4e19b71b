#!/bin/bash
# The games that write at their end, each ended four ways under Xvfb with a
# window manager (openbox): a close of the main window by the window manager
# (the English Pelto's question answered Yes), SIGTERM, SIGHUP and SIGINT.
# Each run starts without files and changes what the program keeps: Pelto's
# Mode > Horizontal (kept as "GameMode" 1), Quaderwerfer's splash left and one
# brick shot (the running game, the settings and the hall of fame are written
# at the end). A table, program x way: exit 0, and the files the run left equal
# those of the close (Pelto: the registry file byte for byte; Quaderwerfer: the
# settings and the hall of fame byte for byte, the 600-byte save of slot 1 of 7
# colours). A fifth way: SIGTERM while a dialog is open (Pelto's preferences,
# Quaderwerfer's options) ends as well. Vialoid, its frame-rate display turned
# on with F12 (byte 177 of config.dat), ends four ways: the main menu's quit
# (its close) and the three signals; config.dat byte for byte as at the quit.
# Arguments: kubrix kubrix-de Qwerfo Vialoidi.
# Exits 77 (skipped) when Xvfb, the X tools or openbox are missing.
set -u
source "$(dirname "$0")/../xvfb-common.sh"
source "$(dirname "$0")/../xvfb-games.sh"
xvfb_setup "$1"
game_need openbox wmctrl
export PELTO_X_HELPERS="$(cd "$(dirname "$0")/../../games/pelto/tests" && pwd)/xvfb-pelto.sh"
game_as_nobody "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$HOME"

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
set -u
out="$1"; shift
unset QT_QPA_PLATFORM
source "$XVFB_GAMES"
source "$PELTO_X_HELPERS"
wm_start || { echo "no window manager" >> "$out/program.log"; exit 1; }
# start PROGRAM: as game_start, with SIGINT as a terminal gives it (a command a
# script starts in the background would ignore it).
start() {
    if [ "$(id -u)" = 0 ]; then
        setpriv --reuid=65534 --regid=65534 --clear-groups env --default-signal=INT "$1" >>"$out/program.log" 2>&1 &
    else
        env --default-signal=INT "$1" >>"$out/program.log" 2>&1 &
    fi
    pid=$!
}
# finish WAY WINDOW: ends the program ($pid) by WAY (close: the window
# manager's close of WINDOW; TERM, HUP, INT: that signal).
finish() {
    if [ "$1" = close ]; then wmctrl -i -c "$2"; else kill -"${1%-dialog}" "$pid"; fi
}
# dialog_open: until the program shows a window besides those it showed before
# ($known)
_new_window() { [ -n "$(popups "$known")" ]; }
# files NAME: what the run left: every file under the data and config folders
# with its size and checksum, into $out/NAME.files.
files() {
    (cd "$XDG_DATA_HOME" && find . -type f -printf 'data/%P %s\n' | sort) > "$out/$1.files"
    (cd "$XDG_CONFIG_HOME" && find . -type f -printf 'config/%P %s\n' | sort) >> "$out/$1.files"
    grep -rh '"GameMode"' "$XDG_CONFIG_HOME" > "$out/$1.mode" 2>/dev/null
    cp "$XDG_DATA_HOME/qmv/Vialoidi/config.dat" "$out/$1.config" 2>/dev/null
    while read -r f _; do md5sum "$out/$f" 2>/dev/null; done < "$out/$1.files" | sed "s|$out/||" > "$out/$1.sums"
}
clean() { rm -rf "${XDG_DATA_HOME:?}"/* "${XDG_CONFIG_HOME:?}"/*; }

pelto() {   # NAME PROGRAM WAY
    start "$2"
    main_window || { echo "$1: no window" >> "$out/program.log"; kill -KILL $pid; return 1; }
    menu m Return || echo "$1: no mode menu" >> "$out/program.log"
    if [[ "$3" = *-dialog ]]; then
        known=$(xdotool search --onlyvisible --pid "$pid" | tr '\n' ' ')
        if [[ "$2" = *-de ]]; then menu e p; else menu o p; fi   # "&Einstellungen" > "O&ptionen..."
        until_ok -- _new_window || touch "$out/$1.nodialog"
    fi
    finish "$3" "$win"
    if [ "$3" = close ] && [[ "$2" != *-de ]]; then
        # the question: Yes is its first button
        local box
        box=$(until_ok -- _a_box && boxes | head -1) && { xdotool windowfocus --sync "$box" 2>/dev/null; xdotool key Return; }
    fi
    wait_exit $pid "$out/$1.exit"
}
qwerfo() {  # NAME PROGRAM WAY
    start "$2"
    wait_window '^Quaderwerfer$' >/dev/null || { echo "$1: no splash" >> "$out/program.log"; kill -KILL $pid; return 1; }
    xdotool mousemove 512 384 click 1
    local game
    game=$(wait_window '^Quader Werfer$') || { echo "$1: no game" >> "$out/program.log"; kill -KILL $pid; return 1; }
    # the left lane 5 of the board at (272, 144) on a 1024 x 768 screen
    xdotool mousemove 317 369 click 1
    sleep "$(scaled 1)"
    if [[ "$3" = *-dialog ]]; then
        # the options corner (L + 435, T + 435)
        known=$(xdotool search --onlyvisible --pid "$pid" | tr '\n' ' ')
        xdotool mousemove 707 579 click 1
        until_ok -- _new_window || touch "$out/$1.nodialog"
    fi
    finish "$3" "$game"
    wait_exit $pid "$out/$1.exit"
}

vialoid() {  # NAME PROGRAM WAY
    export QMV_TRACE="$HOME/trace"
    rm -f "$QMV_TRACE"
    start "$2"
    unset QMV_TRACE
    local game trace="$HOME/trace"
    game=$(wait_window '^Vialoid$') || { echo "$1: no window" >> "$out/program.log"; kill -KILL $pid; return 1; }
    xdotool windowfocus --sync "$game" 2>/dev/null
    # (keys typed in the black second before the title come after it)
    xdotool key F12
    until_ok -- grep -qs ' keydown 123 ' "$trace" || echo "$1: F12 not taken" >> "$out/program.log"
    if [ "$3" = close ]; then
        # Down until the selection is on the main menu's last row, the quit
        _last_row() { [ "$(grep ' keyup 40 ' "$trace" | tail -1 | sed 's/.* row=//')" = 120 ] || { xdotool key Down; false; }; }
        until_ok -- _last_row || echo "$1: no quit row" >> "$out/program.log"
        xdotool key Return
    else
        finish "$3"
    fi
    wait_exit $pid "$out/$1.exit"
}

for entry in "$@"; do
    kind=${entry%%=*}; program=${entry#*=}
    ways="close TERM HUP INT TERM-dialog"
    [ "$kind" != vialoid ] || ways="close TERM HUP INT"
    for way in $ways; do
        name="$(basename "$program")-$way"
        clean
        "$kind" "$name" "$program" "$way"
        files "$name"
    done
done
touch "$out/done"
INNER

# Each program on an Xvfb of its own, side by side; the findings then gathered into $work.
games=("pelto=$1" "pelto=$2" "qwerfo=$3" "vialoid=$4")
signal_pelto_en() { XVFB_SECONDS=600 xvfb_run_inner done "$work" "${games[0]}"; }
signal_pelto_de() { XVFB_SECONDS=600 xvfb_run_inner done "$work" "${games[1]}"; }
signal_qwerfo() { XVFB_SECONDS=600 xvfb_run_inner done "$work" "${games[2]}"; }
signal_vialoid() { XVFB_SECONDS=600 xvfb_run_inner done "$work" "${games[3]}"; }
parts=(signal_pelto_en signal_pelto_de signal_qwerfo signal_vialoid)
xvfb_side_by_side "${parts[@]}"
xvfb_gather "${parts[@]}"

for program in "$@"; do
    base=$(basename "$program")
    signals="TERM HUP INT TERM-dialog"
    [ "$base" != Vialoidi ] || signals="TERM HUP INT"
    for way in close $signals; do
        expect_eq "$base $way: exit code" "$(cat "$work/$base-$way.exit" 2>/dev/null)" 0
    done
    [ "$base" = Vialoidi ] ||
        expect_eq "$base TERM-dialog: the dialog was open" "$(ls "$work/$base-TERM-dialog.nodialog" 2>/dev/null)" ""
    case "$base" in
    kubrix*)
        for way in close TERM HUP INT TERM-dialog; do
            expect_eq "$base $way: Horizontal kept" "$(cat "$work/$base-$way.mode")" 'D "GameMode" 1'
        done
        reg=config/qmv/registry/HKEY_CURRENT_USER.reg
        expect_eq "$base close: the registry file written" "$(grep -c "^$reg " "$work/$base-close.files")" 1
        ;;
    Qwerfo)
        for f in data/qmv/windows/qw15.ini "data/qmv/Qwerfo/Qwerfo.hig 3348" "data/qmv/Qwerfo/qw.g31 600"; do
            expect_eq "$base close: ${f%% *} written" "$(grep -c "^$f" "$work/$base-close.files")" 1
        done
        ;;
    Vialoidi)
        for way in close $signals; do
            expect_eq "$base $way: the frame-rate display kept" \
                "$(od -An -tu1 -j177 -N1 "$work/$base-$way.config" 2>/dev/null | tr -d ' ')" 1
        done
        ;;
    esac
    for way in $signals; do
        expect_eq "$base $way: the files of a close" "$(cat "$work/$base-$way.files")" "$(cat "$work/$base-close.files")"
        # save files hold the running game, which differs from run to run
        expect_eq "$base $way: their contents as at a close" \
            "$(grep -v 'qw\.g' "$work/$base-$way.sums" | awk '{print $1}')" \
            "$(grep -v 'qw\.g' "$work/$base-close.sums" | awk '{print $1}')"
    done
done
[ -z "${SIGNAL_KEEP:-}" ] || cp "$work"/*.files "$work"/*.sums "$work"/*.exit "$SIGNAL_KEEP"/
[ $fail = 0 ] || cat "$work/program.log"
exit $fail
