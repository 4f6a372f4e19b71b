#!/bin/bash
# A FIFO where a program's settings, score or registry file belongs, at start,
# in play and at exit: each program comes up within its deadline (nothing waits
# on the FIFO's other end), goes on with its defaults as for a missing file,
# tells a failed write with "not a regular file" (never "Invalid argument"),
# ends with 0 on a close of its window and leaves the FIFO as it was. QMVRUN
# given a FIFO as its book says so in one line and exits with 2.
# Arguments: NAME=PROGRAM for QMVRUN, Pelto, Quaderwerfer, Vialoid, Zapfblitz,
# Zirpolan, then BOOK (a book QMVRUN shows). Every box a program shows is
# answered with Return; the programs record them (QMV_TRACE).
# Exits 77 (skipped) when Xvfb or the X tools are missing.
set -u
source "$(dirname "$0")/../xvfb-common.sh"
source "$(dirname "$0")/../xvfb-games.sh"
six_programs "$@"
xvfb_setup "${bin[QMVRUN]}" "$book"
command -v xprop >/dev/null || { echo "skip: xprop missing"; exit 77; }

# One row: NAME PROGRAM FILE STEP WRITES. FILE lies below the row's home
# (config/ = XDG_CONFIG_HOME, data/ = XDG_DATA_HOME; book/ is QMVRUN's book);
# STEP is what the row does between the main window and its close; WRITES: 1
# when the program writes the file in that run, so a box must name the refusal.
rows=(
    "Pelto, the user's registry file|${bin[Pelto]}|config/qmv/registry/HKEY_CURRENT_USER.reg|none|1"
    "Pelto, the machine's registry file|${bin[Pelto]}|config/qmv/registry/HKEY_LOCAL_MACHINE.reg|none|0"
    "Pelto, the classes' registry file|${bin[Pelto]}|config/qmv/registry/HKEY_CLASSES_ROOT.reg|none|0"
    "Pelto, the registry's lock file|${bin[Pelto]}|config/qmv/registry/.lock|none|0"
    "Quaderwerfer, qw15.ini|${bin[Quaderwerfer]}|data/qmv/windows/qw15.ini|splash|1"
    "Quaderwerfer, Qwerfo.hig|${bin[Quaderwerfer]}|data/qmv/Qwerfo/Qwerfo.hig|splash|1"
    "Vialoid, config.dat|${bin[Vialoid]}|data/qmv/Vialoidi/config.dat|none|1"
    "Vialoid, the screenshot 1.bmp|${bin[Vialoid]}|data/qmv/Vialoidi/1.bmp|f11|1"
    "Zapfblitz, the user's registry file|${bin[Zapfblitz]}|config/qmv/registry/HKEY_CURRENT_USER.reg|none|1"
    "Zapfblitz, hiscore.res|${bin[Zapfblitz]}|data/qmv/Zapfblit/hiscore.res|none|1"
    "Zirpolan, ZIRPOLAN.INI|${bin[Zirpolan]}|data/qmv/windows/ZIRPOLAN.INI|highscore|1"
    "QMVRUN, the user's registry file|${bin[QMVRUN]}|config/qmv/registry/HKEY_CURRENT_USER.reg|none|0"
    "QMVRUN, its book|${bin[QMVRUN]}|book/buch.zqv|none|0"
)

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
# inner.sh DIR PROGRAM STEP [ARGS...]: runs PROGRAM with its files below DIR;
# writes DIR/exit (its exit status) or DIR/stuck (what it did not come to).
set -u
dir="$1" program="$2" step="$3"
shift 3
unset QT_QPA_PLATFORM
source "$XVFB_GAMES"
export XDG_CONFIG_HOME="$dir/config" XDG_DATA_HOME="$dir/data" HOME="$dir/home" QMV_TRACE="$dir/trace"
"$program" "$@" >"$dir/log" 2>&1 & pid=$!
# the program's windows by kind: its boxes and dialogs, its other windows
kind_of() { xprop -id "$1" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q DIALOG && echo box || echo main; }
of_kind() {
    local w
    for w in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
        [ "$(kind_of "$w")" = "$1" ] && echo "$w"
    done
}
answer_boxes() {
    local w
    for w in $(of_kind box); do xdotool windowfocus --sync "$w" key Return 2>/dev/null; done
}
# until COMMAND succeeds, every box answered meanwhile; "stuck" at the deadline
until_answered() {
    local what="$1" end=$((SECONDS + $(scaled $GAME_WAIT)))
    shift
    until "$@"; do
        kill -0 $pid 2>/dev/null || return 0
        [ $SECONDS -lt $end ] || { echo "$what" > "$dir/stuck"; kill -9 $pid; return 1; }
        answer_boxes
        sleep 0.2
    done
}
main=
_main_up() { [ -z "$(of_kind box)" ] && main=$(of_kind main | head -1) && [ -n "$main" ]; }
finish() { wait $pid; echo $? > "$dir/exit"; exit 0; }
until_answered "no main window" _main_up || finish
kill -0 $pid 2>/dev/null || finish
# what a program does once its window shows (a game read, a box) settles first
_no_box() { [ -z "$(of_kind box)" ]; }
settle() {
    "$XVFB_PY" "$XWAIT" still "$(scaled 20)" 1000 1024 768 0 0 >/dev/null
    until_answered "a box left open" _no_box
}
settle || finish
case "$step" in
    splash) # Quaderwerfer: a click on the splash brings the game window
        xdotool mousemove 512 384 click 1
        _game() { main=$(xdotool search --onlyvisible --name '^Quader Werfer$' | head -1); [ -n "$main" ]; }
        until_answered "no game window" _game || finish ;;
    f11) # Vialoid: the screenshot, past the title's black second
        sleep "$(scaled 3)"
        xdotool key F11
        _boxed() { grep -aq '^[0-9]* box ' "$dir/trace" 2>/dev/null; }
        until_answered "no box for the screenshot" _boxed || finish ;;
    highscore) # Zirpolan: the "Highscore" button reads the score file
        main=$(xdotool search --onlyvisible --name '^Quarnibold$' | head -1)
        eval "$(client_geometry "$main")"
        # the 640 x 480 picture centred in the window
        xdotool mousemove $((X + (WIDTH - 640) / 2 + 183)) $((Y + (HEIGHT - 480) / 2 + 397)) click 1
        _table() { xdotool search --onlyvisible --name '^Highscore \(Quarnibold\) :$' >/dev/null; }
        until_answered "no high-score window" _table || finish
        settle || finish
        "$XVFB_PY" "$XWAIT" close "$(xdotool search --onlyvisible --name '^Highscore \(Quarnibold\) :$' | head -1)"
        _main_back() { ! _table && _main_up; }
        until_answered "no main window after the table" _main_back || finish ;;
esac
settle || finish
"$XVFB_PY" "$XWAIT" close "$main"
_ended() { ! kill -0 $pid 2>/dev/null; }
until_answered "no end after the close" _ended || finish
finish
INNER
chmod +x "$work/inner.sh"

# The rows run three at a time, each on an Xvfb of its own; judged in turn once all have ended.
n=0
for row in "${rows[@]}"; do
    IFS='|' read -r name program file step writes <<< "$row"
    n=$((n + 1))
    dir="$work/row$n"
    mkdir -p "$dir/config" "$dir/data" "$dir/home" "$(dirname "$dir/$file")"
    mkfifo "$dir/$file"
    args=()
    if [ "$file" = book/buch.zqv ]; then
        args=("$dir/$file")
    elif [ "$program" = "${bin[QMVRUN]}" ]; then
        args=("$book")
    fi
    while [ "$(jobs -rp | wc -l)" -ge 3 ]; do wait -n; done
    xvfb_exec 120 1024x768x24 "$work/inner.sh" "$dir" "$program" "$step" "${args[@]}" >"$dir/xlog" 2>&1 &
done
wait

n=0
for row in "${rows[@]}"; do
    IFS='|' read -r name program file step writes <<< "$row"
    n=$((n + 1))
    dir="$work/row$n"
    want=0
    [ "$file" != book/buch.zqv ] || want=2
    if [ -f "$dir/stuck" ]; then
        echo "FAIL $name: $(cat "$dir/stuck") within the deadline"; fail=1
        cat "$dir/log" "$dir/xlog" 2>/dev/null | tail -5
        continue
    fi
    expect_eq "$name: ends with" "$(cat "$dir/exit" 2>/dev/null)" $want
    expect_eq "$name: the FIFO stays" "$([ -p "$dir/$file" ] && echo fifo)" fifo
    boxes=$(grep -a '^[0-9]* box ' "$dir/trace" 2>/dev/null)
    expect_eq "$name: no box says \"Invalid argument\"" "$(grep -ac 'Invalid argument' <<< "$boxes")" 0
    if [ "$writes" = 1 ]; then
        expect_eq "$name: the failed write is told as a file that is no regular one" \
            "$(grep -aqF "$(basename "$file")" <<< "$boxes" && grep -aq 'not a regular file' <<< "$boxes" && echo told)" told
    fi
    if [ $want = 2 ]; then
        expect_eq "$name: one line naming it" \
            "$(grep -ac "^QMVRUN: $dir/$file: Die Datei ist keine gew.hnliche Datei\.$" "$dir/log")" 1
    fi
    [ $fail = 0 ] || { echo "$boxes"; tail -5 "$dir/log"; }
done

exit $fail
