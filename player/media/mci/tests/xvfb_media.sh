#!/bin/bash
# End-to-end check of the media page under Xvfb: the video's pixels change
# after a click on the control bar's play button; "play sound, wait, next
# page" turns the page only after the sound has played and the file sink
# holds exactly the sound's samples; the MIDI object writes non-silent audio.
# At its end the video keeps its last frame and the bar its end. On a small
# book of its own, a page whose video the backend cannot decode is painted when
# the "MCI" box shows, and takes keys after it. On a third book (sounds of a
# ramp whose every sample tells its place, and a CD image whose every sample
# tells its track): the symbols the file extension chooses, a repeating sound
# restarted from its start and not after a stop, a paused sound resumed where
# it stopped, a play refused while the sound is off releasing the action that
# waits for it, and CD track lists played in order, repeated, jumped and resumed.
# Exits 77 (skipped) when Xvfb or the X tools are missing.
set -u
program="$1"
book="$2"
zqvmake="$3"
source "$(dirname "$0")/../../../../scripts/xvfb-common.sh"
xvfb_setup "$program" "$book"
command -v python3 >/dev/null 2>&1 || { echo "skip: python3 missing"; exit 77; }
command -v ffmpeg >/dev/null 2>&1 || { echo "skip: ffmpeg missing"; exit 77; }
[ -x "$zqvmake" ] || { echo "zqvmake missing: $zqvmake"; exit 1; }

# A video whose picture nobody can decode (its codec tag is made up) beside a
# sound track that is fine; its page (blue) is reached from a grey one by Alt+W
# and left by Alt+Z. The video reports its errors.
ffmpeg -y -loglevel error -f lavfi -i color=c=red:s=64x48:d=2 -f lavfi -i sine=d=2 -c:v mjpeg -c:a pcm_u8 \
    -shortest "$work/gut.avi" || { echo "ffmpeg failed"; exit 1; }
python3 - "$work/gut.avi" "$work/kaputt.avi" <<'PY'
import sys
data = open(sys.argv[1], 'rb').read()
assert b'MJPG' in data
open(sys.argv[2], 'wb').write(data.replace(b'MJPG', b'QZQZ'))
PY
cat > "$work/kaputt.json" <<'JSON'
{"options": {"Title": "Kaputt", "Flags": "0x10A", "Rect": [0, 0, 640, 480]},
 "pages": [
  {"PageId": 1, "Name": "Eins", "background": {"Kind": 2, "Color1": "0xE0E0E0"},
   "objects": [{"Kind": "Schalter", "Id": 1, "Rect": [20, 20, 200, 60],
                "data": {"Style": 0, "Caption": "&Weiter", "actions": [{"Code": 11, "Param": 2, "Enabled": true}]}}]},
  {"PageId": 2, "Name": "Zwei", "background": {"Kind": 2, "Color1": "0xC08040"},
   "objects": [{"Kind": "Video", "Id": 2, "Rect": [300, 100, 460, 220],
                "data": {"Flags": "0x1005", "FileName": "E:\\kaputt.avi", "DeviceType": -1, "MediaFlags": "0x10"}},
               {"Kind": "Schalter", "Id": 3, "Rect": [20, 20, 200, 60],
                "data": {"Style": 0, "Caption": "&Zur\u00fcck", "actions": [{"Code": 11, "Param": 1, "Enabled": true}]}}]}]}
JSON
"$zqvmake" "$work/kaputt.json" "$work/kaputt.zqv" || { echo "zqvmake failed"; exit 1; }

# The walk book: sounds of a ramp (8000 Hz mono, sample i = 1000 + 2i) and a CD
# image of three two-second tracks (a sample of track k lies in [3000k, 3000k + 2000)); two
# seconds leave a pause on a loaded machine the time to land in the track it is meant for.
python3 - "$work" <<'PY'
import os, struct, sys, wave
d = sys.argv[1]
for name in ("ramp.wav", "RAMP2.WAV"):
    w = wave.open(os.path.join(d, name), "wb"); w.setnchannels(1); w.setsampwidth(2); w.setframerate(8000)
    w.writeframes(b"".join(struct.pack("<h", 1000 + 2 * i) for i in range(8000))); w.close()
open(os.path.join(d, "ramp.xyz"), "wb").write(open(os.path.join(d, "ramp.wav"), "rb").read())
sectors = 150
with open(os.path.join(d, "disc.bin"), "wb") as f:
    for k in (1, 2, 3):
        f.write(b"".join(struct.pack("<hh", v, v) for v in (3000 * k + 2 * (i % 1000) for i in range(sectors * 588))))
cue = 'FILE "disc.bin" BINARY\n'
for k in (1, 2, 3):
    cue += "  TRACK %02d AUDIO\n    INDEX 01 00:%02d:00\n" % (k, 2 * (k - 1))
open(os.path.join(d, "disc.cue"), "w").write(cue)
PY
cp "$(dirname "$book")/medien_lied.mid" "$work/lied.MID"
# wavsegs.py FILE ramp|cd [N [LEAST] [-- KEY1 [KEY2]]]: the recording as segments, one a line:
# "ramp FIRST END" (sample places), "trackK SECONDS FRAMES", "gap FRAMES"; with N, first waits
# (60 s at most, scaled) until N sounding segments are there (a ramp's Nth at least LEAST
# samples long; 0 for any), pressing KEY1 (if not empty) before the wait and KEY2 after it.
# wavsegs.py FILE still MS: until the file has kept its size for MS milliseconds (scaled).
cat > "$work/wavsegs.py" <<'PY'
import array, os, subprocess, sys, time, wave
path, mode = sys.argv[1], sys.argv[2]
# the waits scale like every wait of the checks (scripts/xvfb-common.sh)
factor = float(os.environ.get("QMV_WAIT_FACTOR") or 1)
def size():
    return os.path.getsize(path) if os.path.exists(path) else -1
if mode == "still":
    end, last, since = time.time() + 60 * factor, size(), time.time()
    while time.time() < end and time.time() - since < int(sys.argv[3]) * factor / 1000:
        time.sleep(0.02)
        if size() != last: last, since = size(), time.time()
    sys.exit(0)
# Segments found before done[1] (the start of the last one, which may still
# grow) are kept from one reading to the next: each reading scans only what
# came since, so a wait sees a new segment soon also when the file is long.
done = [[], 0]
def segs():
    try:
        w = wave.open(path)
        base = min(done[1], w.getnframes())
        w.setpos(base)
        s = array.array("h", w.readframes(1 << 30))[::w.getnchannels()]
    except Exception:
        return []
    # s holds the frames from base on; done[1] counts from the file's start.
    out, i, n = list(done[0]), done[1] - base, len(s)
    while i < n:
        done[0], done[1] = list(out), base + i
        j = i + 1
        if s[i] == 0:
            while j < n and s[j] == 0: j += 1
            out.append("gap %d" % (j - i))
        elif mode == "ramp":
            while j < n and s[j] == s[j - 1] + 2: j += 1
            out.append("ramp %d %d" % ((s[i] - 1000) // 2, (s[i] - 1000) // 2 + j - i))
        else:
            while j < n and s[j] // 3000 == s[i] // 3000 and s[j] != 0: j += 1
            out.append("track%d %.1f %d" % (s[i] // 3000, (j - i) / 44100, j - i))
        i = j
    return out
args, keys = (sys.argv[:sys.argv.index("--")], sys.argv[sys.argv.index("--") + 1:]) if "--" in sys.argv else (sys.argv, [])
want = int(args[3]) if len(args) > 3 else 0
least = int(args[4]) if len(args) > 4 else 0
def there():
    found = [x for x in segs() if not x.startswith("gap")]
    if len(found) < want: return False
    return least == 0 or int(found[want - 1].split()[2]) - int(found[want - 1].split()[1]) >= least
# With keys, the first is pressed once the recording so far is read, the second as soon
# as the wait is over: no process starts between the sound and the key that answers it.
if keys and keys[0]:
    segs()
    subprocess.run(["xdotool", "key", keys[0]])
end = time.time() + 60 * factor
while not there() and time.time() < end:
    time.sleep(0.01)
if len(keys) > 1:
    subprocess.run(["xdotool", "key", keys[1]])
print("\n".join(segs()))
PY
# Page 1 at (192, 144): symbols of sounds 2 to 8 and CDs 9, 10 on page row y 200,
# x 20 + 60 (n - 2); page 2 is blue.
cat > "$work/walk.json" <<'JSON'
{"options": {"Title": "Walk", "Flags": "0x0A", "Rect": [0, 0, 640, 480]},
 "pages": [
  {"PageId": 1, "Name": "Eins", "background": {"Kind": 2, "Color1": "0xE0E0E0"},
   "objects": [
    {"Kind": "Sound", "Id": 2, "Rect": [20, 200, 53, 234], "data": {"Flags": "0x1004", "FileName": "E:\\ramp.wav", "MediaFlags": "0x14"}},
    {"Kind": "Sound", "Id": 3, "Rect": [80, 200, 113, 234], "data": {"Flags": "0x1004", "FileName": "E:\\RAMP2.WAV"}},
    {"Kind": "Sound", "Id": 4, "Rect": [140, 200, 173, 234], "data": {"Flags": "0x1004", "FileName": "E:\\ramp.wav", "DeviceType": 4}},
    {"Kind": "Sound", "Id": 5, "Rect": [200, 200, 233, 234], "data": {"Flags": "0x1004", "FileName": "E:\\lied.MID"}},
    {"Kind": "Sound", "Id": 6, "Rect": [260, 200, 293, 234], "data": {"Flags": "0x1004", "FileName": "E:\\lied.MID", "DeviceType": 5}},
    {"Kind": "Sound", "Id": 7, "Rect": [320, 200, 353, 234], "data": {"Flags": "0x1004", "FileName": "E:\\ramp.xyz"}},
    {"Kind": "Sound", "Id": 8, "Rect": [380, 200, 413, 234], "data": {"Flags": "0x1000", "FileName": "E:\\ramp.wav"}},
    {"Kind": "CD-Audio", "Id": 9, "Rect": [440, 200, 473, 234], "data": {"Flags": "0x1004", "DeviceType": 6, "Tracks": [3, 1]}},
    {"Kind": "CD-Audio", "Id": 10, "Rect": [500, 200, 533, 234], "data": {"Flags": "0x1004", "DeviceType": 6, "Tracks": [2, 3], "MediaFlags": "0x14"}},
    {"Kind": "Schalter", "Id": 20, "Rect": [20, 20, 100, 44], "data": {"Style": 0, "Caption": "&P", "actions": [{"Code": 0, "TargetId": 2, "Enabled": true}]}},
    {"Kind": "Schalter", "Id": 21, "Rect": [110, 20, 190, 44], "data": {"Style": 0, "Caption": "&S", "actions": [{"Code": 1, "TargetId": 2, "Enabled": true}]}},
    {"Kind": "Schalter", "Id": 22, "Rect": [200, 20, 280, 44], "data": {"Style": 0, "Caption": "&Q", "actions": [{"Code": 0, "TargetId": 3, "Enabled": true}]}},
    {"Kind": "Schalter", "Id": 23, "Rect": [290, 20, 370, 44], "data": {"Style": 0, "Caption": "&A", "actions": [{"Code": 2, "TargetId": 3, "Enabled": true}]}},
    {"Kind": "Schalter", "Id": 24, "Rect": [380, 20, 460, 44], "data": {"Style": 0, "Caption": "&R", "actions": [{"Code": 3, "TargetId": 3, "Enabled": true}]}},
    {"Kind": "Schalter", "Id": 25, "Rect": [20, 60, 100, 84], "data": {"Style": 0, "Caption": "&O", "actions": [{"Code": 37, "Enabled": true}]}},
    {"Kind": "Schalter", "Id": 26, "Rect": [110, 60, 190, 84], "data": {"Style": 0, "Caption": "&W", "actions": [
        {"Code": 0, "TargetId": 3, "WaitForPrevious": 1, "Enabled": true}, {"Code": 11, "Param": 2, "WaitForPrevious": 1, "Enabled": true}]}},
    {"Kind": "Schalter", "Id": 27, "Rect": [200, 60, 280, 84], "data": {"Style": 0, "Caption": "&C", "actions": [{"Code": 0, "TargetId": 9, "Enabled": true}]}},
    {"Kind": "Schalter", "Id": 28, "Rect": [290, 60, 370, 84], "data": {"Style": 0, "Caption": "&D", "actions": [{"Code": 0, "TargetId": 10, "Enabled": true}]}},
    {"Kind": "Schalter", "Id": 29, "Rect": [380, 60, 460, 84], "data": {"Style": 0, "Caption": "&X", "actions": [{"Code": 1, "TargetId": 10, "Enabled": true}]}},
    {"Kind": "Schalter", "Id": 30, "Rect": [20, 100, 100, 124], "data": {"Style": 0, "Caption": "&V", "actions": [{"Code": 4, "TargetId": 9, "Enabled": true}]}},
    {"Kind": "Schalter", "Id": 31, "Rect": [110, 100, 190, 124], "data": {"Style": 0, "Caption": "&B", "actions": [{"Code": 2, "TargetId": 9, "Enabled": true}]}},
    {"Kind": "Schalter", "Id": 32, "Rect": [200, 100, 280, 124], "data": {"Style": 0, "Caption": "&E", "actions": [{"Code": 3, "TargetId": 9, "Enabled": true}]}}]},
  {"PageId": 2, "Name": "Zwei", "background": {"Kind": 2, "Color1": "0xC08040"}, "objects": []}]}
JSON
"$zqvmake" "$work/walk.json" "$work/walk.zqv" || { echo "zqvmake failed"; exit 1; }

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
source "$QMVRUN_INNER" "$@"
# The page is 640 x 480, centred at (192, 144); the video at page (40, 110).
# grass "#RRGGBB": green well above red and blue.
grass() { local c=${1#\#}; [ ${#c} -eq 6 ] && (( 16#${c:2:2} > 16#${c:0:2} + 50 && 16#${c:2:2} > 16#${c:4:2} + 50 )); }
# to_media: through "Objekte" and "Inhalt" to "Medien" (page #E0E8F0), then until the video's grass shows.
to_media() {
    qmvrun_feature m "#E0E8F0"
    for i in $(seq 1 $(scaled 40)); do grass "$(probe 300 360)" && return; sleep 0.1; done
}

if [ "$4" = demo ]; then
# 1: the bar's play button starts the video.
QMV_AUDIO=null "$program" "$book" & pid=$!
to_media
import -window root -crop 160x90+232+254 +repage "$out/before.png"
import -window root "$out/before_full.png"
xdotool mousemove 239 410 click 1
for i in $(seq 1 $(scaled 30)); do
    sleep 0.1
    import -window root -crop 160x90+232+254 +repage "$out/after.png"
    [ "$(compare -metric AE "$out/before.png" "$out/after.png" null: 2>&1 | cut -d' ' -f1)" -gt 500 ] 2>/dev/null && break
done
# The three seconds of the video are over once its sky is yellow and keeps its colour
# (ten frames a second, each sky another colour): its last frame and the bar's end stay.
sky=$(probe 382 264)
for i in $(seq 1 $(scaled 20)); do
    sleep 0.5
    last=$sky sky=$(probe 382 264)
    c=${sky#\#}; [ "$sky" = "$last" ] && [ ${#c} -eq 6 ] && (( 16#${c:0:2} > 16#${c:4:2} + 80 )) && break
done
probe 382 264 > "$out/end_sky"
import -window root "$out/end.png"
sleep 1
probe 382 264 > "$out/end_sky_later"
import -window root "$out/end_later.png"
qmvrun_quit $pid

# 4: the page with the video that cannot be decoded.
"$program" "$out/kaputt.zqv" & pid=$!
for i in $(seq 1 $(scaled 50)); do xdotool search --onlyvisible --name '^Kaputt$' >/dev/null 2>&1 && break; sleep 0.1; done
sleep 0.5
xdotool key alt+w
for i in $(seq 1 $(scaled 50)); do xdotool search --onlyvisible --name '^MCI$' >/dev/null 2>&1 && break; sleep 0.1; done
xdotool search --onlyvisible --name '^MCI$' >/dev/null 2>&1 && echo shown > "$out/bad_box"
probe 220 600 > "$out/bad_page"
import -window root "$out/bad.png"
box=$(xdotool search --onlyvisible --name '^MCI$' 2>/dev/null | head -1)
[ -n "$box" ] && xdotool windowfocus --sync "$box" 2>/dev/null
xdotool key Return
for i in $(seq 1 $(scaled 30)); do xdotool search --onlyvisible --name '^MCI$' >/dev/null 2>&1 || break; sleep 0.1; done
sleep 0.5
xdotool key alt+z
for i in $(seq 1 $(scaled 30)); do [ "$(probe 220 600)" = "#E0E0E0" ] && break; sleep 0.1; done
probe 220 600 > "$out/bad_back"
qmvrun_quit $pid

# 2: sound, then the next page.
QMV_AUDIO="file:$out/ton.wav" "$program" "$book" & pid=$!
to_media
# "COLOUR SIZE": the page, then the recording's size, until the next page shows; one
# process presses the key and reads both, so a loaded machine slows no start between.
"$py" - "$XWAIT" "$out/ton.wav" "$wait_seconds" > "$out/during" <<'PY'
import importlib.util, os, subprocess, sys, time
spec = importlib.util.spec_from_file_location("xwait", sys.argv[1])
xwait = importlib.util.module_from_spec(spec)
spec.loader.exec_module(xwait)
path, end = sys.argv[2], time.time() + float(sys.argv[3])
subprocess.run(["xdotool", "key", "alt+t"])
while time.time() < end:
    colour = xwait.probe(700, 600)
    print(colour, os.path.getsize(path) if os.path.exists(path) else 0, flush=True)
    if colour == "#D8E8F0": break
    time.sleep(0.02)
PY
# The size of the recording once the next page shows: the whole sound is in it.
until_is 700 600 "#D8E8F0" && stat -c %s "$out/ton.wav" > "$out/later"
qmvrun_quit $pid

# 3: the MIDI song.
QMV_AUDIO="file:$out/lied.wav" "$program" "$book" & pid=$!
to_media
xdotool key alt+l
# Until the recording holds sound (the sound font loads first), then a while more.
song_sounds() {
    "$py" - "$out/lied.wav" <<'PY'
import array, os, sys
data = open(sys.argv[1], "rb").read()[44:] if os.path.exists(sys.argv[1]) else b""
s = array.array("h", data[: len(data) // 2 * 2])
sys.exit(0 if max((abs(x) for x in s), default=0) > 1000 else 1)
PY
}
until_true song_sounds
sleep 1
qmvrun_quit $pid
fi
if [ "$4" = walk ]; then
# 5: the walk book's sounds. Symbols at screen y 344, x 212 + 60 (n - 2).
segs() { "$py" "$out/wavsegs.py" "$out/$1" "${@:2}"; }
QMV_AUDIO="file:$out/walk.wav" "$program" "$out/walk.zqv" & pid=$!
until_window '^Walk$'
screen_still
# Repeating sound 2: two whole runs and a third begun, then stopped.
segs walk.wav ramp 3 0 -- alt+p alt+s >/dev/null
segs walk.wav still 1500
segs walk.wav ramp > "$out/repeat"
# The symbols, on the page long built.
screen_still
for n in 3 4 5 6 7 8 9; do "$py" "$XWAIT" region 33 34 $((212 + 60 * (n - 2))) 344 > "$out/symbol$n"; done
"$py" "$XWAIT" region 33 34 212 544 > "$out/symbol_none"
# Sound 3 paused once a third of it has played, then resumed; "resumed" gets the two
# segments. A pause that lands after the sound's end on a loaded machine splits
# nothing, and the sound is played again (three times at most).
for attempt in 1 2 3; do
    before=$(segs walk.wav ramp | grep -vc '^gap')
    segs walk.wav ramp $((before + 1)) 2400 -- alt+q alt+a >/dev/null
    segs walk.wav still 500
    xdotool key alt+r
    segs walk.wav ramp $((before + 2)) >/dev/null
    segs walk.wav still 1200
    segs walk.wav ramp | grep -v '^gap' | tail -n +$((before + 1)) > "$out/resumed"
    [ "$(sed -n 1p "$out/resumed" | cut -d' ' -f3)" != 8000 ] && break
done
# Sound off: the play is refused and the action waiting for it goes on.
before=$(segs walk.wav ramp | grep -vc '^gap')
xdotool key alt+o
xdotool key alt+w
until_is 500 600 "#4080C0" && echo next > "$out/off_page"
segs walk.wav still 1200
echo $(( $(segs walk.wav ramp | grep -vc '^gap') - before )) > "$out/off"
qmvrun_quit $pid "$out/walk_exit"

# 6: CD track lists from the image.
QMV_CDAUDIO="$out/disc.cue" QMV_AUDIO="file:$out/cd.wav" "$program" "$out/walk.zqv" & pid=$!
until_window '^Walk$'
screen_still
xdotool key alt+c
segs cd.wav cd 2 >/dev/null
segs cd.wav still 1500
segs cd.wav cd > "$out/cd_list"
xdotool key alt+d
segs cd.wav cd 5 >/dev/null
xdotool key alt+x
segs cd.wav still 1500
segs cd.wav cd > "$out/cd_repeat"
# Jumps: on from entry 0, then on from the last entry back to entry 0.
segs cd.wav cd 6 0 -- alt+c alt+v >/dev/null
segs cd.wav cd 7 0 -- "" alt+v >/dev/null
segs cd.wav cd 9 >/dev/null
segs cd.wav still 1500
segs cd.wav cd > "$out/cd_jumps"
# cd_pause ENTRY TRACK FILE: the list paused once its entry ENTRY (the disc's TRACK) sounds,
# then resumed; FILE gets the sounding segments from the list's start. A pause that lands
# past the entry on a loaded machine splits another track or none, and the list is played
# again (five times at most).
cd_pause() {
    local before attempt
    for attempt in 1 2 3 4 5; do
        before=$(segs cd.wav cd | grep -vc '^gap')
        segs cd.wav cd $((before + 1 + $1)) 0 -- alt+c alt+b >/dev/null
        segs cd.wav still 500
        xdotool key alt+e
        segs cd.wav still 1500
        segs cd.wav cd | grep -v '^gap' | tail -n +$((before + 1)) > "$out/$3"
        echo "$attempt" > "$out/$3.tries"
        [ "$(cut -d' ' -f1 "$out/$3" | sed -n "$(($1 + 1)),$(($1 + 2))p" | uniq -d)" = "$2" ] && return
    done
}
# Paused in entry 0 (the disc's last track), and in entry 1 (track 1, track 2 after it on the disc).
cd_pause 0 track3 cd_resumed
cd_pause 1 track1 cd_resumed_inner
qmvrun_quit $pid "$out/cd_exit"
fi
echo done > "$out/done"
INNER
# The demo's parts (1 to 4) and the walk book's (5, 6) side by side, each on an
# Xvfb of its own; their findings come back into $work for the rows below.
half() {
    cp -p "$work"/../* "$work"/ 2>/dev/null
    XVFB_SECONDS=260 xvfb_run_inner done "$program" "$book" "$work" "$1"
}
demo_half() { half demo; }
walk_half() { half walk; }
xvfb_side_by_side demo_half walk_half
[ $fail -eq 0 ] || exit 1
cp -p "$work"/demo_half/* "$work"/walk_half/* "$work"/ 2>/dev/null

expect_gt "video pixels change after the bar's play" \
    "$(compare -metric AE "$work/before.png" "$work/after.png" null: 2>&1 | cut -d' ' -f1)" 500
# Frame 29's sky is yellow (red far above blue), frame 0's blue.
sky_yellow() { local c=${1#\#}; [ ${#c} -eq 6 ] && (( 16#${c:0:2} > 16#${c:4:2} + 80 )) && echo yellow || echo "not yellow ($1)"; }
expect_eq "the ended video shows its last frame" "$(sky_yellow "$(cat "$work/end_sky")")" "yellow"
expect_eq "the last frame stays" "$(sky_yellow "$(cat "$work/end_sky_later")")" "yellow"
# The position bar's row (the bar object at page (40, 240), 200 wide).
bar_strip() { signature "$1" 200 14 232 384; }
expect_eq "the bar stays where the video ended" "$(bar_strip "$work/end.png")" "$(bar_strip "$work/end_later.png")"
expect_ne "the bar is not back at its start" "$(bar_strip "$work/end.png")" "$(bar_strip "$work/before_full.png")"
expect_eq "the MCI box shows for the undecodable video" "$(cat "$work/bad_box" 2>/dev/null)" "shown"
expect_eq "its page is painted when the box shows" "$(cat "$work/bad_page")" "#4080C0"
expect_eq "the page takes keys after the box" "$(cat "$work/bad_back")" "#E0E0E0"
# Looks after the sound began and before the recording was whole: the sound still played.
expect_eq "page stays while the sound plays" \
    "$(awk -v whole="$(stat -c %s "$work/ton.wav")" '$2 > 44 && $2 < whole {print $1}' "$work/during" 2>/dev/null | sort -u | tr '\n' ' ')" "#E0E8F0 "
expect_eq "next page after the sound" "$(cat "$work/later" 2>/dev/null)" "$(stat -c %s "$work/ton.wav")"
media="$(dirname "$book")"
expect_eq "sound file holds the source samples" "$(python3 - "$media/medien_ton.wav" "$work/ton.wav" <<'PY'
import sys, wave
a = wave.open(sys.argv[1]).readframes(1 << 30)
b = wave.open(sys.argv[2]).readframes(1 << 30)
print("same" if a == b else "differ %d %d" % (len(a), len(b)))
PY
)" "same"
peak=$(python3 - "$work/lied.wav" <<'PY'
import sys, wave, array
w = wave.open(sys.argv[1])
s = array.array('h', w.readframes(1 << 30))
print(max((abs(x) for x in s), default=0))
PY
)
expect_gt "MIDI object writes sound" "${peak:-0}" 1000
# The walk book.
sym() { cat "$work/symbol$1"; }
expect_eq "an upper-case .WAV chooses the wave symbol of a stored wave device" "$(sym 3)" "$(sym 4)"
expect_eq "an upper-case .MID chooses the MIDI symbol of a stored sequencer" "$(sym 5)" "$(sym 6)"
expect_ne "wave and MIDI symbols differ" "$(sym 3)" "$(sym 5)"
expect_eq "an extension not in the table shows no symbol" "$(sym 7)" "$(sym _none)"
expect_eq "a sound without flag 0x4 shows no symbol" "$(sym 8)" "$(sym _none)"
expect_ne "a CD object shows its symbol" "$(sym 9)" "$(sym _none)"
# sounding FILE N: the Nth sounding segment of a recording.
sounding() { grep -v '^gap' "$work/$1" | sed -n "$2p"; }
expect_eq "a repeating sound plays whole" "$(sounding repeat 1)" "ramp 0 8000"
expect_eq "and again from its start" "$(sounding repeat 2)" "ramp 0 8000"
expect_eq "stopped in its third run, it does not start again" \
    "$(grep -vc '^gap' "$work/repeat") $(sounding repeat 3 | cut -d' ' -f1-2)" "3 ramp 0"
paused=$(sed -n 1p "$work/resumed"); resumed=$(sed -n 2p "$work/resumed")
expect_eq "the paused sound played from its start" "$(echo "$paused" | cut -d' ' -f1-2)" "ramp 0"
expect_eq "resumed, it goes on to its end" "$(echo "$resumed" | cut -d' ' -f1,3)" "ramp 8000"
step=$(( $(echo "$resumed" | cut -d' ' -f2) - $(echo "$paused" | cut -d' ' -f3) ))
# The pause reads the position, then stops: what plays between the two (a moment, longer
# on a loaded machine) plays again; nothing is skipped. 8 samples a millisecond.
[ "$step" -ge -200 ] && [ "$step" -le 0 ] || echo "paused: $paused; resumed: $resumed"
expect_eq "resumed where it stopped: nothing skipped, at most 25 ms replayed" "$(( step >= -200 && step <= 0 ))" "1"
expect_eq "a play refused while the sound is off lets the waiting action go on" "$(cat "$work/off_page" 2>/dev/null)" "next"
expect_eq "and plays nothing" "$(cat "$work/off")" "0"
expect_eq "Esc ends the walk book with 0" "$(cat "$work/walk_exit")" "0"
# tracks FILE FROM TO: the tracks of sounding segments FROM to TO, in one line.
tracks() { grep -v '^gap' "$work/$1" | sed -n "$2,$3p" | cut -d' ' -f1 | tr '\n' ' '; }
expect_eq "a CD list plays its tracks in its order, once" "$(grep -v '^gap' "$work/cd_list" | cut -d' ' -f1,2 | tr '\n' ' ')" "track3 2.0 track1 2.0 "
expect_eq "a repeating CD list starts again at its first entry" "$(tracks cd_repeat 3 5)" "track2 track3 track2 "
expect_eq "stopped, it does not go on" "$(grep -vc '^gap' "$work/cd_repeat")" "5"
expect_eq "to end moves on from entry 0, and from the last entry back to entry 0" \
    "$(tracks cd_jumps 6 9)" "track3 track1 track3 track1 "
expect_eq "the jumped list ends after its last entry without repeat" "$(grep -vc '^gap' "$work/cd_jumps")" "9"
# One track is 88200 frames; the pause keeps its place to a CD sector (588 frames).
one_track() { sed -n "$2,$(($2 + 1))p" "$work/$1" | awk '{s += $3} END {d = s - 88200; print (d <= 588 && d >= -588) ? "one track" : s " frames"}'; }
expect_eq "a paused CD track goes on where it stopped" "$(tracks cd_resumed 1 9)" "track3 track3 track1 "
expect_eq "the two parts of the paused track make one track" "$(one_track cd_resumed 1)" "one track"
expect_eq "a track paused in the list's second entry goes on to its own end, then the list ends" \
    "$(tracks cd_resumed_inner 1 9)" "track3 track1 track1 "
expect_eq "the two parts of the second entry make one track" "$(one_track cd_resumed_inner 2)" "one track"
# What a failure of the rows above needs to be read: the tries and the segments of the last.
for f in cd_resumed cd_resumed_inner; do
    echo "$f: $(cat "$work/$f.tries" 2>/dev/null) tries; $(grep -v '^gap' "$work/$f" | tr '\n' ';')"
done
expect_eq "Esc ends the CD run with 0" "$(cat "$work/cd_exit")" "0"
exit $fail
