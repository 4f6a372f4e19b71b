# Sourced by the inner scripts of the player's X checks, which run inside Xvfb
# on a 1024 x 768 screen: the demo's 640 x 480 page lies at (192, 144).
# `source "$QMVRUN_INNER" "$@"` takes the inner script's arguments: the
# program, the book and the folder for its findings.
set -u
program="${1:-}"; book="${2:-}"; out="${3:-}"
unset QT_QPA_PLATFORM
# Deadlines scale with the build (`scaled`, from scripts/xvfb-common.sh).
declare -F scaled >/dev/null || scaled() { echo "$1"; }

# probe X Y: "#RRGGBB" of one screen pixel.
probe() { import -window root -crop 1x1+$1+$2 -depth 8 txt:- 2>/dev/null | tail -1 | grep -o '#[0-9A-F]\{6\}'; }

# until_is X Y COLOUR: until the pixel at (X, Y) shows COLOUR ("#RRGGBB"), 6 s at
# most (scaled); until_not X Y COLOUR: until it shows anything else.
until_is() { for i in $(seq 1 $(scaled 60)); do [ "$(probe $1 $2)" = "$3" ] && return 0; sleep 0.1; done; return 1; }
until_not() { for i in $(seq 1 $(scaled 60)); do [ "$(probe $1 $2)" != "$3" ] && return 0; sleep 0.1; done; return 1; }

# qmvrun_wait_title: until the demo book's frame shows (5 s at most, scaled).
qmvrun_wait_title() {
    for i in $(seq 1 $(scaled 50)); do xdotool search --name '^QMV Demo$' >/dev/null 2>&1 && return; sleep 0.1; done
}

# qmvrun_key_from KEY X Y FROM TO: presses KEY until the pixel at (X, Y)
# shows TO ("#RRGGBB"); presses again (five times at most, 2 s apart) only
# while it still shows FROM, so a page that has changed never gets the key twice.
qmvrun_key_from() {
    for try in 1 2 3 4 5; do
        xdotool key "$1"
        local c=""
        for i in $(seq 1 $(scaled 20)); do
            c=$(probe "$2" "$3")
            [ "$c" = "$5" ] && return 0
            sleep 0.1
        done
        [ "$c" = "$4" ] || return 1
    done
    return 1
}

# qmvrun_feature KEY COLOUR: from page 1 through "Objekte" (#F0F0F0) and
# "Inhalt" (#D8E8F0) to the feature page with hot key Alt+KEY, whose
# background at (700, 600) is COLOUR.
qmvrun_feature() {
    qmvrun_wait_title
    sleep 0.5
    xdotool key alt+w
    for i in $(seq 1 $(scaled 30)); do [ "$(probe 700 600)" = "#F0F0F0" ] && break; sleep 0.1; done
    qmvrun_key_from alt+i 700 600 "#F0F0F0" "#D8E8F0"
    qmvrun_key_from "alt+$1" 700 600 "#D8E8F0" "$2"
}

# qmvrun_quit PID [FILE]: Esc, then waits for the player (5 s at most, scaled) and
# writes its exit code to FILE when given.
qmvrun_quit() {
    xdotool key Escape
    ( sleep "$(scaled 5)"; kill "$1" 2>/dev/null ) & local guard=$!
    wait "$1"; local code=$?
    [ -n "${2:-}" ] && echo "$code" > "$2"
    kill $guard 2>/dev/null
}

# qmvrun_reference BOOK COLOUR PNG: QMVRUN on a book of expected texts whose
# first page shows COLOUR ("#RRGGBB") at screen (200, 500); PNG is the screen then.
qmvrun_reference() {
    "$program" "$1" & local pid=$!
    qmvrun_wait_title
    for i in $(seq 1 $(scaled 50)); do [ "$(probe 200 500)" = "$2" ] && break; sleep 0.1; done
    sleep 0.5
    import -window root "$3"
    qmvrun_quit $pid
}
