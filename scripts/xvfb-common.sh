# Sourced by the end-to-end checks that run a program under Xvfb.
# Deadlines scale with the build and the machine: QMV_WAIT_FACTOR, measured
# once when the check starts by the program QMV_TIME_PROBE names (the build's
# QMV_TIME_FACTOR times the slowness of the machine then: 1 on an idle machine
# of a plain build, "2.5" when everything takes two and a half times as long),
# multiplies every deadline and wait of the X checks. Without the program the
# build's factor (1 when unset) stands alone. `scaled N` prints N times the
# factor, rounded up; the inner scripts get both (exported).
# The polls' short sleeps as a builtin (bash-builtins): a fork and exec for
# each would cost more than the poll itself on a busy machine.
enable -f sleep sleep 2>/dev/null || true
case "${QMV_TIME_FACTOR:-}" in ''|*[!0-9]*|0) QMV_TIME_FACTOR=1 ;; esac
export QMV_TIME_FACTOR
if [[ ! "${QMV_WAIT_FACTOR:-}" =~ ^[1-9][0-9]*(\.[0-9])?$ ]]; then
    QMV_WAIT_FACTOR=$QMV_TIME_FACTOR
    if [ -x "${QMV_TIME_PROBE:-}" ]; then
        QMV_WAIT_FACTOR=$("$QMV_TIME_PROBE") || QMV_WAIT_FACTOR=$QMV_TIME_FACTOR
    fi
fi
export QMV_WAIT_FACTOR
scaled() {
    local f="${QMV_WAIT_FACTOR:-1}" tenths
    [[ "$f" == *.* ]] && tenths=$(( ${f%.*} * 10 + ${f#*.} )) || tenths=$(( f * 10 ))
    echo $(( ($1 * tenths + 9) / 10 ))
}
export -f scaled

# scaled_after N: N times the larger of the check's factor and the machine's
# slowness probed now, for a wait judged after a run the load came into later.
scaled_after() {
    local now f="${QMV_WAIT_FACTOR:-1}"
    [ -x "${QMV_TIME_PROBE:-}" ] && now=$(env -u QMV_WAIT_FACTOR "$QMV_TIME_PROBE" 2>/dev/null) &&
        [[ "$now" =~ ^[1-9][0-9]*(\.[0-9])?$ ]] &&
        awk -v a="$now" -v b="$f" 'BEGIN { exit !(a > b) }' && f=$now
    QMV_WAIT_FACTOR=$f scaled "$1"
}

# client_geometry WINDOW: the screen position and size of a window's client
# area as the assignments X=, Y=, WIDTH=, HEIGHT= (xdotool's getwindowgeometry
# counts a window manager's frame offset twice); exported for the inner scripts.
client_geometry() {
    xwininfo -id "$1" 2>/dev/null | awk -F: '
        /Absolute upper-left X/ { x = $2 } /Absolute upper-left Y/ { y = $2 }
        /^ *Width:/ { w = $2 } /^ *Height:/ { h = $2 }
        END { printf "X=%d\nY=%d\nWIDTH=%d\nHEIGHT=%d\n", x, y, w, h }'
}
export -f client_geometry

# xvfb_setup PROGRAM [FILE]: exits 77 (skipped) when Xvfb or the X tools are
# missing, 1 when the program or file is missing; makes $work (removed at exit)
# and points HOME and the XDG folders into it, with the null sound sink.
# skip_sanitized PROGRAM: exits 77 for a sanitized build, which reserves more
# address space than any address-space limit allows.
skip_sanitized() {
    if ldd "$1" 2>/dev/null | grep -Eq 'lib(asan|tsan|hwasan)\.so'; then echo "skip: sanitized build"; exit 77; fi
}
# private_font_cache: the programs run here write fontconfig's caches into the
# check's folder. A program under an address-space limit can fail to read the
# fonts and would otherwise store an empty cache for everyone (root writes the
# system's). Needs $work (xvfb_setup).
private_font_cache() {
    mkdir -p "$work/fc-cache"
    printf '<?xml version="1.0"?>\n<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">\n<fontconfig>\n<cachedir>%s</cachedir>\n<include ignore_missing="yes">%s</include>\n</fontconfig>\n' \
        "$work/fc-cache" "${FONTCONFIG_FILE:-/etc/fonts/fonts.conf}" > "$work/fonts.conf"
    export FONTCONFIG_FILE="$work/fonts.conf"
}
xvfb_setup() {
    for tool in Xvfb xdotool import convert; do
        command -v "$tool" >/dev/null 2>&1 || { echo "skip: $tool missing"; exit 77; }
    done
    [ -x "$1" ] || { echo "program missing: $1"; exit 1; }
    [ -z "${2:-}" ] || [ -f "$2" ] || { echo "file missing: $2"; exit 1; }
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    export XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" HOME="$work/home" QMV_AUDIO=null
    # One media plugin registry for the checks of a build (in its folder), which
    # GStreamer would otherwise make anew in each fresh HOME, scanning every plugin.
    local build
    build=$(cd "$(dirname "$1")" && pwd)
    while [ "$build" != / ] && [ ! -f "$build/CMakeCache.txt" ]; do build=$(dirname "$build"); done
    if [ -f "$build/CMakeCache.txt" ] && mkdir -p "$build/test-cache" 2>/dev/null; then
        export GST_REGISTRY_1_0="$build/test-cache/gstreamer-registry.bin"
    fi
    # the helpers the inner scripts source
    export QMVRUN_INNER="$(dirname "${BASH_SOURCE[0]}")/qmvrun-inner.sh"
    mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$HOME"
}

# session_runtime_dir: a desktop session has its runtime folder; without one Qt
# says so on every start. Points XDG_RUNTIME_DIR into $work (xvfb_setup).
session_runtime_dir() {
    export XDG_RUNTIME_DIR="$work/run"
    mkdir -p -m 700 "$XDG_RUNTIME_DIR"
}

# xvfb_book ZQVMAKE NAME: writes $work/NAME.zqv from the description
# $work/NAME.json; exits 1 when zqvmake is missing or fails.
xvfb_book() {
    [ -x "$1" ] || { echo "zqvmake missing: $1"; exit 1; }
    "$1" "$work/$2.json" "$work/$2.zqv" || { echo "zqvmake failed on $2.json"; exit 1; }
}

# xvfb_exec SECONDS SCREEN COMMAND...: runs COMMAND on an Xvfb screen of its
# own (WxHxDEPTH) for at most SECONDS (scaled) and returns its status (124 on time-out).
# Xvfb picks a free display number itself, so checks running side by side never
# share a server. XVFB_KEY_REPEAT=off: the server repeats no key, so a key
# whose release xdotool sends late on a loaded machine is still one press.
xvfb_exec() {
    local seconds="$1" screen="$2" xpid status numfile repeat=r
    shift 2
    [ "${XVFB_KEY_REPEAT:-on}" = off ] && repeat=-r
    numfile=$(mktemp)
    Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset "$repeat" 3>"$numfile" >/dev/null 2>&1 &
    xpid=$!
    for _ in $(seq 1 $(scaled 200)); do
        [ -s "$numfile" ] && break
        kill -0 $xpid 2>/dev/null || break
        sleep 0.05
    done
    if [ ! -s "$numfile" ]; then
        echo "Xvfb gave no display"; kill $xpid 2>/dev/null; rm -f "$numfile"; return 1
    fi
    DISPLAY=":$(head -1 "$numfile")" timeout --kill-after=5 "$(scaled "$seconds")" "$@"
    status=$?
    kill $xpid 2>/dev/null; wait $xpid 2>/dev/null
    rm -f "$numfile"
    return $status
}

# xvfb_run_inner DONE ARGS...: runs $work/inner.sh with ARGS on a 1024 x 768
# Xvfb screen (XVFB_SCREEN, WxHxDEPTH, names another) for XVFB_SECONDS
# (default 180, scaled: a guard against a hang) at most; exits 1 with its log when it
# fails or leaves no $work/DONE, naming the step the run was at (its trace,
# QMV_INNER_TRACE, is $work/inner.trace unless that names another).
# QMVRUN_SHOTS=DIR keeps the screenshots.
xvfb_run_inner() {
    local done="$1" status trace="${QMV_INNER_TRACE:-$work/inner.trace}"
    shift
    chmod +x "$work/inner.sh"
    [ -n "${QMV_INNER_TRACE:-}" ] || rm -f "$trace"
    QMV_INNER_TRACE="$trace" xvfb_exec "${XVFB_SECONDS:-180}" "${XVFB_SCREEN:-1024x768x24}" "$work/inner.sh" "$@" >"$work/log" 2>&1
    status=$?
    if [ $status -ne 0 ] || [ ! -f "$work/$done" ]; then
        echo "run failed ($status$([ $status = 124 ] && echo ": past $(scaled "${XVFB_SECONDS:-180}") s"))"
        xvfb_last_step "$trace"
        cat "$work/log"; exit 1
    fi
    if [ -n "${QMVRUN_SHOTS:-}" ]; then cp "$work"/*.png "$QMVRUN_SHOTS"/; fi
}

# xvfb_side_by_side FUNCTION...: runs the independent parts of a check side by
# side, each function in a subshell whose $work is a folder of its own
# ($work/FUNCTION, with a copy of $work/inner.sh and of HOME and the XDG
# folders, which point there) and whose xvfb_run_inner has an Xvfb of its own;
# once all have ended, prints each one's output in turn (with the time it
# ended) and sets fail=1 when one of them failed (its exit status: its own $fail).
xvfb_side_by_side() {
    local f pids=() i=0 status
    for f in "$@"; do
        mkdir -p "$work/$f"
        [ ! -f "$work/inner.sh" ] || cp "$work/inner.sh" "$work/$f/"
        cp -a "$XDG_DATA_HOME" "$work/$f/data"; cp -a "$XDG_CONFIG_HOME" "$work/$f/config"; cp -a "$HOME" "$work/$f/home"
        ( work="$work/$f"; XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" HOME="$work/home"; fail=0
          "$f"; status=$fail; echo "$f: ended $SECONDS s into the check"; exit $status ) > "$work/$f.out" 2>&1 &
        pids+=($!)
    done
    for f in "$@"; do
        wait "${pids[i++]}" || fail=1
        cat "$work/$f.out"
    done
}

# xvfb_gather FUNCTION...: each part's files (but its inner.sh) appended, in the
# order given, to the file of the same name in $work: the findings of parts
# run side by side read as those of one run.
xvfb_gather() {
    local f part
    for part in "$@"; do
        for f in "$work/$part"/*; do
            [ -f "$f" ] && [ "${f##*/}" != inner.sh ] && cat "$f" >> "$work/${f##*/}"
        done
    done
}

# xvfb_last_step TRACE: the last step the inner script's own process traced
# (the one it was at when it ended or was stopped), its last line of inner.sh
# itself, and the last lines of all its processes.
xvfb_last_step() {
    local trace="$1" main
    # a folder of traces: the newest
    [ -d "$trace" ] && trace=$(ls -t "$trace"/inner-*.trace 2>/dev/null | head -1)
    [ -f "$trace" ] || return 0
    main=$(sed -n 's/^# \([0-9]*\) .*/\1/p' "$trace" | tail -1)
    echo "last step: $(awk -v p="$main" '$3 == p' "$trace" | tail -1)"
    echo "in inner.sh: $(awk -v p="$main" '$3 == p && $4 ~ /^inner\.sh:/' "$trace" | tail -1)"
    echo "last traced: $(tail -3 "$trace" | tr '\n' '|')"
}

fail=0
# pixel FILE X Y: "r,g,b" of one screen pixel.
pixel() { convert "$1" -format "%[fx:int(255*p{$2,$3}.r)],%[fx:int(255*p{$2,$3}.g)],%[fx:int(255*p{$2,$3}.b)]" info:; }
# colours FILE X Y W H: how many different colours a rectangle holds.
colours() { convert "$1" -crop "$4x$5+$2+$3" +repage -unique-colors -format "%w" info:; }
expect_eq() { if [ "$2" != "$3" ]; then echo "FAIL $1: got $2, want $3"; fail=1; else echo "ok $1"; fi; }
# signature FILE W H X Y: a hash of the pixels of a rectangle.
signature() { convert "$1" -crop "$2x$3+$4+$5" +repage -format "%#" info:; }
expect_ne() { if [ "$2" = "$3" ]; then echo "FAIL $1: both $2"; fail=1; else echo "ok $1"; fi; }
# expect_held_arrow WHERE PRESSED RAISED: the verdicts on the probes of
# held_arrow (scripts/qmvrun-inner.sh), the pointer moved off WHERE.
arrow_probe() { grep "^arrow_$1 " "$work/probes" 2>/dev/null | cut -d' ' -f2; }
expect_held_arrow() {
    expect_eq "the held arrow shows pressed" "$(arrow_probe held)" "$2"
    expect_eq "the pointer off $1: the held arrow shows released" "$(arrow_probe left)" "$3"
    expect_eq "back on it: pressed again" "$(arrow_probe back)" "$2"
    expect_eq "the button up: released" "$(arrow_probe up)" "$3"
}
expect_gt() { if [ "$2" -le "$3" ]; then echo "FAIL $1: $2 not above $3"; fail=1; else echo "ok $1"; fi; }
# same_region NAME A XA YA B XB YB W H: expects the W x H region of screenshot A
# at (XA, YA) to equal, pixel for pixel, the one of B at (XB, YB): a record's
# text on the page against a rendering of the text expected there.
same_region() {
    if [ "$(signature "$2" "$8" "$9" "$3" "$4")" = "$(signature "$5" "$8" "$9" "$6" "$7")" ]; then
        echo "ok $1"
    else
        echo "FAIL $1"; fail=1
    fi
}

# make_book ZQVMAKE JSON BOOK: writes BOOK from its description JSON with zqvmake.
make_book() {
    [ -x "$1" ] || { echo "zqvmake missing: $1"; exit 1; }
    QT_QPA_PLATFORM=offscreen "$1" "$2" "$3" >"$work/zqvmake.log" 2>&1 || { cat "$work/zqvmake.log"; exit 1; }
}

# expected_book ZQVMAKE BACKGROUND BOOK: a book of one 640 x 480 page with the
# colour BACKGROUND ("0xBBGGRR") and the objects read from stdin (JSON object
# descriptions, comma-separated): the rendering of the texts expected, which
# qmvrun_reference shows.
expected_book() {
    { printf '{"version": "3.9", "options": {"Title": "QMV Demo", "Flags": "0x108A", "Rect": [0, 0, 640, 480]},\n'
      printf ' "pages": [{"PageId": 1, "background": {"Kind": 2, "Color1": "%s"}, "objects": [\n' "$2"
      cat
      printf ']}]}\n'; } > "$work/expected.json"
    make_book "$1" "$work/expected.json" "$3"
}

# --- Waiting for screen events (scripts/xwait.py) ---
# XVFB_PY: the Python for the checks' helpers: Debian's own, which starts
# quickly, else the first on PATH. XWAIT: the wait helper (xwait.py --help).
XVFB_PY=/usr/bin/python3
[ -x "$XVFB_PY" ] || XVFB_PY=$(command -v python3)
XWAIT="$(dirname "${BASH_SOURCE[0]}")/xwait.py"
export XVFB_PY XWAIT
