# Sourced by the inner scripts of the player's X checks, which run inside Xvfb
# on a 1024 x 768 screen: the demo's 640 x 480 page lies at (192, 144).
# `source "$QMVRUN_INNER" "$@"` takes the inner script's arguments: the
# program, the book and the folder for its findings.
set -u
# The polls' short sleeps as a builtin (bash-builtins): a fork and exec for
# each would cost more than the poll itself on a busy machine.
enable -f sleep sleep 2>/dev/null || true
program="${1:-}"; book="${2:-}"; out="${3:-}"
# QMV_INNER_TRACE=FILE: each step with its time and process into FILE (or,
# when it names a folder, into a file of its own there), to find slow waits;
# xvfb_run_inner names its last step when the run fails.
if [ -n "${QMV_INNER_TRACE:-}" ]; then
    trace="$QMV_INNER_TRACE"
    [ -d "$trace" ] && trace="$trace/inner-$$.trace"
    echo "# $$ $0 $*" >> "$trace"
    exec {trace_fd}>>"$trace"
    BASH_XTRACEFD=$trace_fd
    PS4='+ $EPOCHREALTIME $BASHPID ${BASH_SOURCE##*/}:$LINENO '
    set -x
fi
unset QT_QPA_PLATFORM
# Deadlines scale with the build (`scaled`, from scripts/xvfb-common.sh).
declare -F scaled >/dev/null || scaled() { echo "$1"; }

# The waits poll the screen up to a wall-clock deadline of QMV_WAIT_SECONDS
# (default 30), so that a loaded machine slows them but never cuts them short.
XWAIT="${XWAIT:-$(dirname "${BASH_SOURCE[0]}")/xwait.py}"
py="${XVFB_PY:-python3}"
wait_seconds="$(scaled "${QMV_WAIT_SECONDS:-30}")"

# threads_of PID FILE: the stacks of a program's threads (gdb, where it is
# installed and may attach), for the report of a check whose program hangs:
# the main thread's whole, then one line of function names for each thread.
threads_of() {
    command -v gdb >/dev/null || return 0
    timeout 60 gdb -p "$1" -batch -ex "bt 40" -ex "thread apply all bt 12" 2>/dev/null |
        awk '/^#/ && !all { print; next }
             /^Thread / { all = 1; if (line) print line; n = $NF; gsub(/[():]/, "", n); line = $2 " " n ":"; next }
             all && /^#/ { f = ($3 == "in") ? $4 : $2; line = line " " f }
             END { if (line) print line }' > "$2"
}

# start_traced TITLE: QMVRUN on $book with its trace in $out/trace and its
# stderr in $out/stderr ($pid), until its frame titled TITLE ($frame) shows;
# X and Y its client area's corner. Ends the run when no frame comes.
start_traced() {
    QMV_TRACE="$out/trace" "$program" "$book" 2>>"$out/stderr" & pid=$!
    frame=$(shown_window "$1") || { echo "no frame"; exit 1; }
    eval "$(client_geometry "$frame")"
}

# peak_memory PID: the process's peak resident memory (VmHWM) in kB.
peak_memory() { awk '/^VmHWM:/ { print $2 }' "/proc/$1/status"; }
# probe X Y: "#RRGGBB" of one screen pixel.
probe() { "$py" "$XWAIT" probe "$1" "$2"; }
# red_or_blue "#RRGGBB": red or blue where that channel stands clear of the others, else other.
red_or_blue() {
    local c=${1#\#}
    [ ${#c} -eq 6 ] || { echo other; return; }
    local r=$((16#${c:0:2})) g=$((16#${c:2:2})) b=$((16#${c:4:2}))
    if (( r > g + 100 && r > b + 100 )); then echo red
    elif (( b > r + 100 && b > g + 100 )); then echo blue
    else echo other; fi
}

# region W H X Y: a hash of a screen rectangle; shown W H X Y HASH ...: until
# each rectangle shows what its HASH was taken from.
region() { "$py" "$XWAIT" region "$@"; }
shown() { "$py" "$XWAIT" match "$wait_seconds" "$@" >/dev/null; }

# probes NAME X Y ...: the colours at the points, as the line "NAME c1 c2 ..."
# of $probes_file ($out/probes unless the script names another).
probes() {
    local name="$1" line=""
    shift
    while [ $# -ge 2 ]; do line="$line $(probe "$1" "$2")"; shift 2; done
    echo "$name$line" >> "${probes_file:-$out/probes}"
}

# held_arrow AX AY OFF_X OFF_Y PX PY PRESSED RAISED: a scroll bar's arrow at
# (AX, AY) held, the pointer moved off to (OFF_X, OFF_Y) and back, then the
# button up; the pixel (PX, PY) of the arrow after each step (it shows PRESSED
# or RAISED), as the probes lines arrow_held, arrow_left, arrow_back, arrow_up.
held_arrow() {
    xdotool mousemove "$1" "$2" mousedown 1
    until_is "$5" "$6" "$7"; probes arrow_held "$5" "$6"
    xdotool mousemove "$3" "$4"
    until_is "$5" "$6" "$8"; probes arrow_left "$5" "$6"
    xdotool mousemove "$1" "$2"
    until_is "$5" "$6" "$7"; probes arrow_back "$5" "$6"
    xdotool mouseup 1
    until_is "$5" "$6" "$8"; probes arrow_up "$5" "$6"
}

# until_is X Y COLOUR: until the pixel at (X, Y) shows COLOUR ("#RRGGBB");
# until_not X Y COLOUR: until it shows anything else. Both return 1 at the deadline.
until_is() { "$py" "$XWAIT" is "$wait_seconds" "$1" "$2" "$3" >/dev/null; }
until_not() { "$py" "$XWAIT" not "$wait_seconds" "$1" "$2" "$3" >/dev/null; }

# shown_window NAME-REGEX: until a window of that name is mapped and viewable;
# prints its id. until_window NAME-REGEX: the same wait, quiet.
shown_window() { "$py" "$XWAIT" window "$wait_seconds" "$1"; }
until_window() { shown_window "$1" >/dev/null; }
# until_gone REGEX: until no visible window is named REGEX.
until_gone() { "$py" "$XWAIT" gone "$wait_seconds" "$1" || :; }

# windows_are N: until N visible windows carry the player's title (its
# frame and its dialogs).
windows_are() { "$py" "$XWAIT" windows "$wait_seconds" '^KAVEL ' "$1" >/dev/null; }

# focus_window REGEX: until a visible window named REGEX shows; it is $win,
# given the focus.
focus_window() {
    win=$("$py" "$XWAIT" window "$wait_seconds" "$1")
    [ -n "$win" ] && xdotool windowfocus --sync "$win" 2>/dev/null
}

# focused_text: the focused edit's text (Ctrl+A, Ctrl+C) once the clipboard,
# given the marker "leer" before the edit took the focus, shows it.
focused_text() {
    local end=$((SECONDS + wait_seconds)) got=leer
    while [ "$got" = leer ] && [ $SECONDS -lt $end ]; do
        sleep 0.2; xdotool key ctrl+a ctrl+c; got=$(xclip -selection clipboard -o 2>/dev/null)
    done
    echo "$got"
}
# edit_field KEY: presses KEY, which opens a dialog with its edit focused, and
# adds the edit's text to $out/fields once it shows.
edit_field() {
    printf leer | xclip -selection clipboard
    xdotool key "$1"
    focused_text >> "$out/fields"
}
# field_at WIN X Y: the text of the edit at (X, Y) of window WIN's client area (a click focuses it).
field_at() {
    printf leer | xclip -selection clipboard
    xdotool mousemove --window "$1" "$2" "$3" click 1
    focused_text
}

# box_copy WIN: the text of the message box WIN as Ctrl+C copies it (frame
# lines "---" round caption, text and buttons). The clipboard first holds a
# marker that reads back, so no earlier copy, nor an emptying that takes hold
# late, is read; the text is that of the read that shows the whole copy.
box_copy() {
    local end=$((SECONDS + wait_seconds)) text=""
    printf leer | xclip -selection clipboard
    until [ "$(xclip -selection clipboard -o 2>/dev/null)" = leer ] || [ $SECONDS -ge $end ]; do sleep 0.05; done
    while [ $SECONDS -lt $end ]; do
        xdotool windowfocus --sync "$1" 2>/dev/null; xdotool key ctrl+c
        text=$(xclip -selection clipboard -o 2>/dev/null | tr -d '\r')
        [ "$(grep -c '^---' <<<"$text")" -ge 4 ] && break
        sleep 0.1
    done
    printf '%s\n' "$text"
}

# box KEY NAME: presses KEY, waits until the box NAME is the only visible
# window of that name (a dialog of the same name it follows has gone; it is
# $win), adds its text to $out/boxes as "NAME: LINE|LINE", closes it.
box() {
    [ -z "$1" ] || xdotool key "$1"
    win=$("$py" "$XWAIT" windows "$wait_seconds" "^$2\$" 1) || win=""
    [ -n "$win" ] || { echo "no box $2" >> "$out/boxes"; return; }
    echo "$2: $(box_copy "$win" | awk '/^---/ {n++; next} n == 2' | paste -sd '|')" >> "$out/boxes"
    xdotool windowfocus --sync "$win" 2>/dev/null; xdotool key Return
    "$py" "$XWAIT" gone "$wait_seconds" "^$2\$" "$win" || :
}
# save_new [COMMAND...]: Return in the save dialog ("Speichern unter") on a
# name that does not exist yet, and "Ja" to the dialog's question whether to
# make the file. COMMAND runs once the question has the focus; "Ja" then goes
# to the question's window, wherever the focus is: Return on its default
# button, "Ja" (its Alt+J is a shortcut of the active window, which the
# question may no longer be).
save_new() {
    local dialog box
    dialog=$(xdotool search --onlyvisible --name '^Speichern unter$' 2>/dev/null | head -1)
    xdotool key Return
    box=$("$py" "$XWAIT" window "$wait_seconds" '^Speichern unter$' "$dialog") || return 1
    xdotool windowfocus --sync "$box" 2>/dev/null
    if [ $# -gt 0 ]; then "$@"; xdotool key --window "$box" Return; else xdotool key alt+j; fi
    "$py" "$XWAIT" gone "$wait_seconds" '^Speichern unter$' "$box" || :
}
# until_true COMMAND...: until COMMAND succeeds (QMV_WAIT_SECONDS at most, scaled).
until_true() {
    local end=$((SECONDS + wait_seconds))
    until "$@"; do [ $SECONDS -lt $end ] || return 1; sleep 0.1; done
}
# until_file FILE: until FILE exists; until_filled FILE: until it has bytes.
until_test() { until_true [ "$1" "$2" ]; }
until_file() { until_test -f "$1"; }
until_filled() { until_test -s "$1"; }
# box_line NAME: the first line of the open message box's text (Ctrl+C, without
# its frame lines) into $out/NAME.box ("no box" when none shows); Enter closes it.
box_line() {
    local box
    windows_are 1 && box=$(xdotool search --onlyvisible --name '^KAVEL ' 2>/dev/null | head -1)
    [ -n "${box:-}" ] || { echo "no box" > "$out/$1.box"; return; }
    box_copy "$box" | grep -v '^---' | sed -n 2p > "$out/$1.box"
    xdotool windowfocus --sync "$box" 2>/dev/null; xdotool key Return
    windows_are 0
}
# screen_still [MS]: until the whole screen has kept its pixels for MS
# milliseconds (default 400): what was drawn is complete. A hold of a second or
# more judges that nothing more follows an input, which a loaded machine
# brings later: it scales. Shorter ones stay: a caret blinks every half
# second, so the default is well under that (the screen is read every 20 ms).
screen_still() {
    local hold="${1:-400}"
    [ "$hold" -lt 1000 ] || hold=$(scaled "$hold")
    "$py" "$XWAIT" still "$wait_seconds" "$hold" 1024 768 0 0 >/dev/null
}

# traced FILE PATTERN: how many lines of the player's trace FILE match PATTERN
# (0 while it does not exist); until_traced FILE PATTERN N: until N of them are
# there, 1 at the deadline.
traced() { local c; c=$(grep -c "$2" "$1" 2>/dev/null); echo "${c:-0}"; }
until_traced() {
    local end=$((SECONDS + wait_seconds))
    until [ "$(traced "$1" "$2")" -ge "$3" ]; do
        [ $SECONDS -lt $end ] || return 1; sleep 0.1
    done
}

# qmvrun_window_manager WM: with "openbox", starts openbox (its log in $out,
# its process id in $wm_pid) and waits until it manages the display; any other
# WM ("none") starts nothing.
qmvrun_window_manager() {
    [ "$1" = openbox ] || return 0
    openbox --sm-disable >"$out/openbox.log" 2>&1 & wm_pid=$!
    local end=$((SECONDS + wait_seconds))
    until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
        [ $SECONDS -lt $end ] || break; sleep 0.1
    done
}

# qmvrun_wait_title: until the demo book's frame shows.
qmvrun_wait_title() { until_window '^QMV Demo$'; }

# qmvrun_key_from KEY X Y FROM TO: presses KEY until the pixel at (X, Y)
# shows TO ("#RRGGBB"); presses again (three times at most, 10 s apart) only
# while it still shows FROM, so a page that has changed never gets the key twice.
qmvrun_key_from() {
    local try c
    for try in 1 2 3; do
        xdotool key "$1"
        "$py" "$XWAIT" is "$(scaled 10)" "$2" "$3" "$5" >/dev/null && return 0
        c=$(probe "$2" "$3")
        [ "$c" = "$5" ] && return 0
        [ "$c" = "$4" ] || return 1
    done
    return 1
}

# qmvrun_feature KEY COLOUR: from the tour of the first pages (page 1's
# "Weiter" shortens it) to "Objekte" (its picture's red at (300, 300), the
# grey "Dokumente" button at (700, 600)), through "Inhalt" (#D8E8F0) to the
# feature page with hot key Alt+KEY, which shows COLOUR at (700, 600) (its
# background; on the database page "d" its tree's white).
qmvrun_feature() {
    qmvrun_wait_title
    until_not 700 600 "#000000"
    xdotool key alt+w
    "$py" "$XWAIT" is "$wait_seconds" 300 300 "#E02020" 700 600 "#C0C0C0" >/dev/null
    qmvrun_key_from alt+i 700 600 "#C0C0C0" "#D8E8F0"
    qmvrun_key_from "alt+$1" 700 600 "#D8E8F0" "$2"
}

# qmvrun_quit PID [FILE]: Esc, then waits for the player (QMV_WAIT_SECONDS at
# most) and writes its exit code to FILE when given. Without a window manager
# the key goes to the window under the pointer: when the player has not ended
# after three seconds (scaled), its first shown window gets the focus and a second Esc.
qmvrun_quit() {
    xdotool key Escape
    local end=$((SECONDS + $(scaled 3))) w
    while kill -0 "$1" 2>/dev/null && [ $SECONDS -lt $end ]; do sleep 0.1; done
    if kill -0 "$1" 2>/dev/null; then
        w=$(xdotool search --onlyvisible --pid "$1" 2>/dev/null | head -1)
        [ -n "$w" ] && xdotool windowfocus --sync "$w" 2>/dev/null
        xdotool key Escape
    fi
    ( sleep "$wait_seconds"; kill "$1" 2>/dev/null ) & local guard=$!
    wait "$1"; local code=$?
    [ -n "${2:-}" ] && echo "$code" > "$2"
    kill $guard 2>/dev/null
}

# qmvrun_reference BOOK COLOUR PNG [keep]: QMVRUN on a book of expected texts
# whose first page shows COLOUR ("#RRGGBB") at screen (200, 500); PNG is the
# screen once it has kept still for half a second. With "keep" the player
# stays open ($pid) for the caller to read and quit.
qmvrun_reference() {
    "$program" "$1" & pid=$!
    qmvrun_wait_title
    until_is 200 500 "$2"
    screen_still
    import -window root "$3"
    [ "${4:-}" = keep ] || qmvrun_quit $pid
}
