#!/bin/bash
# xwait.py still under Xvfb, on a window a small client draws: a screen that
# keeps its pixels is still; a text caret that blinks (1 x 14 pixels) leaves
# it still; a 10 x 10 square that blinks never lets it be, nor letters typed
# before a caret; a window mapped during the wait starts the hold anew. Exits 77 (skipped) when Xvfb is missing.
set -u
source "$(dirname "$0")/../xvfb-common.sh"
command -v Xvfb >/dev/null || { echo "skip: Xvfb missing"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat > "$work/draw.py" <<'PY'
# draw.py MODE: a 200 x 100 white window at (100, 100); MODE still, caret,
# square, typing (a 6 x 10 letter more before the caret at each blink) or
# late (the window maps after 0.8 s).
import ctypes, sys, time
x = ctypes.CDLL("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XDefaultRootWindow.restype = x.XCreateSimpleWindow.restype = ctypes.c_ulong
x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_int] * 2 + [ctypes.c_uint] * 3 + [ctypes.c_ulong] * 2
x.XDefaultGC.restype = ctypes.c_void_p
x.XDefaultGC.argtypes = [ctypes.c_void_p, ctypes.c_int]
x.XSetForeground.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_ulong]
x.XFillRectangle.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_uint, ctypes.c_uint]
x.XMapWindow.argtypes = x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
x.XChangeWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_void_p]
d = x.XOpenDisplay(None)
mode = sys.argv[1]
class Attributes(ctypes.Structure):
    _fields_ = [("a", ctypes.c_long * 7), ("override_redirect", ctypes.c_int), ("b", ctypes.c_long * 8)]
w = x.XCreateSimpleWindow(d, x.XDefaultRootWindow(d), 100, 100, 200, 100, 0, 0, 0xFFFFFF)
a = Attributes(); a.override_redirect = 1
x.XChangeWindowAttributes(d, w, 1 << 9, ctypes.byref(a))  # CWOverrideRedirect
gc = x.XDefaultGC(d, 0)
if mode == "late":
    time.sleep(0.8)
x.XMapWindow(d, w); x.XSync(d, 0)
on, left = False, 20
while True:
    time.sleep(0.25)
    on = not on
    x.XSetForeground(d, gc, 0xFFFFFF)
    x.XFillRectangle(d, w, gc, 0, 0, 200, 100)
    x.XSetForeground(d, gc, 0)
    for letter in range(20, left, 8):
        x.XFillRectangle(d, w, gc, letter, 42, 6, 10)
    if on and mode in ("caret", "typing"):
        x.XFillRectangle(d, w, gc, left, 40, 1, 14)
        if mode == "typing": left += 8
    if on and mode == "square":
        x.XSetForeground(d, gc, 0xFF0000)
        x.XFillRectangle(d, w, gc, 20, 40, 10, 10)
    x.XSync(d, 0)
PY
cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
# inner.sh MODE: the still wait's exit status and time while draw.py MODE runs.
"$XVFB_PY" "$(dirname "$0")/draw.py" "$1" & drawer=$!
sleep 0.3
start=$(date +%s.%N)
"$XVFB_PY" "$XWAIT" still 3 1000 1024 768 0 0 > /dev/null
status=$?
awk -v s="$start" -v e="$(date +%s.%N)" -v st=$status 'BEGIN { printf "%d %.1f\n", st, e - s }'
kill $drawer
INNER
chmod +x "$work/inner.sh"
# MODE STATUS MEANING: STATUS 0 still within the 3 s, 1 not.
while read -r mode status meaning; do
    got=$(xvfb_exec 60 1024x768x24 "$work/inner.sh" "$mode")
    expect_eq "$meaning" "${got%% *}" "$status"
    # A late window starts the hold anew: still no sooner than 0.5 + 1 s after the wait began.
    [ "$mode" != late ] || expect_eq "a window mapped during the wait starts the hold anew" \
        "$(awk -v t="${got#* }" 'BEGIN { print (t >= 1.5) ? "anew" : "after " t " s" }')" anew
done <<'CASES'
still 0 a screen that keeps its pixels is still
caret 0 a blinking text caret leaves the screen still
square 1 a blinking square is movement
typing 1 letters typed before a caret are movement
late 0 a window that maps during the wait
CASES
exit $fail
