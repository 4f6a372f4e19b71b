# Sourced by the games' X checks after xvfb-common.sh (outer scripts) and by
# their inner scripts, which find it through $XVFB_GAMES. Every wait ends at the
# event it waits for, or at a deadline that a loaded machine still keeps
# (GAME_WAIT seconds, default 30, scaled like every wait: `scaled`).
# The polls' short sleeps as a builtin (bash-builtins): a fork and exec for
# each would cost more than the poll itself on a busy machine.
enable -f sleep sleep 2>/dev/null || true
export XVFB_GAMES="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/xvfb-games.sh"
GAME_WAIT="${GAME_WAIT:-30}"

# ---- outer scripts ----

# game_need TOOL...: exits 77 (skipped) when one of the tools is missing.
game_need() {
    for tool in "$@"; do
        command -v "$tool" >/dev/null 2>&1 || { echo "skip: $tool missing"; exit 77; }
    done
}

# game_as_nobody FOLDER...: as root (who passes every permission check) the
# program runs as "nobody" (see game_start), which gets the folders; exits 77
# when setpriv is missing.
game_as_nobody() {
    [ "$(id -u)" = 0 ] || return 0
    game_need setpriv
    chmod 755 "$work"
    chown -R 65534:65534 "$@"
}

# ---- inner scripts ----

# until_ok [SECONDS] -- COMMAND...: runs COMMAND until it succeeds (every 0.1 s)
# for at most SECONDS (GAME_WAIT), scaled; fails at the deadline, telling it on stderr.
until_ok() {
    local seconds=$GAME_WAIT
    [ "$1" = -- ] || { seconds=$1; shift; }
    shift
    ! declare -F scaled >/dev/null || seconds=$(scaled "$seconds")
    local end=$((SECONDS + seconds))
    while :; do
        "$@" && return 0
        [ $SECONDS -lt $end ] || { echo "no event in ${seconds} s: $*" >&2; return 1; }
        sleep 0.1
    done
}

# game_start PROGRAM LOG: starts PROGRAM (as "nobody" when root) with its
# output appended to LOG; sets $pid.
game_start() {
    if [ "$(id -u)" = 0 ]; then
        # the display takes local clients without a key
        setpriv --reuid=65534 --regid=65534 --clear-groups "$1" >>"$2" 2>&1 &
    else
        "$1" >>"$2" 2>&1 &
    fi
    pid=$!
}

# windows NAME [EXCEPT]: the visible windows whose name matches NAME (a
# regular expression), without the window EXCEPT.
windows() { xdotool search --onlyvisible --name "$1" 2>/dev/null | grep -vx "${2:-none}"; }
_first_window() { found=$(windows "$@" | head -1); [ -n "$found" ]; }
_no_window() { [ -z "$(windows "$@")" ]; }
# wait_window NAME [EXCEPT]: prints the first visible window of that name once
# one shows; fails at the deadline.
wait_window() {
    # one process (scripts/xwait.py, from xvfb-common.sh) watches for the whole wait
    "$XVFB_PY" "$XWAIT" window "$(_game_wait)" "$1" "${2:-}" ||
        { echo "no event in $(_game_wait) s: a window named $1" >&2; return 1; }
}
# wait_no_window NAME [EXCEPT]: until no visible window has that name.
wait_no_window() {
    if [ $# = 1 ]; then
        "$XVFB_PY" "$XWAIT" gone "$(_game_wait)" "$1" ||
            { echo "no event in $(_game_wait) s: no window named $1" >&2; return 1; }
    else
        until_ok -- _no_window "$@"
    fi
}
_game_wait() { if declare -F scaled >/dev/null; then scaled "$GAME_WAIT"; else echo "$GAME_WAIT"; fi; }

# popups KNOWN: the program's ($pid) visible windows not in the list KNOWN, as
# "id x y w h": its menus and dialogs.
popups() {
    local w X Y WIDTH HEIGHT SCREEN
    for w in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
        case " $1 " in *" $w "*) continue ;; esac
        eval "$(xdotool getwindowgeometry --shell "$w")"
        echo "$w $X $Y $WIDTH $HEIGHT"
    done
}

# is_menu WINDOW: a menu (a window the window manager never sees; Qt names
# menus like the application's windows).
is_menu() { xwininfo -id "$1" 2>/dev/null | grep -q 'Override Redirect State: yes'; }
# dialogs NAME [EXCEPT]: the visible windows of that name that are no menus.
dialogs() {
    local w
    for w in $(windows "$@"); do is_menu "$w" || echo "$w"; done
}
_a_menu() {
    local w rest
    while read -r w rest; do
        [ -n "$w" ] && is_menu "$w" && { found=$w; return 0; }
    done <<< "$(popups "$1")"
    return 1
}
# wait_menu KNOWN [SECONDS]: prints the id of a menu of the program ($pid) not
# in the list KNOWN once one opens.
wait_menu() {
    local found=
    until_ok "${2:-$GAME_WAIT}" -- _a_menu "$1" || return 1
    echo "$found"
}

# ---- a window manager (outer scripts call game_need openbox wmctrl first) ----

# frame_hints NAME WINDOW: into $out/NAME what WINDOW's hints ask for and what
# the window manager offers, as "min M max M close C offers ACTIONS hints MWM".
frame_hints() {
    local mwm f fn dc min=yes max=yes close=yes actions
    mwm=$(xprop -id "$2" _MOTIF_WM_HINTS 2>/dev/null | grep -o '= .*' | tr -d '=,')
    read -r f fn dc _ <<< "${mwm:-0 0 0}"
    # without a functions hint the window manager's own choice holds; a
    # decorations hint may add a button on its own
    if (( (f & 1) && !(fn & 1) )); then
        (( fn & 0x08 )) || min=no
        (( fn & 0x10 )) || max=no
        (( fn & 0x20 )) || close=no
    fi
    if (( (f & 2) && ((dc & 1) || (dc & 0x20)) )); then min=yes; fi
    if (( (f & 2) && ((dc & 1) || (dc & 0x40)) )); then max=yes; fi
    actions=$(xprop -id "$2" _NET_WM_ALLOWED_ACTIONS 2>/dev/null | grep -o '_NET_WM_ACTION_[A-Z_]*' |
        sed 's/_NET_WM_ACTION_//' | paste -sd ,)
    echo "min $min max $max close $close offers $actions hints ${mwm:-none}" > "$out/$1"
}

# wm_start: openbox manages the display from here on (frames, stacking, focus
# and raise on a click); fails when it does not come up.
wm_start() {
    openbox --sm-disable >/dev/null 2>&1 &
    until_ok -- _wm_up
}
_wm_up() { wmctrl -m >/dev/null 2>&1; }
# outer_geometry WINDOW: "X,Y WxH" of the window with the frame the window
# manager gave it (_NET_FRAME_EXTENTS).
outer_geometry() {
    local X Y WIDTH HEIGHT ext l r t b
    eval "$(client_geometry "$1")"
    ext=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | grep -o '[0-9, ]*$' | tr -d ' ')
    IFS=, read -r l r t b <<< "${ext:-0,0,0,0}"
    echo "$((X - l)),$((Y - t)) $((WIDTH + l + r))x$((HEIGHT + t + b))"
}
# top_window: the window the window manager stacks highest (decimal id).
top_window() { printf '%d\n' "$(xprop -root _NET_CLIENT_LIST_STACKING | grep -o '0x[0-9a-f]*' | tail -1)"; }
# owner_click X Y: a click at (X, Y) on the window a dialog belongs to, then a
# settling wait (scaled) for the window manager and the program to act on it:
# what is checked after it is that nothing changed.
owner_click() {
    xdotool mousemove "$1" "$2" click 1
    sleep "$(scaled 1)"
}
# keeps_front DIALOG: the dialog is stacked highest and holds the focus.
keeps_front() {
    [ "$(top_window)" = "$1" ] && [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]
}

# ---- owned dialogs (under the window manager) ----

# clients: the windows the window manager manages (decimal ids).
clients() { xprop -root _NET_CLIENT_LIST 2>/dev/null | grep -o '0x[0-9a-f]*' | while read -r w; do printf '%d\n' "$w"; done; }
# transient_for WINDOW: the window WINDOW is transient for (its owner, decimal), or "" for none.
transient_for() {
    local v
    v=$(xprop -id "$1" WM_TRANSIENT_FOR 2>/dev/null | grep -o '0x[0-9a-f]*$')
    [ -z "$v" ] || printf '%d\n' "$v"
}
# window_pid WINDOW: the process that made it (_NET_WM_PID), or "".
window_pid() { xprop -id "$1" _NET_WM_PID 2>/dev/null | grep -o '[0-9]*$'; }
# window_title WINDOW: its name.
window_title() { xdotool getwindowname "$1" 2>/dev/null; }
_client_of() {
    local w
    for w in $(clients); do
        [ "$(window_pid "$w")" = "$1" ] || continue
        grep -qxF "$w" <<< "${3:-none}" && continue
        window_title "$w" | grep -qE -- "$2" || continue
        xwininfo -id "$w" 2>/dev/null | grep -q 'Map State: IsViewable' || continue
        found=$w; return 0
    done
    return 1
}
# client_of PID TITLE [KNOWN]: prints the shown window the window manager
# manages that the process PID made, named TITLE (a regular expression), not
# in the list KNOWN (one id a line), once one shows; fails at the deadline.
# A dialog is found by what it is, whatever the stacking or the order it came in.
client_of() {
    local found=
    until_ok -- _client_of "$@" || return 1
    echo "$found"
}
# owner_point OWNER DIALOG: "X Y" of a point of OWNER's client area that the
# dialog with its frame leaves free (a corner, 6 pixels in), or "" when it covers all four.
owner_point() {
    local X Y WIDTH HEIGHT d x y dx dy dw dh
    d=$(outer_geometry "$2")
    IFS=', x' read -r dx dy dw dh <<< "$d"
    eval "$(client_geometry "$1")"
    for x in $((X + 6)) $((X + WIDTH - 7)); do
        for y in $((Y + 6)) $((Y + HEIGHT - 7)); do
            if [ "$x" -lt "$dx" ] || [ "$x" -ge $((dx + dw)) ] || [ "$y" -lt "$dy" ] || [ "$y" -ge $((dy + dh)) ]; then
                echo "$x $y"; return 0
            fi
        done
    done
}
# walk_owned [--modeless] [--click WINDOW] NAME DIALOG OWNER KEYS...: the
# dialog shown over OWNER, the window it belongs to: into $out/NAME_owner
# "owned" when it is transient for OWNER; once it is in front, a click on
# OWNER (on WINDOW, a window behind both, where the dialog covers OWNER) where
# the dialog leaves it free, and into $out/NAME "front" when the dialog kept
# the front and the focus (a modeless one the front alone; one that covers
# OWNER is moved aside first); then the keys are typed
# (xdotool key each; "type:TEXT" types TEXT; "click:X,Y" clicks the dialog's
# client at X, Y) and "closed" goes into
# $out/NAME_keys when they closed the dialog. A dialog they left open is
# closed from outside.
walk_owned() {
    local modeless=0 click= at k
    [ "$1" != --modeless ] || { modeless=1; shift; }
    [ "$1" != --click ] || { click=$2; shift 2; }
    local name=$1 dialog=$2 owner=$3
    shift 3
    if [ "$(transient_for "$dialog")" = "$owner" ]; then echo owned > "$out/${name}_owner"
    else echo "transient for '$(transient_for "$dialog")', not $owner" > "$out/${name}_owner"; fi
    if [ $modeless = 1 ]; then until_ok -- _top_is "$dialog"; else until_ok -- keeps_front "$dialog"; fi
    at=$(owner_point "${click:-$owner}" "$dialog")
    if [ -z "$at" ]; then
        # a dialog as large as its owner: moved aside as a user would
        local X Y WIDTH HEIGHT
        eval "$(client_geometry "${click:-$owner}")"
        wmctrl -i -r "$dialog" -e "0,$((X + 60)),$((Y + 60)),-1,-1"
        until_ok 10 -- _free_point "${click:-$owner}" "$dialog"
        at=$(owner_point "${click:-$owner}" "$dialog")
        until_ok -- keeps_front "$dialog"
    fi
    if [ -z "$at" ]; then
        echo "covers its owner" > "$out/$name"
    else
        # shellcheck disable=SC2086
        owner_click $at
        # the window manager may give the owner the focus for a moment before
        # the program passes it on to the dialog: the state it settles in counts
        if [ $modeless = 1 ]; then
            until_ok 10 -- _top_is "$dialog" && echo front > "$out/$name" || echo "behind: top $(top_window)" > "$out/$name"
            xdotool windowactivate --sync "$dialog" 2>/dev/null
        elif until_ok 10 -- keeps_front "$dialog"; then echo front > "$out/$name"
        else echo "behind: top $(top_window), focus $(xdotool getactivewindow 2>/dev/null)" > "$out/$name"; fi
    fi
    # the screen as the verdict found it: for a walk that failed, or where the screenshots are kept
    [ "$(cat "$out/$name")" = front ] && [ -z "${QMVRUN_SHOTS:-}${QWERFO_SHOTS:-}${ZIRP_SHOTS:-}" ] ||
        import -window root "$out/$name.png"
    for k in "$@"; do
        case "$k" in
        type:*) xdotool type --delay 30 "${k#type:}" ;;
        click:*) _click_in "$dialog" "${k#click:}" ;;
        *) xdotool key "$k" ;;
        esac
    done
    until_ok 10 -- _gone "$dialog" && echo closed > "$out/${name}_keys"
    _gone "$dialog" || { xdotool windowclose "$dialog" 2>/dev/null; until_ok -- _gone "$dialog"; }
}
_top_is() { [ "$(top_window)" = "$1" ]; }
# _click_in WINDOW X,Y: a left click at X, Y of WINDOW's client.
_click_in() {
    local X Y WIDTH HEIGHT
    eval "$(client_geometry "$1")"
    xdotool mousemove $((X + ${2%,*})) $((Y + ${2#*,})) click 1
}
_free_point() { [ -n "$(owner_point "$@")" ]; }
# expect_walked NAME WHAT CLOSE: the outer script's verdict on a walk_owned
# NAME: the dialog WHAT was owned, kept the front and CLOSE (the keys) reached it.
expect_walked() {
    expect_eq "$2: owned by its window" "$(cat "$work/${1}_owner" 2>/dev/null)" owned
    expect_eq "$2: in front after a click on its owner" "$(cat "$work/$1" 2>/dev/null)" front
    expect_eq "$2: $3 reaches it" "$(cat "$work/${1}_keys" 2>/dev/null)" closed
}
# expect_fixed_frame NAME LABEL: the window recorded by frame_hints as NAME
# asks for no minimise and no maximise, and the window manager offers it
# neither maximising nor resizing (a fixed border).
expect_fixed_frame() {
    local got
    got=$(cat "$work/$1" 2>/dev/null)
    expect_eq "$2: asks for no minimise, no maximise" "$(cut -d' ' -f1-4 <<< "$got")" "min no max no"
    expect_eq "$2: offered neither maximise nor resize" "$(grep -oE 'MAXIMIZE|RESIZE' <<< "$got" | paste -sd ,)" ""
}
# end_program PID: asks the program to end (SIGTERM), kills it when it has not
# ended at the deadline; never waits on it beyond that.
end_program() {
    kill "$1" 2>/dev/null
    until_ok 10 -- _ended "$1" || kill -KILL "$1" 2>/dev/null
    until_ok 10 -- _ended "$1"
}

# ---- a key held under the server's own key repeat ----

# traced TRACE WHAT VK: how many lines "MS WHAT VK ..." the program's trace
# (QMV_TRACE) holds: the keys it acted on.
traced() { local n; n=$(grep -c "^[0-9]* $2 $3\b" "$1" 2>/dev/null); echo "${n:-0}"; }
_traced_at_least() { [ "$(traced "$1" "$2" "$3")" -ge "$4" ]; }
# hold_key TRACE KEY VK OUT: KEY (xdotool's name, VK its code) held until the
# program acted on the server's repeat of it three times, then released; into
# OUT the key-ups it acted on while the key was down and in all (a release
# the program holds back a moment comes within a short wait).
hold_key() {
    local held
    xdotool keydown "$2"
    until_ok -- _traced_at_least "$1" keydown "$3" 4 || echo "no key repeat from the server: $(traced "$1" keydown "$3") key downs" >&2
    held=$(traced "$1" keyup "$3")
    xdotool keyup "$2"
    until_ok -- _traced_at_least "$1" keyup "$3" 1
    until_ok 5 -- _traced_at_least "$1" keyup "$3" 2
    echo "$held $(traced "$1" keyup "$3")" > "$4"
}
# expect_held_once OUT: the verdict on a hold_key: no key-up while held, one in all.
expect_held_once() {
    local held all
    read -r held all < "$1" 2>/dev/null
    expect_eq "no key-up while the key is held" "${held:-}" 0
    expect_eq "one key-up, at the release" "${all:-}" 1
}

# probe X Y: "#RRGGBB" of one screen pixel.
probe() { "$XVFB_PY" "$XWAIT" probe "$1" "$2"; }
_probe_is() { [ "$(probe "$1" "$2")" = "$3" ]; }
_probe_not() { [ "$(probe "$1" "$2")" != "$3" ]; }
# until_probe X Y COLOUR / until_probe_not X Y COLOUR: until the pixel shows
# COLOUR ("#RRGGBB") / anything else (one process reads the screen for the
# whole wait).
_until_pixel() {
    local how=$1
    shift
    "$XVFB_PY" "$XWAIT" "$how" "$(_game_wait)" "$1" "$2" "$3" >/dev/null ||
        { echo "no event in $(_game_wait) s: ($1, $2) $how $3" >&2; return 1; }
}
until_probe() { _until_pixel is "$@"; }
until_probe_not() { _until_pixel not "$@"; }

_clipboard_into() { xclip -selection clipboard -o 2>/dev/null | tr -d '\r' > "$1" && [ -s "$1" ]; }
# box_text BOX FILE [CLICK]: the text of the message box BOX into FILE (Ctrl+C
# copies a message box's text; with CLICK a click into it and Ctrl+A come
# first), then Enter answers it and the box goes; fails when no text comes or
# the box stays.
box_text() {
    local X Y WIDTH HEIGHT SCREEN
    printf '' | xclip -selection clipboard
    xdotool windowfocus --sync "$1" 2>/dev/null
    if [ -n "${3:-}" ]; then
        eval "$(xdotool getwindowgeometry --shell "$1")"
        xdotool mousemove $((X + WIDTH / 2)) $((Y + 20)) click 1
        xdotool key ctrl+a
    fi
    local copied=1
    until_ok 10 -- _copy_into "$2" || copied=0
    xdotool windowfocus --sync "$1" 2>/dev/null
    xdotool key Return
    until_ok -- _gone "$1" || return 1
    [ $copied = 1 ]
}
_copy_into() { xdotool key ctrl+c; sleep 0.2; _clipboard_into "$1"; }
_gone() { ! xdotool search --onlyvisible --name . 2>/dev/null | grep -qx "$1"; }

# wait_exit PID FILE [SECONDS]: waits for the program to end (GAME_WAIT), kills
# it when it does not, and writes its exit code (143 when killed) to FILE.
wait_exit() {
    until_ok "${3:-$GAME_WAIT}" -- _ended "$1" || kill "$1" 2>/dev/null
    wait "$1"; echo $? > "$2"
}
_ended() { ! kill -0 "$1" 2>/dev/null; }

# The six programs' checks take NAME=PROGRAM for QMVRUN, Pelto, Quaderwerfer,
# Vialoid, Zapfblitz and Zirpolan, then BOOK: fills bin[NAME] and book, and
# ends the check when a program is missing.
declare -A bin
six_programs() {
    local pair name
    for pair in "${@:1:6}"; do bin[${pair%%=*}]=${pair#*=}; done
    book="$7"
    for name in QMVRUN Pelto Quaderwerfer Vialoid Zapfblitz Zirpolan; do
        [ -x "${bin[$name]:-}" ] || { echo "program missing: $name"; exit 1; }
    done
}

_stopped() { [ "$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null)" = T ]; }
# _pending PID SIGNAL...: the signals wait for the stopped process
_pending() {
    local mask s
    mask=$((16#$(awk '/^ShdPnd:/ {print $2}' "/proc/$1/status" 2>/dev/null)))
    for s in "${@:2}"; do (( mask >> ($(kill -l "$s") - 1) & 1 )) || return 1; done
}
# signals_together PID SIGNAL...: the signals reach the program at once (sent
# while it is stopped, pending when it goes on), so that it reads them together.
signals_together() {
    local pid=$1 s
    kill -STOP "$pid"
    until_ok -- _stopped "$pid"
    for s in "${@:2}"; do kill -"$s" "$pid"; done
    until_ok -- _pending "$pid" "${@:2}"
    kill -CONT "$pid"
}
