#!/usr/bin/env bash
# The checks' screen and window waits (scripts/xwait.py) on an Xvfb of their
# own, against what they stand in for: the windows xdotool's search finds, in
# its order (its names: WM_NAME, ASCII letters matched without case;
# unmapped and other windows left out), and a rectangle's hash read through shared memory equal to the one a
# plain XGetImage gives; `still` waits for the last change, `gone` for a
# window's end.
source "$(dirname "$0")/../xvfb-common.sh"
command -v Xvfb >/dev/null 2>&1 && command -v xdotool >/dev/null 2>&1 || { echo "skip: Xvfb or xdotool missing"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat > "$work/inner.sh" <<'INNER'
#!/usr/bin/env bash
# windows.py: named windows, each a colour of its own, kept until stdin ends;
# one unmapped; one renamed and one destroyed on the lines "rename", "destroy".
cat > "$1/windows.py" <<'PY'
import ctypes, sys
x = ctypes.CDLL("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XDefaultRootWindow.restype = ctypes.c_ulong
x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x.XCreateSimpleWindow.restype = ctypes.c_ulong
x.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_int] * 2 + [ctypes.c_uint] * 3 + [ctypes.c_ulong] * 2
for f in ("XMapWindow", "XDestroyWindow", "XClearWindow"):
    getattr(x, f).argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x.XStoreName.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_char_p]
x.XSetWindowBackground.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong]
x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
d = x.XOpenDisplay(None)
root = x.XDefaultRootWindow(d)
made = {}
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x.XChangeProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int,
                              ctypes.c_int, ctypes.c_char_p, ctypes.c_int]
for name, mapped, at, colour in (("Zeta Box", 1, 10, 0xFF0000), ("alpha box", 1, 120, 0x00FF00),
                                 ("Box unmapped", 0, 230, 0x0000FF), ("Other", 1, 340, 0xFFFF00),
                                 ("net:Box net only", 1, 450, 0xFF00FF), ("\u00d6ffnen box", 1, 560, 0x00FFFF)):
    w = x.XCreateSimpleWindow(d, root, at, 10, 100, 80, 0, 0, colour)
    if name.startswith("net:"):
        # named only by _NET_WM_NAME, as some menus and helper windows are
        text = name[4:].encode()
        x.XChangeProperty(d, w, x.XInternAtom(d, b"_NET_WM_NAME", 0), x.XInternAtom(d, b"UTF8_STRING", 0),
                          8, 0, text, len(text))
    else:
        x.XStoreName(d, w, name.encode("latin-1"))
    if mapped:
        x.XMapWindow(d, w)
    made[name] = w
x.XSync(d, 0)
print("ready", flush=True)
for line in sys.stdin:
    if line.strip() == "rename":
        x.XStoreName(d, made["Other"], b"Third box")
    elif line.strip() == "destroy":
        x.XDestroyWindow(d, made["Zeta Box"])
    elif line.strip() == "repaint":
        x.XSetWindowBackground(d, made["alpha box"], 0x123456)
        x.XClearWindow(d, made["alpha box"])
    x.XSync(d, 0)
    print("done", flush=True)
PY
out="$1"; py="$XVFB_PY"
coproc WIN { "$py" "$out/windows.py"; }
# (plain descriptors: a subshell has none of the coprocess's)
exec {to}>&"${WIN[1]}" {from}<&"${WIN[0]}"
read -r _ <&"$from"
say() { echo "$1" >&"$to"; read -r _ <&"$from"; }
xdo() { xdotool search --onlyvisible --name "$1" 2>/dev/null | paste -sd ' '; }
xw() { "$py" "$XWAIT" windows 0 "$1" "$2" | paste -sd ' '; }
for pattern in 'box' '^ALPHA' 'unmapped' '^Other$' 'nothing' 'net only' 'öffnen' 'Öffnen' '.'; do
    n=$(xdotool search --onlyvisible --name "$pattern" 2>/dev/null | wc -l)
    echo "$pattern|$(xdo "$pattern")|$(xw "$pattern" "$n")" >> "$out/search"
done
first=$(xdotool search --onlyvisible --name box 2>/dev/null | head -1)
echo "window: $("$py" "$XWAIT" window 1 box) $first" >> "$out/window"
echo "window not first: $("$py" "$XWAIT" window 1 box "$first") $(xdotool search --onlyvisible --name box 2>/dev/null | sed -n 2p)" >> "$out/window"
"$py" "$XWAIT" window 1 '^Third box$' >/dev/null; echo "not yet named: $?" >> "$out/window"
say rename
"$py" "$XWAIT" windows 5 box 4 >/dev/null; echo "renamed, four: $?" >> "$out/window"
"$py" "$XWAIT" gone 1 '^Zeta box$'; echo "still there: $?" >> "$out/window"
zeta=$(xdotool search --onlyvisible --name '^Zeta box$' | head -1)
"$py" "$XWAIT" gone 1 box 12345; echo "another window gone: $?" >> "$out/window"
( sleep 0.5; say destroy ) & sayer=$!
"$py" "$XWAIT" gone 10 box "$zeta"; echo "destroyed, gone: $?" >> "$out/window"
wait $sayer
# The same hashes through shared memory and through a plain read (XWAIT_NO_SHM).
for rect in "1024 768 0 0" "101 33 75 40" "1 1 130 20"; do
    plain=$(XWAIT_NO_SHM=1 "$py" "$XWAIT" region $rect)
    echo "$rect|$("$py" "$XWAIT" region $rect)|$plain" >> "$out/regions"
done
before=$("$py" "$XWAIT" region 100 80 120 10)
( sleep 0.6; say repaint ) & sayer=$!
start=$EPOCHREALTIME
after=$("$py" "$XWAIT" still 10 500 100 80 120 10 "$before")
echo "still: $? $([ "$after" != "$before" ] && echo changed) $(awk -v s="$start" -v e="$EPOCHREALTIME" 'BEGIN { print (e - s >= 1.1) ? "after the change" : "too early" }')" >> "$out/still"
wait $sayer
exec {to}>&- {WIN[1]}>&-
touch "$out/done"
INNER
xvfb_run_inner done "$work"

while IFS='|' read -r pattern want got; do
    expect_eq "windows named '$pattern' as xdotool finds them" "$got" "$want"
done < "$work/search"
read -r _ got want < <(sed -n 1p "$work/window")
expect_eq "window: the first of them" "$got" "$want"
read -r _ _ _ got want < <(sed -n 2p "$work/window")
expect_eq "window NOT: the next of them" "$got" "$want"
expect_eq "window: none of a name not yet given" "$(sed -n 3p "$work/window")" "not yet named: 1"
expect_eq "windows: a window renamed into the name counts" "$(sed -n 4p "$work/window")" "renamed, four: 0"
expect_eq "gone: not while the window shows" "$(sed -n 5p "$work/window")" "still there: 1"
expect_eq "gone WINDOW: a window that never showed is gone" "$(sed -n 6p "$work/window")" "another window gone: 0"
expect_eq "gone WINDOW: the window destroyed" "$(sed -n 7p "$work/window")" "destroyed, gone: 0"
while IFS='|' read -r rect shm plain; do
    expect_eq "region $rect: through shared memory as read plainly" "$shm" "$plain"
done < "$work/regions"
expect_eq "still: the rectangle's hash once it kept the change" "$(cat "$work/still")" "still: 0 changed after the change"
exit $fail
