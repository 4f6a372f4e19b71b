#!/bin/bash
# QMVRUN under Xvfb on a page whose DirectShow window plays an MP3 through
# the internal decoder that holds no MPEG audio: on every entry to the page,
# the page and its objects are painted when the box "No header found!"
# shows, and the page takes keys after it. On a second book: a video takes its
# own size or keeps its rectangle, shows its last frame at its end and its first
# at its start, and is left paused at the frame the bar's thumb seeks; MP3s
# played through the internal decoder are recorded sample for sample as
# mp3towav decodes them: paused and resumed where they paused, stopped and
# started again at their first frame, played again when endless and stopped for
# good when stopped; a missing MP3 plays nothing and shows no box.
# Exits 77 (skipped) when Xvfb or the X tools are missing.
set -u
program="$1"
zqvmake="$2"
mp3towav="${3:-}"
source "$(dirname "$0")/../../../../scripts/xvfb-common.sh"
xvfb_setup "$program"

head -c 4000 /dev/zero > "$work/kaputt.mp3"
# Page 1 grey, page 2 blue with a grey button and the window; Alt+W and
# Alt+Z go back and forth. The 640 x 480 page lies at (192, 144).
cat > "$work/mp3.json" <<'JSON'
{"options": {"Title": "Kaputt", "Flags": "0x10A", "Rect": [0, 0, 640, 480]},
 "pages": [
  {"PageId": 1, "Name": "Eins", "background": {"Kind": 2, "Color1": "0xE0E0E0"},
   "objects": [{"Kind": "Schalter", "Id": 1, "Rect": [20, 20, 200, 60],
                "data": {"Style": 0, "Caption": "&Weiter", "actions": [{"Code": 11, "Param": 2, "Enabled": true}]}}]},
  {"PageId": 2, "Name": "Zwei", "background": {"Kind": 2, "Color1": "0xC08040"},
   "objects": [{"Kind": "DirectShow", "Id": 2, "Rect": [300, 100, 400, 140],
                "data": {"Flags": "0x3004", "Path": "E:\\kaputt.mp3"}},
               {"Kind": "Schalter", "Id": 3, "Rect": [20, 400, 200, 440],
                "data": {"Style": 0, "Caption": "&Zur\u00fcck", "actions": [{"Code": 11, "Param": 1, "Enabled": true}]}}]}]}
JSON
xvfb_book "$zqvmake" mp3

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
source "$QMVRUN_INNER" "$@"
# box_up: until the box shows (5 s at most); box_gone: until it is gone.
box_up() { for i in $(seq 1 $(scaled 50)); do xdotool search --onlyvisible --name '^File format error$' >/dev/null 2>&1 && return 0; sleep 0.1; done; return 1; }
box_gone() { for i in $(seq 1 $(scaled 50)); do xdotool search --onlyvisible --name '^File format error$' >/dev/null 2>&1 || return 0; sleep 0.1; done; return 1; }
"$program" "$book" & pid=$!
for i in $(seq 1 $(scaled 50)); do xdotool search --onlyvisible --name '^Kaputt$' >/dev/null 2>&1 && break; sleep 0.1; done
until_is 220 600 "#E0E0E0"
for n in 1 2; do
    xdotool key alt+w
    box_up && echo shown > "$out/box$n"
    # The page's background and its button's face (page 1 is grey there), left of its caption.
    echo "$(probe 220 600) $(probe 220 570)" > "$out/page$n"
    import -window root "$out/box$n.png"
    box=$(xdotool search --onlyvisible --name '^File format error$' 2>/dev/null | head -1)
    [ -n "$box" ] && xdotool windowfocus --sync "$box" 2>/dev/null
    xdotool key Return
    box_gone
    xdotool key alt+z
    until_is 220 600 "#E0E0E0" && echo back > "$out/back$n"
done
qmvrun_quit $pid "$out/exit"
INNER
xvfb_run_inner exit "$program" "$work/mp3.zqv" "$work"

for n in 1 2; do
    expect_eq "entry $n: the box shows" "$(cat "$work/box$n" 2>/dev/null)" "shown"
    expect_eq "entry $n: the page and its button are painted under the box" "$(cat "$work/page$n")" "#4080C0 #C0C0C0"
    expect_eq "entry $n: the page takes keys after the box" "$(cat "$work/back$n" 2>/dev/null)" "back"
done
expect_eq "Esc ends with 0" "$(cat "$work/exit")" "0"
[ $fail -eq 0 ] || cat "$work/log"

# The second book: a video (2 s blue, 1.9 s green, a last red frame) twice, its
# size taken and its rectangle kept, with a bar; MP3s of noise, 6 s and 1 s
# (22050 Hz mono, noise of two seeds), and one that is missing. Their decodings by mp3towav are the
# references of the recording.
if [ -x "$mp3towav" ] && command -v ffmpeg >/dev/null 2>&1; then
    ffmpeg -y -loglevel error -f lavfi -i "color=c=blue:s=64x48:r=10:d=2[a];color=c=green:s=64x48:r=10:d=1.9[b];color=c=red:s=64x48:r=10:d=0.1[c];[a][b][c]concat=n=3:v=1:a=0" \
        -c:v mjpeg -q:v 2 -pix_fmt yuvj420p "$work/film.avi" || { echo "ffmpeg failed"; exit 1; }
    for f in lang:6:7 kurz:1:11; do
        IFS=: read -r name seconds seed <<< "$f"
        ffmpeg -y -loglevel error -f lavfi -i "anoisesrc=d=$seconds:c=pink:r=22050:a=0.3:seed=$seed" -ac 1 -c:a libmp3lame \
            -b:a 64k "$work/$name.mp3" || { echo "ffmpeg failed"; exit 1; }
        "$mp3towav" "$work/$name.mp3" "$work/${name}_ref.wav" || { echo "mp3towav failed"; exit 1; }
    done
    mv "$work/lang.mp3" "$work/lang.MP3"
else
    echo "skip: ffmpeg or mp3towav missing"; exit 77
fi
# mp3segs.py REC [N [LEAST] [-- KEY1 [KEY2]]]: the recording as runs of the references, one a
# line: "lang FIRST END", "kurz FIRST END" (sample places in the reference, from its first
# sounding sample on), "gap FRAMES"; with N, waits (60 s at most) until N runs are there (the
# Nth at least LEAST samples long), pressing KEY1 (if not empty) before the wait and KEY2
# after it. mp3segs.py REC still MS: until the file has kept its size for MS milliseconds.
cat > "$work/mp3segs.py" <<'PY'
import array, os, subprocess, sys, time, wave
rec, d = sys.argv[1], os.path.dirname(sys.argv[0])
def size():
    return os.path.getsize(rec) if os.path.exists(rec) else -1
if sys.argv[2:3] == ["still"]:
    end, last, since = time.time() + 60, size(), time.time()
    while time.time() < end and time.time() - since < int(sys.argv[3]) / 1000:
        time.sleep(0.02)
        if size() != last: last, since = size(), time.time()
    sys.exit(0)
refs = {}
for name in ("lang", "kurz"):
    r = array.array("h", wave.open(os.path.join(d, name + "_ref.wav")).readframes(1 << 30))
    first = next(i for i, v in enumerate(r) if v)
    refs[name] = (r, r.tobytes(), first)
def common(a, b):
    """The length of the common start of two sample arrays (binary search on slices)."""
    lo, hi = 0, min(len(a), len(b))
    while lo < hi:
        mid = (lo + hi + 1) // 2
        if a[:mid] == b[:mid]: lo = mid
        else: hi = mid - 1
    return lo
def runs():
    try:
        s = array.array("h", wave.open(rec).readframes(1 << 30))
    except Exception:
        return []
    out, i, n = [], 0, len(s)
    while i < n:
        if s[i] == 0:
            j = i
            while j < n and s[j] == 0: j += 1
            out.append("gap %d" % (j - i)); i = j; continue
        found = None
        probe = s[i:i + 64].tobytes()
        for name, (r, rb, first) in refs.items():
            p = rb.find(probe)
            while p >= 0 and p % 2: p = rb.find(probe, p + 1)
            if p >= 0: found = (name, r, p // 2, first); break
        if not found or n - i < 64:
            out.append("other %d" % (n - i)); break
        name, r, k, first = found
        m = common(s[i:], r[k:])
        out.append("%s %d %d" % (name, k - first, k - first + m)); i += m
    return out
args, keys = (sys.argv[:sys.argv.index("--")], sys.argv[sys.argv.index("--") + 1:]) if "--" in sys.argv else (sys.argv, [])
want = int(args[2]) if len(args) > 2 else 0
least = int(args[3]) if len(args) > 3 else 0
def there():
    found = [x.split() for x in runs() if not x.startswith("gap")]
    return len(found) >= want and (least == 0 or int(found[want - 1][2]) - int(found[want - 1][1]) >= least)
# With keys, the first is pressed before the wait, the second as soon as it is over: no
# process starts between the sound and the key that answers it.
if keys and keys[0]:
    subprocess.run(["xdotool", "key", keys[0]])
end = time.time() + 60
while not there() and time.time() < end:
    time.sleep(0.02)
if len(keys) > 1:
    subprocess.run(["xdotool", "key", keys[1]])
print("\n".join(runs()))
PY
# Page at (192, 144). Video 2 at page (20, 100), video 3 at (240, 100), the bar's
# position row at page (20, 300), its thumb's track from screen x 232 to 500.
cat > "$work/ds.json" <<'JSON'
{"options": {"Title": "DS", "Flags": "0x0A", "Rect": [0, 0, 640, 480]},
 "pages": [
  {"PageId": 1, "Name": "Eins", "background": {"Kind": 2, "Color1": "0xE0E0E0"},
   "objects": [
    {"Kind": "DirectShow", "Id": 2, "StyleFlags": "0x104", "Rect": [20, 100, 220, 200], "data": {"Flags": "0x3002", "Path": "E:\\film.avi"}},
    {"Kind": "DirectShow", "Id": 3, "StyleFlags": "0x184", "Rect": [240, 100, 440, 200], "data": {"Flags": "0x3002", "Path": "E:\\film.avi"}},
    {"Kind": "MCI-Leiste", "Id": 10, "Rect": [20, 300, 320, 340], "data": {"Style": 256, "Buttons": "0x3F", "LinkedObject": 2, "PositionBarShown": 1}},
    {"Kind": "DirectShow", "Id": 4, "Rect": [460, 100, 500, 140], "data": {"Flags": "0x3004", "Path": "E:\\lang.MP3"}},
    {"Kind": "DirectShow", "Id": 5, "Rect": [460, 160, 500, 200], "data": {"Flags": "0x3005", "Path": "E:\\kurz.mp3"}},
    {"Kind": "DirectShow", "Id": 6, "Rect": [460, 220, 500, 260], "data": {"Flags": "0x3004", "Path": "E:\\fehlt.mp3"}},
    {"Kind": "Schalter", "Id": 20, "Rect": [20, 20, 80, 44], "data": {"Style": 0, "Caption": "&V", "actions": [{"Code": 4, "TargetId": 2, "Enabled": true}]}},
    {"Kind": "Schalter", "Id": 21, "Rect": [90, 20, 150, 44], "data": {"Style": 0, "Caption": "&B", "actions": [{"Code": 5, "TargetId": 2, "Enabled": true}]}},
    {"Kind": "Schalter", "Id": 22, "Rect": [160, 20, 220, 44], "data": {"Style": 0, "Caption": "&P", "actions": [{"Code": 0, "TargetId": 4, "Enabled": true}]}},
    {"Kind": "Schalter", "Id": 23, "Rect": [230, 20, 290, 44], "data": {"Style": 0, "Caption": "&A", "actions": [{"Code": 2, "TargetId": 4, "Enabled": true}]}},
    {"Kind": "Schalter", "Id": 24, "Rect": [300, 20, 360, 44], "data": {"Style": 0, "Caption": "&S", "actions": [{"Code": 1, "TargetId": 4, "Enabled": true}]}},
    {"Kind": "Schalter", "Id": 25, "Rect": [370, 20, 430, 44], "data": {"Style": 0, "Caption": "&E", "actions": [{"Code": 0, "TargetId": 5, "Enabled": true}]}},
    {"Kind": "Schalter", "Id": 26, "Rect": [440, 20, 500, 44], "data": {"Style": 0, "Caption": "&X", "actions": [{"Code": 1, "TargetId": 5, "Enabled": true}]}},
    {"Kind": "Schalter", "Id": 27, "Rect": [510, 20, 570, 44], "data": {"Style": 0, "Caption": "&F", "actions": [{"Code": 0, "TargetId": 6, "Enabled": true}]}}]}]}
JSON
xvfb_book "$zqvmake" ds

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
source "$QMVRUN_INNER" "$@"
runs() { "$py" "$out/mp3segs.py" "$out/ds.wav" "$@"; }
QMV_AUDIO="file:$out/ds.wav" "$program" "$book" & pid=$!
until_window '^DS$'
until_is 232 264 "#0013D2"
screen_still
# Video 2 at (212, 244) takes its 64 x 48; video 3 at (432, 244) keeps its 200 x 100.
echo "$(probe 270 280) $(probe 282 280) $(probe 630 340)" > "$out/sizes"
# To end, to start, and the thumb dragged to three quarters on the stopped video.
xdotool key alt+v
until_is 232 264 "#FF0A10" && echo red > "$out/to_end"
xdotool key alt+b
until_is 232 264 "#0013D2" && echo blue > "$out/to_start"
# The bar follows on its next tick: the thumb is at the start once the bar keeps still.
"$py" "$XWAIT" still "$wait_seconds" 1000 280 14 212 446 >/dev/null
xdotool mousemove 235 453 mousedown 1 mousemove 300 453 sleep 0.1 mousemove 400 453 sleep 0.1 mousemove 430 453 sleep 0.1 mouseup 1
until_is 232 264 "#007111" && echo green > "$out/sought"
# Left paused there: the bar keeps still for a second while the picture stays.
"$py" "$XWAIT" still "$wait_seconds" 1000 280 14 212 446 >/dev/null && echo "still $(probe 232 264)" > "$out/sought_later"
# The 6-s MP3: played, paused after a second, resumed to its end.
# (a second is 22050 samples)
runs 1 22050 -- alt+p alt+a >/dev/null
runs still 500
xdotool key alt+p
runs 2 >/dev/null
runs still 1500
runs > "$out/paused"
# Stopped after a second, played again.
runs 3 22050 -- alt+p alt+s >/dev/null
runs still 500
xdotool key alt+p
runs 4 >/dev/null
runs still 1500
runs > "$out/stopped"
# The endless 1-s MP3, stopped in its third run; the missing one.
runs 7 0 -- alt+e alt+x >/dev/null
runs still 1500
runs > "$out/endless"
xdotool key alt+f
runs still 1500
runs > "$out/missing"
xdotool search --onlyvisible --name '^(File format error|Invalid handle)$' >/dev/null 2>&1 && echo box > "$out/missing_box"
qmvrun_quit $pid "$out/ds_exit"
echo done > "$out/ds_done"
INNER
XVFB_SECONDS=200 xvfb_run_inner ds_done "$program" "$work/ds.zqv" "$work"

expect_eq "the video takes its own size, the one with style 0x80 keeps its rectangle" "$(cat "$work/sizes")" "#0013D2 #E0E0E0 #0013D2"
expect_eq "to end on the stopped video shows its last frame" "$(cat "$work/to_end" 2>/dev/null)" "red"
expect_eq "to start after it shows its first" "$(cat "$work/to_start" 2>/dev/null)" "blue"
expect_eq "the thumb dragged on the stopped video shows the frame sought" "$(cat "$work/sought" 2>/dev/null)" "green"
expect_eq "and leaves it paused there" "$(cat "$work/sought_later" 2>/dev/null)" "still #007111"
# run FILE N: the Nth run of a recording that is not a gap.
run() { grep -v '^gap' "$work/$1" | sed -n "$2p"; }
samples=$(python3 -c "import wave, array; r = array.array('h', wave.open('$work/lang_ref.wav').readframes(1 << 30)); print(len(r) - next(i for i, v in enumerate(r) if v))")
short=$(python3 -c "import wave, array; r = array.array('h', wave.open('$work/kurz_ref.wav').readframes(1 << 30)); print(len(r) - next(i for i, v in enumerate(r) if v))")
first=$(run paused 1); second=$(run paused 2)
expect_eq "the MP3 plays its decoding from its start" "$(echo "$first" | cut -d' ' -f1-2)" "lang 0"
expect_eq "paused and played, it goes on where it paused, to its end" \
    "$(( $(echo "$second" | cut -d' ' -f2) - $(echo "$first" | cut -d' ' -f3) )) $(echo "$second" | cut -d' ' -f3)" "0 $samples"
expect_eq "stopped after a second, it had played a part" "$(( $(run stopped 3 | cut -d' ' -f3) < samples ))" "1"
expect_eq "played after the stop, it starts at its first frame and plays whole" "$(run stopped 4)" "lang 0 $samples"
expect_eq "the endless MP3 plays again from its first frame" "$(run endless 5) $(run endless 6)" "kurz 0 $short kurz 0 $short"
# The stop lands in the third run, or in the fourth when it began meanwhile.
endless=$(grep -c '^kurz' "$work/endless")
expect_eq "stopped in its third run, the endless MP3 stays stopped" \
    "$([ "$endless" -ge 3 ] && [ "$endless" -le 4 ] && echo ok) $(grep -c '^kurz' "$work/missing")" "ok $endless"
expect_eq "a missing MP3 plays nothing and shows no box" \
    "$(grep -vc '^gap' "$work/missing") $(cat "$work/missing_box" 2>/dev/null)" "$(grep -vc '^gap' "$work/endless") "
expect_eq "Esc ends the second book with 0" "$(cat "$work/ds_exit")" "0"
[ $fail -eq 0 ] || cat "$work/log"
exit $fail
