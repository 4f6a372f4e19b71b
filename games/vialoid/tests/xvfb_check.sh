#!/bin/bash
# Runs the real Vialoidi under Xvfb: the title shows its logo and menu box,
# Enter through the menus starts level 1, the arrow keys move the piece,
# Escape pauses, and the pause menu's last row quits with exit code 0 after
# writing config.dat. Exit 77 (skipped) when Xvfb or the helpers are missing.
# A second argument names a folder that keeps the screenshots.
# With --missing-data first: a copy of the program without graphs.dat shows its
# load-error box and, after OK, ends with a non-zero exit code.
# With --unwritable first: the data folder ($XDG_DATA_HOME/qmv) is read-only;
# making config.dat at start-up, F11 and the quit from the main menu each show
# a box naming the file's native path and "Permission denied", the game goes
# on after each, no file is written and the program ends with exit code 0. As
# root (who passes every permission check) the program runs as "nobody".
# With --restore first: during play another window takes the focus and gives it
# back; the game comes back paused, its pause box over the rebuilt play screen
# (the panels beside the well lit), and the pause menu's last row quits.
# With --owner first: --unwritable under a window manager (openbox): the
# start-up box comes while the program has no window; each box of the game
# (F11, the quit) is transient for the game window, stays in front with the
# keys after a click on that window, and Enter answers it.
# With --held-key first: Down held on the main menu under the server's own key
# repeat moves the selection once, at the release (the program's trace).
# With --stars first: the star field on the title, the menus and the pause box
# of a one-player game: its settings (count, speed, direction, window) as the
# program traces them, stars of many colours that move from one screenshot to
# the next, and in the pause box only over the well (x 171..469, y 1..469)
# while the panels beside it stand still.
# With --fade-keys first: keys pressed while the screen fades are kept and come
# after the fade in their order: an Enter typed during the fade of a level's
# start reaches the level box and starts the play; an Enter typed in the
# black second before the title reaches the main menu once the title is up.
# With --replaced first: a copy of the program whose file is replaced by a new
# one while it runs (as a package update does) keeps its data folder: the quit
# from the main menu saves config.dat where the next run reads it.
# With --ctrl-repeat first: Ctrl, which the X server does not repeat, held
# during play turns the piece again and again at the server's repeat pace, as
# Space does (the program's trace of the key-downs it acted on).
set -u
MODE=play
if [ "${1:-}" = --missing-data ]; then MODE=missing-data; shift; fi
if [ "${1:-}" = --unwritable ]; then MODE=unwritable; shift; fi
if [ "${1:-}" = --owner ]; then MODE=owner; shift; fi
if [ "${1:-}" = --restore ]; then MODE=restore; shift; fi
if [ "${1:-}" = --held-key ]; then MODE=held-key; shift; fi
if [ "${1:-}" = --stars ]; then MODE=stars; shift; fi
if [ "${1:-}" = --fade-keys ]; then MODE=fade-keys; shift; fi
if [ "${1:-}" = --replaced ]; then MODE=replaced; shift; fi
if [ "${1:-}" = --ctrl-repeat ]; then MODE=ctrl-repeat; shift; fi
PROGRAM=${1:?usage: xvfb_check.sh [--missing-data|--unwritable|--owner|--restore|--held-key|--stars|--fade-keys|--replaced|--ctrl-repeat] PATH_TO_Vialoidi [SHOT_FOLDER]}
SHOTS=${2:-}

if [ "${VIALOID_XVFB_INNER:-}" != 1 ]; then
    source "$(dirname "$0")/../../../scripts/xvfb-common.sh"
    source "$(dirname "$0")/../../../scripts/xvfb-games.sh"
    game_need timeout
    [ "$MODE" = unwritable ] && game_need xclip
    [ "$MODE" = owner ] && game_need openbox wmctrl xprop xwininfo
    [ "$MODE" = restore ] && game_need xmessage
    xvfb_setup "$PROGRAM"
    if [ "$MODE" = unwritable ] || [ "$MODE" = owner ]; then
        mkdir -p "$XDG_DATA_HOME/qmv"
        game_as_nobody "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME"
        chmod 555 "$XDG_DATA_HOME/qmv"
    fi
    export VIALOID_XVFB_INNER=1 VIALOID_WORK="$work" VIALOID_MODE=$MODE
    xvfb_exec 150 800x600x24 bash "$0" "$PROGRAM" "$SHOTS"
    rc=$?
    [ $rc = 124 ] && echo "FAIL: timed out"
    if [ "$MODE" = owner ] && [ $rc = 0 ]; then
        expect_walked shot "the box about the screenshot" Enter
        expect_walked quit "the box about the settings at the quit" Enter
        rc=$fail
    fi
    exit $rc
fi
unset QT_QPA_PLATFORM
source "$XVFB_GAMES"

fail() { echo "FAIL: $*"; exit 1; }
# ends_with_0 MESSAGE: the program ends with exit code 0.
ends_with_0() {
    until_ok -- _ended $PID || fail "$1"
    wait $PID
    local rc=$?
    trap - EXIT
    [ $rc = 0 ] || fail "exit code $rc"
}
shot() {  # shot NAME: the whole screen to $VIALOID_WORK/NAME.png
    import -window root "$VIALOID_WORK/$1.png"
    [ -n "$SHOTS" ] && cp "$VIALOID_WORK/$1.png" "$SHOTS/"
}
# lit PNG W H X Y: pixels that are not black inside a rectangle
lit() {
    convert "$VIALOID_WORK/$1.png" -crop "$2x$3+$4+$5" +repage -fill white +opaque black -fill black -opaque black \
        -format "%[fx:int(mean*w*h+0.5)]" info:
}
# mean_x PNG W H X Y: mean x of the lit pixels inside a rectangle (-1 when none)
mean_x() {
    convert "$VIALOID_WORK/$1.png" -crop "$2x$3+$4+$5" +repage -depth 8 txt:- |
        awk -F'[,: ()]+' 'NR > 1 && ($3 + $4 + $5) > 60 { s += $1; n++ } END { print (n ? int(s / n) : -1) }'
}
key() { xdotool key --clearmodifiers "$@"; sleep 0.25; }
# until_moving NAME W H X Y: screenshots into NAME until the rectangle has
# changed twice in a row: the game's loop runs again (GAME_WAIT at most).
until_moving() {
    local before= now changes=0 end=$((SECONDS + GAME_WAIT))
    while [ $SECONDS -lt $end ]; do
        shot "$1"
        now=$(convert "$VIALOID_WORK/$1.png" -crop "$2x$3+$4+$5" +repage -depth 8 rgb:- | md5sum)
        if [ -n "$before" ] && [ "$now" != "$before" ]; then changes=$((changes + 1)); else changes=0; fi
        [ $changes -ge 2 ] && return 0
        before=$now
        sleep 0.2
    done
    return 1
}
# until_lit NAME W H X Y MIN: screenshots into NAME until more than MIN pixels of
# the rectangle are lit (GAME_WAIT at most); prints the last count.
until_lit() {
    local n=0 end=$((SECONDS + GAME_WAIT))
    while [ $SECONDS -lt $end ]; do
        shot "$1"
        n=$(lit "$1" "$2" "$3" "$4" "$5")
        [ "$n" -gt "$6" ] && break
        sleep 0.2
    done
    echo "$n"
}

# vbox TITLE FILE: waits for a box of that title, copies its text into FILE
# (a click into it, Ctrl+A, Ctrl+C) and answers it with Enter; fails when none
# comes or it stays.
vbox() {
    local box
    box=$(wait_window "^$1\$") || fail "no box \"$1\": $(cat "$VIALOID_WORK/log")"
    box_text "$box" "$2" click || fail "the box \"$1\" stays or gives no text"
}
# names_failure TEXTFILE NAME: the box says NAME was not saved, with its native path and the cause.
names_failure() {
    grep -qF "Cannot save file $2." "$1" || fail "the box does not name $2: $(cat "$1")"
    grep -qF "$XDG_DATA_HOME/qmv/Vialoidi/$2: Permission denied" "$1" ||
        fail "the box does not give the path and the cause for $2: $(cat "$1")"
}

if [ "$VIALOID_MODE" = unwritable ]; then
    game_start "$PROGRAM" "$VIALOID_WORK/log"
    PID=$pid
    trap 'kill $PID 2>/dev/null; wait $PID 2>/dev/null' EXIT
    vbox "Vialoid - File Error" "$VIALOID_WORK/start.txt"
    names_failure "$VIALOID_WORK/start.txt" config.dat
    WIN=$(wait_window '^Vialoid$') || fail "no game window after the start-up box: $(cat "$VIALOID_WORK/log")"
    xdotool windowfocus --sync "$WIN" 2>/dev/null
    OX=80 OY=60
    logo=$(until_lit title 440 100 $((OX + 60)) $((OY + 50)) 2000)
    [ "$logo" -gt 2000 ] || fail "no title after the start-up box ($logo lit pixels)"
    # keys count once the title runs
    until_moving menu 300 150 $((OX + 180)) $((OY + 262)) || fail "the title does not run after the start-up box"
    key F11
    vbox "Vialoid - File Error" "$VIALOID_WORK/shot.txt"
    names_failure "$VIALOID_WORK/shot.txt" 1.bmp
    xdotool windowfocus --sync "$WIN" 2>/dev/null
    logo=$(until_lit title 440 100 $((OX + 60)) $((OY + 50)) 2000)
    [ "$logo" -gt 2000 ] || fail "the title is not back after the box ($logo lit pixels)"
    until_moving menu 300 150 $((OX + 180)) $((OY + 262)) || fail "the title does not run after the box"
    key Down
    key Down
    key Down
    key Return
    vbox "Vialoid - File Error" "$VIALOID_WORK/quit.txt"
    names_failure "$VIALOID_WORK/quit.txt" config.dat
    ends_with_0 "the program did not end after the quit"
    [ -z "$(find "$XDG_DATA_HOME" -type f)" ] || fail "files were written: $(find "$XDG_DATA_HOME" -type f)"
    echo "PASS"
    exit 0
fi

if [ "$VIALOID_MODE" = owner ]; then
    wm_start || fail "no window manager"
    # the trace where the program may write when it runs as "nobody"
    QMV_TRACE="$HOME/trace" game_start "$PROGRAM" "$VIALOID_WORK/log"
    PID=$pid out=$VIALOID_WORK
    trap 'kill $PID 2>/dev/null; wait $PID 2>/dev/null' EXIT
    # before the game window: a box of its own
    box=$(client_of $PID '^Vialoid - File Error$') || fail "no start-up box: $(cat "$VIALOID_WORK/log")"
    found=
    ! _client_of $PID '^Vialoid$' || fail "the start-up box came after the game window"
    xdotool windowactivate --sync "$box" 2>/dev/null; key Return
    until_ok -- _gone "$box" || fail "the start-up box stays"
    WIN=$(client_of $PID '^Vialoid$') || fail "no game window after the start-up box"
    OX=80 OY=60
    xdotool windowactivate --sync "$WIN" 2>/dev/null
    xdotool windowfocus --sync "$WIN" 2>/dev/null
    until_moving menu 300 150 $((OX + 180)) $((OY + 262)) || fail "the title does not run after the start-up box"
    known=$(clients)
    key F11
    box=$(client_of $PID '^Vialoid - File Error$' "$known") || fail "no box about the screenshot: $(for w in $(clients); do window_title "$w"; done)"
    walk_owned shot "$box" "$WIN" Return
    xdotool windowactivate --sync "$WIN" 2>/dev/null
    until_moving menu 300 150 $((OX + 180)) $((OY + 262)) || fail "the title does not run after the box"
    # Down (its key-up moves the selection 40 pixels) until the trace shows the last row
    _last_row() { [ "$(grep ' keyup 40 ' "$HOME/trace" | tail -1 | sed 's/.* row=//')" = 120 ] || { key Down; false; }; }
    until_ok -- _last_row || fail "the selection never reached the main menu's last row"
    known=$(clients)
    key Return
    box=$(client_of $PID '^Vialoid - File Error$' "$known") || fail "no box about the settings at the quit"
    walk_owned quit "$box" "$WIN" Return
    until_ok -- _ended $PID || fail "the program did not end after the quit"
    trap - EXIT
    exit 0
fi

if [ "$VIALOID_MODE" = missing-data ]; then
    mkdir -p "$VIALOID_WORK/prog"
    cp "$PROGRAM" "$VIALOID_WORK/prog/"
    cp "$(dirname "$PROGRAM")/sounds.dat" "$VIALOID_WORK/prog/"
    "$VIALOID_WORK/prog/$(basename "$PROGRAM")" >"$VIALOID_WORK/log" 2>&1 &
    PID=$!
    BOX=$(wait_window '^Vialoid - Error Loading Graphics$') || { kill $PID; fail "no load-error box: $(cat "$VIALOID_WORK/log")"; }
    shot missing
    xdotool windowfocus --sync "$BOX" 2>/dev/null
    key Return
    until_ok -- _ended $PID || { kill $PID; fail "the program did not end after the box"; }
    wait $PID
    rc=$?
    [ $rc != 0 ] || fail "exit code 0 after a failed start-up"
    echo "PASS (exit code $rc)"
    exit 0
fi

TRACE="$VIALOID_WORK/trace"
if [ "$VIALOID_MODE" = replaced ]; then
    mkdir -p "$VIALOID_WORK/prog"
    cp "$PROGRAM" "$(dirname "$PROGRAM")"/*.dat "$VIALOID_WORK/prog/"
    PROGRAM="$VIALOID_WORK/prog/$(basename "$PROGRAM")"
fi
QMV_TRACE="$TRACE" "$PROGRAM" >"$VIALOID_WORK/log" 2>&1 &
PID=$!
trap 'kill $PID 2>/dev/null; wait $PID 2>/dev/null' EXIT

WIN=$(wait_window '^Vialoid$') || fail "no window: $(cat "$VIALOID_WORK/log")"
if [ "$VIALOID_MODE" = fade-keys ]; then
    xdotool windowfocus --sync "$WIN" 2>/dev/null
    xdotool key --clearmodifiers Return
    until_ok -- eval 'grep -qs " keyup 13 state=0 screen=1 " "$TRACE"' ||
        fail "the Enter typed before the title was lost: $(head -3 "$TRACE" | tr '\n' '|')"
    key Escape          # back to the main menu
fi
eval "$(xdotool getwindowgeometry --shell "$WIN")"
[ "$WIDTH" = 800 ] && [ "$HEIGHT" = 600 ] || fail "the window is ${WIDTH}x$HEIGHT, not the whole screen"
xdotool windowfocus --sync "$WIN" 2>/dev/null
# the 640 x 480 screen lies centred at (80, 60)
OX=80 OY=60
logo=$(until_lit title 440 100 $((OX + 60)) $((OY + 50)) 2000)
[ "$logo" -gt 2000 ] || fail "no logo on the title ($logo lit pixels)"
[ "$(lit title 80 60 0 0)" = 0 ] || fail "the border round the screen is not black"
# the menu box's frame: its top edge and its left edge
[ "$(lit title 300 4 $((OX + 180)) $((OY + 262)))" -gt 1000 ] || fail "no menu box frame"
[ "$(lit title 4 150 $((OX + 147)) $((OY + 280)))" -gt 500 ] || fail "no menu box frame on the left"
# keys count once the title runs
until_moving menu 300 150 $((OX + 180)) $((OY + 262)) || fail "the title does not run"

if [ "$VIALOID_MODE" = held-key ]; then
    # traced "keydown|keyup VK state=G screen=S row=R": the keys the game acted on
    acted() { grep -c " $1 40 " "$TRACE" 2>/dev/null; }
    repeated() { [ "$(acted keydown)" -ge 3 ]; }
    xdotool keydown Down
    # held until the server has repeated the key twice
    until_ok -- repeated || { xdotool keyup Down; fail "no key repeat from the server: $(acted keydown) key downs"; }
    ups_held=$(acted keyup)
    xdotool keyup Down
    one_up() { [ "$(acted keyup)" -ge 1 ]; }
    until_ok -- one_up || fail "no key-up after the release"
    # a later key the game acts on: every key-up of Down has come by then
    key F12
    until_ok -- eval '[ "$(grep -c " keydown 123 " "$TRACE")" -ge 1 ]' || fail "F12 did not come"
    [ "$ups_held" = 0 ] || fail "$ups_held key-ups while Down was held"
    [ "$(acted keyup)" = 1 ] || fail "$(acted keyup) key-ups of one hold: $(grep ' keyup 40 ' "$TRACE" | tr '\n' '|')"
    # the main menu's rows lie 40 pixels apart
    grep " keyup 40 " "$TRACE" | grep -q " state=0 screen=0 row=40$" ||
        fail "the selection is not on the second row: $(grep ' keyup 40 ' "$TRACE")"
    echo "PASS ($(acted keydown) key downs, one key-up)"
    exit 0
fi

if [ "$VIALOID_MODE" = replaced ]; then
    # a new file under the program's name, the running one's now deleted
    cp "$PROGRAM" "$PROGRAM.new" && mv "$PROGRAM.new" "$PROGRAM"
    key F12             # frame-rate display on: a setting the quit saves
    _last_row() { [ "$(grep ' keyup 40 ' "$TRACE" | tail -1 | sed 's/.* row=//')" = 120 ] || { key Down; false; }; }
    until_ok -- _last_row || fail "the selection never reached the main menu's last row"
    key Return
    ends_with_0 "the program did not end after the quit"
    folders=$(ls "$XDG_DATA_HOME/qmv" | tr '\n' '|')
    [ "$folders" = "$(basename "$PROGRAM")|" ] || fail "data folders after the quit: $folders"
    CONFIG="$XDG_DATA_HOME/qmv/$(basename "$PROGRAM")/config.dat"
    [ "$(od -An -tu1 -j177 -N1 "$CONFIG" | tr -d ' ')" = 1 ] || fail "the frame-rate setting was not saved where the program reads it"
    echo "PASS"
    exit 0
fi

if [ "$VIALOID_MODE" = fade-keys ]; then
    key Return          # start game -> number of players
    key Return          # one player -> start level
    # level 1, and at once the level box's Enter, while the play screen fades in
    xdotool key --clearmodifiers Return Return
    until_ok -- eval 'grep -q " keyup 13 state=1 " "$TRACE"' ||
        fail "the Enter typed during the fade did not start the play: $(grep ' 13 ' "$TRACE" | tr '\n' '|')"
    echo "PASS"
    exit 0
fi

# the play screen: no logo (the title's floating pills pass through every corner),
# the next-piece panel and the level box in the well, which waits for Enter
play_screen() {
    shot levelbox
    [ "$(lit levelbox 440 100 $((OX + 60)) $((OY + 50)))" -lt 10000 ] &&
        [ "$(lit levelbox 60 40 $((OX + 535)) $((OY + 25)))" -gt 900 ] &&
        [ "$(lit levelbox 290 90 $((OX + 172)) $((OY + 180)))" -gt 8000 ]
}
# stars_traced STATE SCREEN SETTINGS: the program traced the star field of that
# screen with those settings ("count=N speed=S direction=D window=L,T,R,B")
stars_traced() { grep -q " stars state=$1 screen=$2 $3\$" "$TRACE"; }
# differs NAME1 NAME2 W H X Y: the rectangle differs between two screenshots
differs() { [ "$(signature "$VIALOID_WORK/$1.png" $3 $4 $5 $6)" != "$(signature "$VIALOID_WORK/$2.png" $3 $4 $5 $6)" ]; }
signature() { convert "$1" -crop "$2x$3+$4+$5" +repage -format "%#" info:; }
# colours_in NAME W H X Y: how many colours a rectangle holds
colours_in() { convert "$VIALOID_WORK/$1.png" -crop "$2x$3+$4+$5" +repage -unique-colors -format "%w" info:; }
if [ "$VIALOID_MODE" = stars ]; then
    # the title: the whole screen, 2500 stars receding at 5 a frame; below the
    # menu box (y 440..479 of the screen) only stars and the floating pills
    until_ok -- stars_traced 0 0 "count=2500 speed=5 direction=0 window=0,0,640,480" ||
        fail "title: $(grep ' stars ' "$TRACE" | tail -1)"
    shot stars_title1
    shot stars_title2
    strip="640 38 $OX $((OY + 441))"
    [ "$(lit stars_title1 $strip)" -gt 40 ] || fail "title: $(lit stars_title1 $strip) star pixels below the menu"
    [ "$(colours_in stars_title1 $strip)" -gt 12 ] || fail "title: stars of $(colours_in stars_title1 $strip) colours"
    differs stars_title1 stars_title2 $strip || fail "title: the stars stand still"
    key Return          # start game -> number of players
    until_ok -- stars_traced 0 1 "count=2500 speed=5 direction=0 window=0,0,640,480" ||
        fail "players menu: $(grep ' stars ' "$TRACE" | tail -1)"
    shot stars_menu1
    shot stars_menu2
    differs stars_menu1 stars_menu2 $strip || fail "players menu: the stars stand still"
    key Return          # one player -> start level
    key Return          # level 1
    until_ok -- play_screen || fail "no play screen"
    key Return          # the level box goes
    key Escape
    until_ok -- stars_traced 3 2 "count=2500 speed=4 direction=0 window=170,0,470,470" ||
        fail "pause: $(grep ' stars ' "$TRACE" | tail -1)"
    [ "$(until_lit paused 200 4 $((OX + 220)) $((OY + 182)) 500)" -gt 500 ] || fail "no pause box"
    shot stars_pause1
    shot stars_pause2
    # over the well, below the pause box: stars that move
    well="298 150 $((OX + 171)) $((OY + 310))"
    [ "$(lit stars_pause1 $well)" -gt 20 ] || fail "pause: $(lit stars_pause1 $well) star pixels over the well"
    differs stars_pause1 stars_pause2 $well || fail "pause: the stars stand still"
    # beside the well and below the window: nothing moves, the panels stay lit
    differs stars_pause1 stars_pause2 170 480 $OX $OY && fail "pause: the left of the screen changes"
    differs stars_pause1 stars_pause2 170 480 $((OX + 470)) $OY && fail "pause: the right of the screen changes"
    differs stars_pause1 stars_pause2 300 10 $((OX + 170)) $((OY + 470)) && fail "pause: below the window changes"
    [ "$(lit stars_pause1 140 139 $((OX + 8)) $((OY + 9)))" -gt 1000 ] || fail "pause: the score panel is gone"
    echo "PASS"
    exit 0
fi

key Return          # start game -> number of players
key Return          # one player -> start level
key Return          # level 1
until_ok -- play_screen || fail "no play screen with its next-piece preview and level box"
key Return          # the level box goes
if [ "$VIALOID_MODE" = ctrl-repeat ]; then
    until_ok -- eval 'grep -q " keyup 13 state=1 " "$TRACE"' || fail "the play did not start"
    # key-downs of KEY the game acted on in play
    turns() { grep -c " keydown $1 state=1 " "$TRACE"; }
    for k in space:32 ctrl:17; do
        xdotool keydown "${k%:*}"
        until_ok -- eval '[ "$(turns '"${k#*:}"')" -ge 3 ]'
        n=$(turns "${k#*:}")
        xdotool keyup "${k%:*}"
        [ "$n" -ge 3 ] || fail "${k%:*} held turned the piece $n times"
    done
    echo "PASS"
    exit 0
fi
if [ "$VIALOID_MODE" = restore ]; then
    # lit pixels of the score panel and the next-piece panel, beside the well
    panels() { echo $(($(lit "$1" 140 139 $((OX + 8)) $((OY + 9))) + $(lit "$1" 135 91 $((OX + 490)) $((OY + 9))))); }
    shot playing
    [ "$(panels playing)" -gt 2000 ] || fail "no panels beside the well in play"
    xmessage -geometry 200x60+0+0 elsewhere >/dev/null 2>&1 &
    XM=$!
    trap 'kill $PID $XM 2>/dev/null; wait $PID 2>/dev/null' EXIT
    OTHER=$(wait_window '^xmessage$') || fail "no other window"
    xdotool windowfocus --sync "$OTHER" 2>/dev/null
    sleep 1
    xdotool windowfocus --sync "$WIN" 2>/dev/null
    [ "$(until_lit back 200 4 $((OX + 220)) $((OY + 182)) 500)" -gt 500 ] || fail "no pause box after the switch back"
    lit_panels=$(panels back)
    [ "$lit_panels" -gt 2000 ] || fail "the pause box stands on a black screen: $lit_panels lit pixels beside the well"
    kill $XM
    key Down
    key Down
    key Return
    ends_with_0 "the program did not end from the pause menu"
    echo "PASS"
    exit 0
fi
box_gone() { shot falling; box=$(lit falling 290 90 $((OX + 172)) $((OY + 180))); [ "$box" -lt 2000 ]; }
box=
until_ok -- box_gone || fail "the level box stays after Enter ($box lit pixels)"
# wait until the piece has come down into view
in_view() { shot falling; before=$(mean_x falling 290 200 $((OX + 172)) $((OY + 10))); [ "$before" -ge 0 ]; }
before=-1
until_ok -- in_view || fail "no falling piece in the well"
xdotool keydown Left
moved() { shot moved; after=$(mean_x moved 290 260 $((OX + 172)) $((OY + 10))); [ "$after" -ge 0 ] && [ $((before - after)) -ge 25 ]; }
after=
moved=0
until_ok -- moved && moved=1
xdotool keyup Left
[ $moved = 1 ] || fail "Left did not move the piece (mean x $before -> ${after:-none})"

key F12             # frame-rate display on: a setting that only the quit saves
key Escape
[ "$(until_lit paused 200 4 $((OX + 220)) $((OY + 182)) 500)" -gt 500 ] || fail "no pause box"
key Down
key Down
key Return
ends_with_0 "the program did not end"
CONFIG=$(find "$XDG_DATA_HOME" -name config.dat | head -1)
[ -n "$CONFIG" ] || fail "no config.dat"
[ "$(stat -c %s "$CONFIG")" = 184 ] || fail "config.dat is not 184 bytes"
[ "$(od -An -tu1 -j177 -N1 "$CONFIG" | tr -d ' ')" = 1 ] || fail "the frame-rate setting was not saved"
echo "PASS"
exit 0
