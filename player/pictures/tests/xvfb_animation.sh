#!/bin/bash
# End-to-end check of the animations under Xvfb, with a probe of the FLC
# object recorded at 50 frames a second or more (probe_record.py).
# On the demo's animation page: after "Abspielen" the FLC shows its frames
# (as animdump writes them) one after the other in the film's order (a frame
# the loaded screen showed too briefly to be seen is stepped over only where
# the time allows it), with a median frame interval (the player's own trace,
# QMV_TRACE) of the file's speed
# (150 ms) within 5 %; "Pause" and "Stopp" hold the frame from the last change
# after the key; "Pause", then "Abspielen" goes on at the next frame; "Stopp",
# then "Abspielen" starts at the first frame (where a stop taken late held
# frame 0, the player's trace tells); the ABP and GIF objects change; a double click on the slide
# symbol opens the overview with its thumbnails in their cells; Esc closes it;
# "Inhalt" leads back to the contents.
# On a book of its own: the FLC without loop ends on its last frame and stays
# there; played before a waiting page change, the page changes when its run
# ends; a damaged FLC (cut inside a frame) ends its run and its waiting page
# change goes on; an animated bitmap on a page scrolled by the mouse wheel goes
# on at its scrolled place and leaves no copy behind.
# A third book, of lists and films made here: loop counts, frame delays,
# pause, stop and hide of a film, an FLI of speed 0, the loop option (below).
# A fourth, of slide containers made here: the overview's grid, selection,
# viewer, keys, damaged containers and frame styles (below).
# Exits 77 (skipped) when Xvfb or the X tools are missing.
set -u
program="$1"
book="$2"
animdump="$3"
zqvmake="$4"
source "$(dirname "$0")/../../../scripts/xvfb-common.sh"
xvfb_setup "$program" "$book"
[ -x "$animdump" ] || { echo "animdump missing: $animdump"; exit 1; }
[ -x "$zqvmake" ] || { echo "zqvmake missing: $zqvmake"; exit 1; }
media="$(dirname "$book")"
export RECORD="$(dirname "$0")/probe_record.py"

cat > "$work/frame_gaps.py" <<'PY'
# frame_gaps TRACE KIND [ID]: from the player's trace (its own clock), the time
# from each frame an animation of KIND ("flx", "abp") draws to the next one, as
# (frame, ms) when ID is given, else ms; a run of actions (a key's play, pause or
# stop) between two frames starts over.
def frame_gaps(trace, kind, ident=None):
    gaps, last = [], {}
    for line in open(trace):
        f = line.split()
        if len(f) >= 2 and f[1] == "run":
            last = {}
        elif len(f) == 5 and f[1:3] == ["anim", kind]:
            obj, frame, t = f[3], int(f[4].split("=")[1]), int(f[0])
            if obj in last:
                gaps.append(t - last[obj][1] if ident is None else (last[obj][0], t - last[obj][1]))
            if ident is None or obj == "id=%d" % ident:
                last[obj] = (frame, t)
    return gaps
PY
# for the verdicts' python
export PYTHONPATH="$work"

# The slide overviews run beside the other two parts (below), each on an Xvfb
# of its own; the two parts that record the screen at 50 frames a second run
# one after the other.
# The demo's animation page and the book of its own.
demo_part() {
# The FLC's frames as animdump writes them: the colour at (20, 40) of each.
"$animdump" "$media/anim_film.flc" "$work/frames" > /dev/null || { echo "FAIL animdump"; exit 1; }
for bmp in "$work"/frames/frame-*.bmp; do
    convert "$bmp" -crop 1x1+20+40 -depth 8 txt:- | tail -1 | grep -o '#[0-9A-F]\{6\}'
done > "$work/want"

# The book of its own, beside copies of the demo's files (drive E: is its folder):
# page 1 (#F0F0E0) with the FLC without loop and a copy cut inside frame 6;
# page 3 (#20A020), which both waiting page changes lead to; page 2 (#C02020)
# with the ABP list, taller than the screen so that it scrolls.
cp "$media/anim_film.flc" "$media/anim_bilder.abp" "$work/"
python3 - "$work/anim_film.flc" "$work/anim_defekt.flc" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
pos = struct.unpack_from("<I", data, 80)[0]
for _ in range(6):
    pos += struct.unpack_from("<I", data, pos)[0]
open(sys.argv[2], "wb").write(data[:pos + 20])
PY
cat > "$work/check.json" <<'JSON'
{"options": {"Title": "Animationsprobe", "Flags": "0x108A", "Rect": [0, 0, 640, 480]},
 "pages": [
  {"PageId": 1, "Name": "Filme", "background": {"Kind": 2, "Color1": "0xE0F0F0"},
   "objects": [
    {"Kind": 3, "Id": 10, "Name": "Film", "Rect": [40, 110, 160, 200],
     "data": {"FileName": "E:\\anim_film.flc", "Options": "0x20"}},
    {"Kind": 3, "Id": 11, "Name": "Defekt", "Rect": [200, 110, 320, 200],
     "data": {"FileName": "E:\\anim_defekt.flc", "Options": "0x20"}},
    {"Kind": "Schalter", "Id": 20, "Rect": [40, 230, 200, 266],
     "data": {"Style": 0, "Caption": "Ab&spielen",
              "actions": [{"Code": 0, "TargetId": 10, "Enabled": true}]}},
    {"Kind": "Schalter", "Id": 21, "Rect": [220, 230, 380, 266],
     "data": {"Style": 0, "Caption": "&Weiter",
              "actions": [{"Code": 0, "TargetId": 10, "Enabled": true, "WaitForPrevious": 1},
                          {"Code": 11, "Param": 3, "Enabled": true, "WaitForPrevious": 1}]}},
    {"Kind": "Schalter", "Id": 22, "Rect": [400, 230, 560, 266],
     "data": {"Style": 0, "Caption": "&Defekt",
              "actions": [{"Code": 0, "TargetId": 11, "Enabled": true, "WaitForPrevious": 1},
                          {"Code": 11, "Param": 3, "Enabled": true, "WaitForPrevious": 1}]}}]},
  {"PageId": 2, "Name": "Rollen", "background": {"Kind": 2, "Color1": "0x2020C0"},
   "options": {"Flags": "0x10AA", "Rect": [0, 0, 640, 2000]},
   "objects": [
    {"Kind": 10, "Id": 30, "Name": "ABP", "Rect": [300, 300, 380, 360],
     "data": {"FileName": "E:\\anim_bilder.abp", "Flags": "0x3000"}},
    {"Kind": "Schalter", "Id": 31, "Rect": [40, 20, 200, 56],
     "data": {"Style": 0, "Caption": "Ab&spielen",
              "actions": [{"Code": 0, "TargetId": 30, "Enabled": true}]}}]},
  {"PageId": 3, "Name": "Ende", "background": {"Kind": 2, "Color1": "0x20A020"},
   "objects": [
    {"Kind": "Schalter", "Id": 40, "Rect": [40, 20, 200, 56],
     "data": {"Style": 0, "Caption": "&Zurück", "actions": [{"Code": 11, "Param": 1, "Enabled": true}]}},
    {"Kind": "Schalter", "Id": 41, "Rect": [220, 20, 380, 56],
     "data": {"Style": 0, "Caption": "&Rollen", "actions": [{"Code": 11, "Param": 2, "Enabled": true}]}}]}]}
JSON
"$zqvmake" "$work/check.json" "$work/check.zqv" > /dev/null || { echo "zqvmake failed"; exit 1; }

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
source "$QMVRUN_INNER" "$@"
mark() { echo "$1 $(date +%s%3N)" >> "$out/marks"; }
# record FILE POINTS...: the probe recording in the background ($rec, 120 s at
# most, ended by stop_record), once its first sample is in.
record() {
    "$XVFB_PY" "$RECORD" 120 "$@" & rec=$!
    local end=$((SECONDS + 60))
    while [ ! -s "$1" ] && [ $SECONDS -lt $end ]; do sleep 0.05; done
}
stop_record() { kill $rec 2>/dev/null; wait $rec 2>/dev/null; }
# lines FILE: lines the recording FILE holds so far.
lines() { wc -l < "$1"; }
# until_recorded FILE COMMAND...: until COMMAND (an awk program over FILE's
# samples) prints 1, 60 s at most.
until_recorded() {
    local file="$1" end=$((SECONDS + 60))
    shift
    while [ $SECONDS -lt $end ]; do
        [ "$("$@" < "$file")" = 1 ] && return 0
        sleep 0.05
    done
    return 1
}
# wait_frame FILE INDICES: until the FLC probe (the recording's first point) shows
# one of the film's frames INDICES.
wait_frame() {
    local colours="" k
    for k in $2; do colours="$colours $(sed -n "$((k + 1))p" "$out/want")"; done
    until_recorded "$1" awk -v c="$colours" 'END { n = split(c, w, " "); f = 0
        for (i = 1; i <= n; i++) if ($2 == w[i]) f = 1; print f }'
}
# wait_changes FILE FROM K: until the recording FILE shows K changes of its first
# point after its line FROM.
wait_changes() {
    until_recorded "$1" awk -v from="$2" -v k="$3" 'NR > from { if (seen && $2 != p) n++; p = $2; seen = 1 }
        END { print (n >= k) ? 1 : 0 }'
}
# wait_hold FILE FROM MS: until the first point of the recording FILE has
# kept its colour for MS milliseconds after its line FROM (the key): the pause
# or stop has taken effect.
wait_hold() {
    until_recorded "$1" awk -v from="$2" -v ms="$3" 'NR > from { if (!seen || $2 != p) since = $1; p = $2; seen = 1; last = $1 }
        END { print (seen && last - since >= ms) ? 1 : 0 }'
}
# shots PREFIX GEOMETRY [PART]: a screenshot of GEOMETRY (WxH+X+Y) into
# PREFIX1.png, then into PREFIX2.png until it differs from the first in PART
# (WxH+X+Y inside the shot; the whole shot without it), 30 s at most (no
# PREFIX2.png then).
shots() {
    local part="${3:-}" end=$((SECONDS + 30)) first
    sig() { convert "$1" ${part:+-crop "$part" +repage} -format "%#" info:; }
    import -window root -crop "$2" +repage "$out/${1}1.png"
    first=$(sig "$out/${1}1.png")
    while [ $SECONDS -lt $end ]; do
        import -window root -crop "$2" +repage "$out/${1}2.png"
        [ "$(sig "$out/${1}2.png")" != "$first" ] && return 0
        sleep 0.05
    done
    rm -f "$out/${1}2.png"
}
# The page is 640 x 480 at (192, 144); page background #F0F0E0 at (700, 600).
QMV_TRACE="$out/anim.trace" QMV_AUDIO=null "$program" "$book" & pid=$!
qmvrun_feature a "#F0F0E0"
probe 700 600 > "$out/page"
record "$out/rec-demo" 252,294
# The FLC's left third at page (60, 150): 20 frames, paused in the middle of
# the film until the frame has held for 1.5 s; 8 frames more; stopped, held
# for 1.5 s; played again for 3 frames.
mark play; at=$(lines "$out/rec-demo"); xdotool key alt+s
wait_changes "$out/rec-demo" "$at" 20
wait_frame "$out/rec-demo" "4 5 6 7"; mark pause; at=$(lines "$out/rec-demo"); xdotool key alt+p
wait_hold "$out/rec-demo" "$at" 1500
mark resume; at=$(lines "$out/rec-demo"); xdotool key alt+s
wait_changes "$out/rec-demo" "$at" 8
wait_frame "$out/rec-demo" "2 3 4 5"; mark stop; at=$(lines "$out/rec-demo"); xdotool key alt+t
wait_hold "$out/rec-demo" "$at" 1500
mark replay; at=$(lines "$out/rec-demo"); xdotool key alt+s
wait_changes "$out/rec-demo" "$at" 3
stop_record
# The ABP and GIF areas.
shots abp 80x60+382+254
shots gif 60x60+602+254
xdotool key alt+t
# The slide symbol at page (40, 300): a double click opens the overview, whose
# first thumbnail lies at (60, 60).
xdotool mousemove 252 464 click --repeat 2 --delay 80 1
until_is 700 600 "#C0C0C0"
until_is 60 60 "#DC2828"
until_is 310 60 "#2850DC"
import -window root "$out/overview.png"
xdotool key Escape
until_is 700 600 "#F0F0E0"
probe 700 600 > "$out/closed"
# "Inhalt" leads back to the contents (#D8E8F0), as on every feature page.
qmvrun_key_from alt+i 700 600 "#F0F0E0" "#D8E8F0"
probe 700 600 > "$out/contents"
qmvrun_quit $pid

# The book of its own: the FLCs at page (60, 150) and (220, 150), the page at (500, 440).
QMV_TRACE="$out/check.trace" QMV_AUDIO=null "$program" "$out/check.zqv" & pid=$!
until_window '^Animationsprobe$'
until_is 692 584 "#F0F0E0"
record "$out/rec-end" 252,294 692,584
# The run without loop is over when its last frame has held for 1.5 s.
last=$(tail -1 "$out/want")
mark end-play; at=$(lines "$out/rec-end"); xdotool key alt+s
until_recorded "$out/rec-end" awk -v from="$at" -v c="$last" 'NR > from { if (!seen || $2 != p) since = $1; p = $2; seen = 1; t = $1 }
    END { print (p == c && t - since >= 1500) ? 1 : 0 }'
# "Weiter" plays the film again, then turns to page 3 (#20A020).
mark end-next; at=$(lines "$out/rec-end"); xdotool key alt+w
until_recorded "$out/rec-end" awk -v from="$at" 'NR > from && $3 == "#20A020" { f = 1 } END { print f + 0 }'
stop_record
xdotool key alt+z
until_is 692 584 "#F0F0E0"
record "$out/rec-damaged" 412,294 692,584
mark damaged; at=$(lines "$out/rec-damaged"); xdotool key alt+d
until_recorded "$out/rec-damaged" awk -v from="$at" 'NR > from && $3 == "#20A020" { f = 1 } END { print f + 0 }'
stop_record
# Page 2 (#C02020) is taller than the screen, at screen (192, 0): its list at page
# (300, 300), until it shows; play the list, then three wheel steps down over the
# page, until the list has left its place.
xdotool key alt+r
until_is 692 584 "#C02020"
until_not 532 330 "#C02020"
import -window root "$out/scroll0.png"
xdotool key alt+s
xdotool mousemove 692 500
xdotool click --repeat 3 --delay 200 5
until_is 520 470 "#C02020"
shots scroll 1024x768+0+0 300x768+442+0
n=$(ls "$out"/scroll[1-9]*.png | wc -l)
for k in 1 2 3 4; do [ -f "$out/scroll$k.png" ] || cp "$out/scroll$n.png" "$out/scroll$k.png"; done
qmvrun_quit $pid
echo done > "$out/done"
INNER
XVFB_SECONDS=420 xvfb_run_inner done "$program" "$book" "$work"

expect_eq "animation page shown" "$(cat "$work/page")" "#F0F0E0"

verdicts=$(python3 - "$work" <<'PY'
import statistics, sys
work = sys.argv[1]
from frame_gaps import frame_gaps
want = open(work + "/want").read().split()
n, speed = len(want), 150
half, late = speed // 2, speed
marks = dict((l.split()[0], int(l.split()[1])) for l in open(work + "/marks"))

def load(name, col=0):
    rows = [l.split() for l in open(work + "/" + name)]
    return [(int(r[0]), r[1 + col]) for r in rows if len(r) > 1 + col]

# changes: (time, colour, time of the sample before) of each change of colour.
def changes(samples, start, end):
    out, last, lt = [], None, 0
    for t, c in samples:
        if start <= t < end and last is not None and c != last:
            out.append((t, c, lt))
        last, lt = c, t
    return out

def at(samples, t):
    c = samples[0][1]
    for s, v in samples:
        if s > t:
            break
        c = v
    return c

def say(name, ok, detail):
    print("%s|%s|%s" % (name, "ok" if ok else "FAIL", detail))

idx = lambda c: want.index(c) if c in want else -1


# What the player guarantees: it draws every frame of the film in its order, the
# first at once on "Abspielen" from the start, the next one 150 ms after the key
# (after "Pause", "Abspielen"), and each frame at least half its time (75 ms)
# after the one before. The screen may show a drawn frame late (a loaded
# machine), so a frame drawn shortly before the next may never be seen: allowing
# a frame up to one frame time (150 ms) to show, a change may step over as many
# frames as the time since the last frame seen allows, two at most.
def run(samples, mark, end, base, first):
    """Judges the changes in [mark, end) of a run: from frame 0 drawn at the key
    when `first` ("Abspielen" from the start), else going on after frame `base`
    (the held one). Returns (steps judged, steps not judged, faults, frames seen,
    frames the run has gone through up to the last one seen)."""
    pos, prev, lo = None, base, mark
    judged, unjudged, faults, seen = 0, 0, [], []
    for t, c, before in changes(samples, mark, end):
        i = idx(c)
        if i < 0:
            faults.append((prev, c)); continue
        if pos is None:
            j = i if first else (i - base) % n
            ok, room = j > 0 or first, 0
        else:
            d = (i - prev) % n
            j = pos + d
            # the frames stepped over were drawn after the last one seen, each 75 ms
            # apart, and each was gone within 150 ms: at most two in a row unseen
            room = min((t - lo) // half, 1 + late // half)
            ok = 1 <= d <= max(room, 1)
        earliest = mark if j == 0 else mark + speed + half * (j - 1)
        if not ok or earliest > t:
            faults.append((prev, i))
            # judged on from the frame seen, as if it were the next one
            j = (pos or 0) + 1
            earliest = min(earliest, t)
        elif room >= n - 1:
            unjudged += 1
        else:
            judged += 1
        seen.append(i)
        pos, prev = j, i
        lo = max(before - late, earliest)
    return judged, unjudged, faults, seen, pos or 0

demo = load("rec-demo")
span = (demo[-1][0] - demo[0][0]) / 1000.0
rate = len(demo) / span if span > 0 else 0
say("probe recorded at 50 frames a second or more", rate >= 50, "%.0f a second" % rate)
foreign = sorted(set(c for _, c in demo if c not in want))
say("FLC probe shows only the film's frames", not foreign, " ".join(foreign[:3]))

end = demo[-1][0] + 1
# A pause or stop took effect at the last change after its key.
def effect(key, until):
    ch = changes(demo, key, until)
    return ch[-1][0] if ch else key
paused, stopped_at = effect(marks["pause"], marks["resume"]), effect(marks["stop"], marks["replay"])
held = idx(at(demo, marks["resume"] - 5))
stopped = idx(at(demo, marks["replay"] - 5))
runs = [run(demo, marks["play"], paused + 1, idx(at(demo, marks["play"] - 5)), True),
        run(demo, marks["resume"], stopped_at + 1, held, False),
        run(demo, marks["replay"], end, stopped, True)]
judged = sum(r[0] for r in runs)
unseen = sum(r[1] for r in runs)
faults = [f for r in runs for f in r[2]]
intervals = frame_gaps(work + "/anim.trace", "flx")
say("FLC frames one after the other", judged >= 20 and not faults,
    "%d steps, %d not judged, out of order %s" % (judged, unseen, faults[:3]))
median = statistics.median(intervals) if intervals else 0
say("median FLC frame interval is the file's 150 ms within 5 % (the player's clock)",
    len(intervals) >= 20 and abs(median - speed) <= 0.05 * speed,
    "%.1f ms over %d intervals" % (median, len(intervals)))

# Held: no change for 1.5 s (ten frame times) from the last change after the key
# up to "Abspielen"; a film that goes on changes every 150 ms.
hold = 1500
after_key = len(changes(demo, marks["pause"], paused + 1))
say("Pause holds the frame", marks["resume"] - paused >= hold and held >= 0,
    "held %d ms from the last change, %d change(s) after the key" % (marks["resume"] - paused, after_key))
# The first change after "Abspielen": the run's frame j (counted from the held
# frame, or from frame 0 for a start), seen at t, can be drawn by then.
def first_step(mark, until, base, first):
    ch = changes(demo, mark, until)[:1]
    if not ch or idx(ch[0][1]) < 0:
        return False, [idx(c) for _, c, _ in changes(demo, mark, until)[:2]]
    t, i = ch[0][0], idx(ch[0][1])
    j = i if first else (i - base) % n
    earliest = mark if j == 0 else mark + speed + half * (j - 1)
    return (j > 0 or first) and earliest <= t, [idx(c) for _, c, _ in changes(demo, mark, until)[:2]]
ok, after = first_step(marks["resume"], stopped_at + 1, held, False)
say("Pause, then Abspielen goes on at the next frame", ok, "held %d, then %s" % (held, after))
after_key = len(changes(demo, marks["stop"], stopped_at + 1))
say("Stopp holds the frame", marks["replay"] - stopped_at >= hold,
    "held %d ms from the last change, %d change(s) after the key" % (marks["replay"] - stopped_at, after_key))
# On the player's trace: the frames the FLC drew after its last "Abspielen" (the
# one after "Stopp"), and the one it drew last before it.
def replay_frames(ident=2010):
    last, before, frames = -1, -1, []
    for line in open(work + "/anim.trace"):
        f = line.split()
        if len(f) >= 6 and f[1] == "run" and f[3] == "code=0" and f[5] == "target=%d" % ident:
            before, frames = last, []
        elif len(f) == 5 and f[1:4] == ["anim", "flx", "id=%d" % ident]:
            last = int(f[4].split("=")[1])
            frames.append(last)
    return before, frames
ok, after = first_step(marks["replay"], end, stopped, True)
drawn_before, drawn = replay_frames()
# A stop the loaded machine took late can hold frame 0: the screen then shows
# no change at the start, and the trace tells the first frame from the next.
ok = ok and drawn[:2] == [0, 1] and stopped >= 0 and (after[:2] == [1, 2] if stopped == 0 else len(after) >= 2)
say("Stopp, then Abspielen starts at the first frame", ok,
    "stopped at %d (drawn %d), then %s, drawn %s" % (stopped, drawn_before, after, drawn[:3]))

# The runs without loop: from frame 0 on, in order, without going round.
def once(samples, mark, until):
    _, _, faults, seen, ahead = run(samples, mark, until, idx(at(samples, mark - 5)), True)
    return faults, seen, ahead

rec = load("rec-end")
page = load("rec-end", 1)
faults, seen, ahead = once(rec, marks["end-play"], marks["end-next"])
last = idx(at(rec, marks["end-next"] - 5))
say("FLC without loop runs once and ends on its last frame", not faults and ahead == n - 1 and last == n - 1,
    "frames %s, showing %d%s" % (seen, last, ", out of order %s" % faults[:3] if faults else ""))
# "Weiter" plays it again; the page turns once its last frame is drawn.
turn = [t for t, c, _ in changes(page, marks["end-next"], rec[-1][0] + 1) if c == "#20A020"]
end_seen = [t for t, c, _ in changes(rec, marks["end-next"], turn[0] if turn else rec[-1][0] + 1) if idx(c) == n - 1]
faults, seen, ahead = once(rec, marks["end-next"], turn[0] if turn else rec[-1][0] + 1)
ok = bool(turn) and bool(end_seen) and not faults and turn[0] - end_seen[-1] <= 2000
say("the waiting page change goes on when the run ends", ok,
    "frames %s, page changed %s ms after the last frame" %
    (seen, turn[0] - end_seen[-1] if turn and end_seen else "never"))

rec = load("rec-damaged")
page = load("rec-damaged", 1)
turn = [t for t, c, _ in changes(page, marks["damaged"], rec[-1][0] + 1) if c == "#20A020"]
faults, seen, ahead = once(rec, marks["damaged"], turn[0] if turn else rec[-1][0] + 1)
say("damaged FLC runs up to its damaged frame", not faults and ahead == 5 and seen[-1:] == [5],
    "frames %s%s" % (seen, ", out of order %s" % faults[:3] if faults else ""))
say("damaged FLC ends its run and its waiting page change goes on", bool(turn),
    "page changed %s ms after the play" % (turn[0] - marks["damaged"] if turn else "never"))
PY
)
while IFS='|' read -r name result detail; do
    if [ "$result" = ok ]; then echo "ok $name ($detail)"; else echo "FAIL $name: $detail"; fail=1; fi
done <<< "$verdicts"

distinct() { local n=0 a b; for a in "$@"; do for b in "$@"; do
    [ "$a" \< "$b" ] && [ "$(compare -metric AE "$a" "$b" null: 2>&1 | cut -d' ' -f1)" != "0" ] && n=$((n+1)); done; done; echo $n; }
expect_gt "ABP object changes" "$(distinct "$work"/abp*.png)" 0
expect_gt "GIF object changes" "$(distinct "$work"/gif*.png)" 0

# Overview: style 2 frames; slides 1, 2 landscape, 3 portrait; their discs at the cell centres.
expect_eq "overview thumbnail 1" "$(pixel "$work/overview.png" 60 60)" "220,40,40"
expect_eq "overview thumbnail 2" "$(pixel "$work/overview.png" 185 60)" "40,160,60"
expect_eq "overview thumbnail 3" "$(pixel "$work/overview.png" 310 60)" "40,80,220"
expect_eq "Esc closes the overview" "$(cat "$work/closed")" "#F0F0E0"
expect_eq "Inhalt (Alt+I) leads back to the contents" "$(cat "$work/contents")" "#D8E8F0"

# Page 2 lies at x 192 on the screen: the list's box (what is not page colour
# between page x 250 and 550) before the scroll and in four shots after it: one
# box no larger than the list, moved up with the page, whose frames go on.
box() { convert "$1" -crop 300x768+442+0 +repage -fuzz 4% -trim -format "%w %h %X %Y" info: | tr -d '+'; }
read -r w0 h0 x0 y0 <<< "$(box "$work/scroll0.png")"
read -r w1 h1 x1 y1 <<< "$(box "$work/scroll1.png")"
read -r w2 h2 x2 y2 <<< "$(box "$work/scroll2.png")"
echo "list boxes: ${w0}x${h0}+${x0}+${y0} ${w1}x${h1}+${x1}+${y1} ${w2}x${h2}+${x2}+${y2}"
small() { [ "$1" -gt 10 ] && [ "$1" -le 80 ] && [ "$2" -gt 10 ] && [ "$2" -le 60 ] && echo yes; }
expect_eq "the list shows before the scroll" "$(small "$w0" "$h0")" "yes"
expect_eq "one place of the list after the scroll, no copy left behind" "$(small "$w1" "$h1")$(small "$w2" "$h2")" "yesyes"
expect_eq "the list moved up with the page" "$([ $((y0 - y1)) -ge 100 ] && [ $((y0 - y2)) -ge 100 ] && echo yes)" "yes"
frames=$(for k in 1 2 3 4; do signature "$work/scroll$k.png" 300 768 442 0; echo; done | sort -u | wc -l)
echo "list frames the player drew: $(grep -c " anim abp id=30 " "$work/check.trace" 2>/dev/null)"
expect_gt "the list's frames go on at its scrolled place" "$frames" 1
[ $fail -eq 0 ] || cat "$work/log"
}

# --- A book of lists and films of its own (files made here), recorded at
# 50 frames a second or more: an ABP list with loop count 2 shows its frames
# 0 1 2 0 1 2, each for its own delay, then stays on its last frame and its
# waiting page change goes on; a list with loop count 0 does not play; a list
# with loop count 3 stopped in its second pass plays two more passes; an FLC
# (looping, so it still plays whenever the keys come) after a pause and a
# stop goes on at its next frame; hidden while it plays,
# then shown, it stays playing: a play is ignored, and after a stop a play
# starts at its first frame; an FLI of speed 0 steps every 71 ms;
# an FLC with the loop option never ends its run, so its waiting page change
# never comes; a GIF's second image shows at its own place. ---
films_part() {
films="$work/films"
mkdir -p "$films"
python3 - "$films" "$(dirname "$0")/../../../scripts/anim-gif.py" <<'PY'
import struct, sys
out = sys.argv[1]
COLOURS = [(0xC0, 0x30, 0x30), (0x30, 0xC0, 0x30), (0x30, 0x30, 0xC0), (0xC0, 0xC0, 0x30), (0x30, 0xC0, 0xC0),
           (0xC0, 0x30, 0xC0)]
W, H = 60, 40
def abp(path, loops, frames):
    d = b"ABP\0" + bytes([1, 0]) + struct.pack("<ih", loops, len(frames)) + b"\0" + struct.pack("<hhI", W, H, 0)
    d += b"\0" + struct.pack("<II", 0, 0xFFFFFF)
    stride = (3 * W + 3) // 4 * 4
    for k, delay in frames:
        r, g, b = COLOURS[k]
        row = bytes((b, g, r)) * W
        block = struct.pack("<IiiHHIIiiII", 40, W, H, 1, 24, 0, stride * H, 2953, 2953, 0, 0)
        block += (row + bytes(stride - len(row))) * H
        d += struct.pack("<Iiiiii", 0, 0, 0, 0, 0, delay) + bytes([0, 0, 3, 0, 1]) + struct.pack("<I", 0) + bytes(39)
        d += struct.pack("<I", 18 + len(block)) + b"BM" + struct.pack("<I", len(block) + 40) + bytes(8) + block
    open(path, "wb").write(d)
def chunk(kind, body):
    return struct.pack("<IH", len(body) + 6, kind) + body
def frame(chunks):
    body = b"".join(chunks)
    return struct.pack("<IHH8x", len(body) + 16, 0xF1FA, len(chunks)) + body
def flic(path, magic, speed, frames):
    # colour k is palette entry k + 1; every frame a literal picture, then the ring frame
    pal = struct.pack("<H", 1) + bytes([1, len(COLOURS)]) + b"".join(bytes(c) for c in COLOURS)
    body = [frame([chunk(4, pal), chunk(16, bytes([frames[0] + 1]) * (W * H))])]
    body += [frame([chunk(16, bytes([k + 1]) * (W * H))]) for k in frames[1:] + frames[:1]]
    head = bytearray(128)
    struct.pack_into("<IHHHHHH", head, 0, 128 + sum(map(len, body)), magic, len(frames), W, H, 8, 3)
    if magic == 0xAF11:
        struct.pack_into("<H", head, 16, speed)
    else:
        struct.pack_into("<I", head, 16, speed)
        struct.pack_into("<I", head, 80, 128)
    open(path, "wb").write(bytes(head) + b"".join(body))
abp(out + "/zwei.abp", 2, [(0, 150), (1, 450), (2, 300)])
abp(out + "/null.abp", 0, [(0, 150), (1, 150), (2, 150)])
abp(out + "/drei.abp", 3, [(0, 800), (1, 800), (2, 800)])
flic(out + "/film.flc", 0xAF12, 200, [0, 1, 2, 3, 4, 5])
flic(out + "/schleife.flc", 0xAF12, 120, [0, 1, 2, 3])
flic(out + "/schnell.fli", 0xAF11, 0, [0, 1, 2, 3])
# A GIF of the list's size: a whole first image (palette entry 1), a 20 x 20 second one
# at (20, 0) (entry 2); each frame is drawn alone over the page.
# its encoder alone: under another module name the script does not run
encoder = {"__name__": "anim_gif"}
exec(open(sys.argv[2]).read(), encoder)
gif = bytearray(b"GIF89a" + struct.pack("<HHBBB", W, H, 0xF7, 0, 0))
gif += bytes([0, 0, 0]) + bytes(COLOURS[3]) + bytes(COLOURS[4]) + bytes(3 * 253)
for left, top, w, h, entry in ((0, 0, W, H, 1), (20, 0, 20, 20, 2)):
    gif += b"\x21\xF9\x04\x00" + struct.pack("<H", 15) + b"\x00\x00"
    gif += b"\x2C" + struct.pack("<HHHHB", left, top, w, h, 0) + b"\x08" + encoder["frame_data"](entry, w * h)
open(out + "/versatz.gif", "wb").write(bytes(gif) + b"\x3B")
PY
# Page 1 (#F0F0E0): lists A, B, C and films E, F at page y 40..80; page 2
# (#20A020) with film D; page 3 (#2020A0). Probes at page (70 + 100 k, 60).
button() { printf '{"Kind": "Schalter", "Id": %d, "Rect": [%d, %d, %d, %d], "data": {"Style": 0, "Caption": "%s", "actions": [%s]}}' "$@"; }
play() { printf '{"Code": %d, "TargetId": %d, "Enabled": true, "WaitForPrevious": %d}' "$@"; }
cat > "$films/films.json" <<JSON
{"options": {"Title": "Listenprobe", "Flags": "0x108A", "Rect": [0, 0, 640, 480]},
 "pages": [
  {"PageId": 1, "background": {"Kind": 2, "Color1": "0xE0F0F0"}, "objects": [
    {"Kind": 10, "Id": 10, "Rect": [40, 40, 100, 80], "data": {"FileName": "E:\\\\zwei.abp"}},
    {"Kind": 10, "Id": 11, "Rect": [140, 40, 200, 80], "data": {"FileName": "E:\\\\null.abp"}},
    {"Kind": 10, "Id": 12, "Rect": [240, 40, 300, 80], "data": {"FileName": "E:\\\\drei.abp"}},
    {"Kind": 10, "Id": 16, "Rect": [340, 40, 400, 80], "data": {"FileName": "E:\\\\versatz.gif"}},
    {"Kind": 3, "Id": 14, "Rect": [440, 40, 500, 80], "data": {"FileName": "E:\\\\film.flc", "Options": "0x24"}},
    {"Kind": 3, "Id": 15, "Rect": [540, 40, 600, 80], "data": {"FileName": "E:\\\\schnell.fli", "Options": "0x24"}},
    $(button 20 20 300 100 330 "&Zwei" "$(play 0 10 1), {\"Code\": 11, \"Param\": 2, \"Enabled\": true, \"WaitForPrevious\": 1}"),
    $(button 21 120 300 200 330 "&Null" "$(play 0 11 0)"),
    $(button 22 220 300 300 330 "&Drei" "$(play 0 12 0)"),
    $(button 23 320 300 400 330 "&Halt" "$(play 1 12 0)"),
    $(button 24 20 360 100 390 "&Abspielen" "$(play 0 14 0)"),
    $(button 25 120 360 200 390 "&Pause" "$(play 2 14 0)"),
    $(button 26 220 360 300 390 "S&topp" "$(play 1 14 0)"),
    $(button 27 320 360 400 390 "&Verbergen" "$(play 17 14 0)"),
    $(button 28 420 360 500 390 "&Einblenden" "$(play 18 14 0)"),
    $(button 29 20 420 100 450 "&Flink" "$(play 0 15 0), $(play 0 16 0)"),
    $(button 30 120 420 200 450 "&Genug" "$(play 1 15 0), $(play 1 16 0)")]},
  {"PageId": 2, "background": {"Kind": 2, "Color1": "0x20A020"}, "objects": [
    {"Kind": 3, "Id": 13, "Rect": [340, 40, 400, 80], "data": {"FileName": "E:\\\\schleife.flc", "Options": "0x24"}},
    $(button 31 20 300 100 330 "&Schleife" "$(play 0 13 1), {\"Code\": 11, \"Param\": 3, \"Enabled\": true, \"WaitForPrevious\": 1}")]},
  {"PageId": 3, "background": {"Kind": 2, "Color1": "0xA02020"}, "objects": []}]}
JSON
make_book "$zqvmake" "$films/films.json" "$films/films.zqv"

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
source "$QMVRUN_INNER" "$@"
mark() { echo "$1 $(date +%s%3N)" >> "$out/marks2"; }
until_recorded() {
    local file="$1" end=$((SECONDS + 60))
    shift
    while [ $SECONDS -lt $end ]; do
        [ "$("$@" < "$file")" = 1 ] && return 0
        sleep 0.05
    done
    return 1
}
lines() { wc -l < "$1"; }
# press NAME KEY: marks NAME, keeps the recording's length in $at, presses KEY.
press() { mark "$1"; at=$(lines "$out/rec"); xdotool key "$2"; }
# changes COLUMN FROM K: until column COLUMN of the recording has changed K times after its line FROM.
changes() {
    until_recorded "$out/rec" awk -v c="$1" -v from="$2" -v k="$3" 'NR > from { if (seen && $c != p) n++; p = $c; seen = 1 }
        END { print (n >= k) ? 1 : 0 }'
}
# held COLUMN FROM MS: until column COLUMN has kept its colour MS ms after line FROM.
held() {
    until_recorded "$out/rec" awk -v c="$1" -v from="$2" -v ms="$3" 'NR > from { if (!seen || $c != p) since = $1; p = $c; seen = 1; last = $1 }
        END { print (seen && last - since >= ms) ? 1 : 0 }'
}
QMV_TRACE="$out/films.trace" "$program" "$book" & pid=$!
until_window '^Listenprobe$'
until_is 262 204 "#C03030"
until_is 662 204 "#C03030"
# Columns: 2 list A, 3 list B, 4 list C, 5 film E, 6 fli F, 7 the page, 8 film D on
# page 2 (the GIF on page 1: 9 inside its second image, 10 outside).
"$XVFB_PY" "$RECORD" 150 "$out/rec" 262,204 362,204 462,204 662,204 762,204 692,584 562,204 562,194 537,189 & rec=$!
end=$((SECONDS + 60)); while [ ! -s "$out/rec" ] && [ $SECONDS -lt $end ]; do sleep 0.05; done
xdotool mousemove 692 584
press fli alt+f
changes 6 "$at" 24
press fli-stop alt+g
held 6 "$at" 500
press null alt+n
held 3 "$at" 1500
# The stop comes in the second pass: timed by the player's trace (four frames
# drawn), not by the recording, which a loaded machine can hold back.
n=$(traced "$out/films.trace" " anim abp id=12 ")
press drei alt+d
until_traced "$out/films.trace" " anim abp id=12 " $((n + 4))
press halt alt+h
held 4 "$at" 1000
press drei2 alt+d
# The passes left change the list at least twice (a late key on a busy machine
# must not let the hold below pass before the play).
changes 4 "$at" 2
held 4 "$at" 1500
press film alt+a
changes 5 "$at" 2
press pause alt+p
held 5 "$at" 800
press stopp alt+t
held 5 "$at" 800
press weiter alt+a
changes 5 "$at" 2
mark hide; xdotool key alt+v
until_is 662 204 "#F0F0E0"
at=$(lines "$out/rec"); held 5 "$at" 500
mark show; xdotool key alt+e
until_not 662 204 "#F0F0E0"
at=$(lines "$out/rec"); held 5 "$at" 600
press replay alt+a
held 5 "$at" 1000
press restart alt+t
xdotool key alt+a
changes 5 "$at" 2
xdotool key alt+t
mark zwei; xdotool key alt+z
until_is 692 584 "#20A020"
until_is 562 204 "#C03030"
press schleife alt+s
changes 8 "$at" 10
mark schleife-end
kill $rec 2>/dev/null; wait $rec 2>/dev/null
qmvrun_quit $pid "$out/exit2"
INNER
XVFB_SECONDS=240 xvfb_run_inner exit2 "$program" "$films/films.zqv" "$work"

verdicts=$(python3 - "$work" <<'PY'
import statistics, sys
work = sys.argv[1]
from frame_gaps import frame_gaps
C = ["#C03030", "#30C030", "#3030C0", "#C0C030", "#30C0C0", "#C030C0"]
marks = dict((l.split()[0], int(l.split()[1])) for l in open(work + "/marks2"))
rows = [l.split() for l in open(work + "/rec")]
rows = [(int(r[0]), r[1:]) for r in rows if len(r) == 10]
def changes(col, start, end):
    out, last = [], None
    for t, cs in rows:
        if start <= t < end and last is not None and cs[col] != last:
            out.append((t, cs[col]))
        if t < end:
            last = cs[col]
    return out
def at(col, t):
    c = rows[0][1][col]
    for s, cs in rows:
        if s > t:
            break
        c = cs[col]
    return c
def say(name, ok, detail):
    print("%s|%s|%s" % (name, "ok" if ok else "FAIL", detail))
idx = lambda c: C.index(c) if c in C else -1

end = rows[-1][0] + 1

# F: FLI of speed 0 at 71 ms a frame, in its order.
ch = changes(4, marks["fli"], marks["fli-stop"])
seq = [idx(c) for _, c in ch]
steps = [(b - a) % 4 for a, b in zip(seq, seq[1:])]
say("FLI of speed 0 shows its frames in its order", len(steps) >= 20 and steps.count(1) >= 0.9 * len(steps) and 0 not in steps,
    "%d changes, frames %s" % (len(ch), seq[:8]))
gaps = [g for _, g in frame_gaps(work + "/films.trace", "flx", 15)]
say("FLI of speed 0 steps every 71 ms (the player's clock)", len(gaps) >= 20 and abs(statistics.median(gaps) - 71) <= 7,
    "median %s ms over %d" % (statistics.median(gaps) if gaps else "-", len(gaps)))
# G: the GIF's second image at its own place (20, 0), alone over the page.
inside = set(c for t, cs in rows if marks["fli"] <= t < marks["fli-stop"] for c in [cs[7]])
outside = set(c for t, cs in rows if marks["fli"] <= t < marks["fli-stop"] for c in [cs[8]])
say("GIF images at their own places", inside == {C[3], C[4]} and outside == {C[3], "#F0F0E0"},
    "inside the second image %s, outside %s" % (sorted(inside), sorted(outside)))
# B: loop count 0.
say("list with loop count 0 does not play", not changes(1, marks["null"], marks["drei"]) and at(1, marks["drei"]) == C[0],
    "changes %s" % changes(1, marks["null"], marks["drei"])[:3])
# C: loop count 3, stopped in its second or third pass (where the key comes on a
# busy machine): the play runs the passes left, on the player's trace.
def runs(ident):
    """The frames list IDENT drew after each play of it, up to its next stop or play."""
    out, cur = [], None
    for line in open(work + "/films.trace"):
        f = line.split()
        if len(f) >= 6 and f[1] == "run" and f[5] == "target=%d" % ident and f[3] in ("code=0", "code=1"):
            cur = [] if f[3] == "code=0" else None
            if cur is not None:
                out.append(cur)
        elif cur is not None and f[1:4] == ["anim", "abp", "id=%d" % ident]:
            cur.append(int(f[4].split("=")[1]))
    return out
plays = runs(12)
before, after = (plays + [[], []])[:2]
passes = before.count(0)
left = 4 - passes
say("loop count 3, stopped in its second or third pass: the play runs the passes left, then the last frame stays",
    len(plays) == 2 and passes in (2, 3) and len(before) < 9 and after == [0, 1, 2] * left and at(2, marks["film"]) == C[2],
    "before the stop %s (pass %d), after the play %s" % (before, passes, after))
# E: pause, stop, play: goes on at the next frame; hidden while playing, shown: play is
# ignored until a stop, then starts at the first frame.
def resumed(ident=14):
    """On the trace: the frame film IDENT drew last before the play after its
    pause and stop, and the frames it drew after that play."""
    seen, last, before, frames = [], -1, -1, None
    for line in open(work + "/films.trace"):
        f = line.split()
        if len(f) >= 6 and f[1] == "run" and f[5] == "target=%d" % ident:
            if frames is not None:
                break
            seen.append(f[3])
            if seen[-3:] == ["code=2", "code=1", "code=0"]:
                before, frames = last, []
        elif len(f) == 5 and f[1:4] == ["anim", "flx", "id=%d" % ident]:
            last = int(f[4].split("=")[1])
            if frames is not None:
                frames.append(last)
    return before, frames or []
held = idx(at(3, marks["weiter"] - 5))
nxt = [idx(c) for _, c in changes(3, marks["weiter"], marks["hide"])]
before, drawn = resumed()
# Held on frame 0 (a pause the loaded machine took late), the screen shows frame 1
# next either way; the trace tells the next frame from a new start. The trace
# counts the ring frame, which shows frame 0 again, as 6; after it comes 1.
say("FLC: after a pause and a stop, play goes on at the next frame",
    held >= 0 and nxt[:1] == [(held + 1) % 6] and before % 6 == held and drawn[:1] == [before % 6 + 1],
    "held %d, then %s, drawn %d, then %s" % (held, nxt[:3], before, drawn[:3]))
shown = idx(at(3, marks["replay"] - 5))
still = [idx(c) for _, c in changes(3, marks["replay"], marks["restart"])]
say("FLC hidden while playing and shown again: it stays playing, a play is ignored", shown >= 0 and not still,
    "shown %d, after the play %s" % (shown, still[:3]))
nxt = [idx(c) for _, c in changes(3, marks["restart"], marks["zwei"])]
want = ([0] if shown != 0 else []) + [1]
say("FLC hidden and shown: after a stop, play starts at the first frame", nxt[:len(want)] == want,
    "shown %d, then %s" % (shown, nxt[:3]))
# A: loop count 2, delays 150, 450, 300; its waiting page change after the last frame's delay.
ch = changes(0, marks["zwei"], end)
page = [t for t, c in changes(5, marks["zwei"], end) if c == "#20A020"]
seq = [idx(c) for t, c in ch if not page or t < page[0]]
times = [t for t, c in ch if not page or t < page[0]] + page[:1]
# Each frame falls due its predecessors' delays after the run's start, on the
# player's clock (the start itself is not traced: the schedule is placed at its
# earliest draw): most frames on time, and none shown for less than half its
# delay (a frame drawn late on a loaded machine shortens the next ones down to
# that, which keeps the run's pace).
want = {0: 150, 1: 450, 2: 300}
draws = []
for line in open(work + "/films.trace"):
    f = line.split()
    if len(f) == 5 and f[1:4] == ["anim", "abp", "id=10"]:
        draws.append((int(f[4].split("=")[1]), int(f[0])))
offsets, due = [], 0
for i, (k, t) in enumerate(draws):
    if i > 0:
        due += want.get(draws[i - 1][0], 0)
    offsets.append(t - draws[0][1] - due)
lateness = [o - min(offsets) for o in offsets] if offsets else []
shortest = [draws[i + 1][1] - t - want.get(k, 0) // 2 for i, (k, t) in enumerate(draws[:-1])]
ok_delays = {k for k, _ in draws} == set(want) and bool(lateness) and statistics.median(lateness) <= 30 and \
    min(shortest, default=0) >= -5
say("list with loop count 2: frames 0 1 2 0 1 2, then its waiting page change", seq == [1, 2, 0, 1, 2] and bool(page),
    "frames %s, page %s" % (seq, "changed" if page else "not changed"))
# the last frame, on the player's clock: from when it was drawn to the page change
last, drawn = 0, None
for line in open(work + "/films.trace"):
    f = line.split()
    if f[1:4] == ["anim", "abp", "id=10"]:
        drawn = int(f[0])
    elif f[1:3] == ["page", "2"] and drawn is not None:
        last = int(f[0]) - drawn
        break
say("each list frame falls due after its predecessors' own delays, the last one stays until the run ends",
    ok_delays and last >= 0.8 * want[2],
    "frames %s drawn %s ms late, last frame %d ms" % ([k for k, _ in draws], lateness, last))
# D (page 2): the loop option never ends the run; the waiting page change stays away.
ch = changes(6, marks["schleife"], marks["schleife-end"] + 1)
say("FLC with the loop option goes round and never ends its run", len(ch) >= 10 and at(5, marks["schleife-end"]) == "#20A020",
    "%d changes, page %s" % (len(ch), at(5, marks["schleife-end"])))
PY
)
while IFS='|' read -r name result detail; do
    if [ "$result" = ok ]; then echo "ok $name ($detail)"; else echo "FAIL $name: $detail"; fail=1; fi
done <<< "$verdicts"
expect_eq "QMVRUN exit status (lists and films)" "$(cat "$work/exit2")" "0"
[ $fail -eq 0 ] || cat "$work/log"
}

# --- Slide overviews of containers made here (book "Diaprobe"): 50 slides
# (frame style 2, names shown, slide 3 portrait, slide 5 without thumbnail)
# fill 8 columns and 7 rows with thumbnails in their boxes; a click selects a
# slide (its frame in the selection colour), a click right of the last column
# selects none; a double click on a slide opens its picture in the viewer;
# Page Up on the first row keeps the view, Down / Up / Page Down scroll by a row
# (the range is one row); Enter and Esc close the overview. A container of
# version 2 opens nothing; one whose third item has a wrong signature shows two
# slides, and its frame style 12 draws as style 0; an object without its symbol
# flag shows no symbol but opens; names are drawn only with container flag 0x2. ---
slides_part() {
slides="$work/slides"
mkdir -p "$slides"
python3 - "$slides" <<'PY'
import struct, sys
out = sys.argv[1]
def colour(i):
    return (40 + 4 * i, 200 - 3 * i, 100 + (i * 37) % 120)
def block(w, h, rgb):
    stride = (3 * w + 3) // 4 * 4
    row = bytes((rgb[2], rgb[1], rgb[0])) * w
    return struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, stride * h, 2953, 2953, 0, 0) + (row + bytes(stride - len(row))) * h
def item(name, thumb, signature=0x006874C5):
    d = struct.pack("<H", len(name)) + name.encode("cp1252") + struct.pack("<I", signature)
    if thumb is None:
        return d + struct.pack("<H", 0)
    b = block(*thumb)
    # the stored size field is the block + 40, as the book's persistence writes it
    return d + struct.pack("<H", 1) + b"BM" + struct.pack("<I", len(b) + 40) + bytes(8) + b
def container(name, version, flags, style, items):
    head = struct.pack("<HIIHH", version, flags, 0x00FF00FF, style, len(items))
    open(out + "/" + name, "wb").write(head + b"".join(items))
items = [item("E:\\dia%d.bmp" % (i + 1), None if i == 4 else (40, 60, colour(i)) if i == 2 else (60, 40, colour(i)))
         for i in range(50)]
container("fuenfzig", 1, 3, 2, items)
container("version2", 2, 3, 2, items[:3])
container("defekt", 1, 3, 12, items[:2] + [item("E:\\dia3.bmp", (60, 40, colour(2)), 0x006874C6)] + items[3:5])
container("stil0", 1, 3, 0, items[:2])
container("ohnenamen", 1, 1, 2, items[:3])
b = block(300, 200, (0x30, 0xA0, 0x30))
open(out + "/dia1.bmp", "wb").write(b"BM" + struct.pack("<IHHI", 14 + len(b), 0, 0, 54) + b)
PY
cat > "$slides/dia.json" <<'JSON'
{"options": {"Title": "Diaprobe", "Flags": "0x108A", "Rect": [0, 0, 640, 480]},
 "pages": [
  {"PageId": 1, "background": {"Kind": 2, "Color1": "0xE0F0F0"}, "objects": [
    {"Kind": 13, "Id": 1, "Rect": [20, 20, 60, 61], "data": {"Flags": "0x1001", "FileName": "E:\\fuenfzig"}},
    {"Kind": 13, "Id": 2, "Rect": [100, 20, 140, 61], "data": {"Flags": "0x1001", "FileName": "E:\\version2"}},
    {"Kind": 13, "Id": 3, "Rect": [180, 20, 220, 61], "data": {"Flags": "0x1001", "FileName": "E:\\defekt"}},
    {"Kind": 13, "Id": 4, "Rect": [260, 20, 300, 61], "data": {"Flags": "0x1000", "FileName": "E:\\ohnenamen"}},
    {"Kind": 13, "Id": 5, "Rect": [340, 20, 380, 61], "data": {"Flags": "0x1001", "FileName": "E:\\stil0"}}]}]}
JSON
make_book "$zqvmake" "$slides/dia.json" "$slides/dia.zqv"

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
source "$QMVRUN_INNER" "$@"
page="#F0F0E0"
probes_file="$out/dia-probes"
windows() { xdotool search --onlyvisible --name '^QMVRUN$' 2>/dev/null | wc -l; }
# open_overview X Y: a double click on the symbol at (X, Y), until the grey
# right of the last column (x 1000 to the scroll bar) shows.
open_overview() { xdotool mousemove "$1" "$2" click --repeat 2 --delay 80 1; until_is 1004 300 "#C0C0C0"; }
"$program" "$book" & pid=$!
until_window '^Diaprobe$'
until_is 692 584 "$page"
screen_still
probes symbols 232 184 472 184
# Version 2: nothing opens.
xdotool mousemove 312 184 click --repeat 2 --delay 80 1
screen_still 1000
echo "$(windows) $(probe 692 584)" > "$out/dia-version2"
open_overview 232 184
screen_still
import -window root "$out/dia-fifty.png"
probes cells 15 60 60 15 350 60 310 15 560 60 60 685 1004 60
# Select slide 2, then slide 4, then nothing.
xdotool mousemove 185 60 click 1
until_is 125 60 "#FF00FF"
xdotool mousemove 435 60 click 1
until_is 375 60 "#FF00FF"
probes selected 125 60 375 60
xdotool mousemove 1004 60 click 1
until_not 375 60 "#FF00FF"
probes unselected 125 60 375 60
# Slide 1's picture in the viewer, closed by Enter; slide 2 has no picture file.
xdotool mousemove 60 60 click --repeat 2 --delay 80 1
until_is 512 384 "#30A030" && echo shown > "$out/dia-viewer"
xdotool mousemove 600 600 key Return
until_not 512 384 "#30A030"
xdotool mousemove 185 60 click --repeat 2 --delay 80 1
screen_still 1000
echo "$(windows) $(probe 512 384)" > "$out/dia-missing"
# Keys, the pointer on the overview.
xdotool mousemove 600 600 key Prior
screen_still 1000
probes page-up 60 685
xdotool key Down
until_is 60 685 "#E838C4"
probes down 60 685 60 560
xdotool key Up
until_is 60 685 "#C8508C"
xdotool key Next
until_is 60 685 "#E838C4"
probes page-down 60 685 60 560
xdotool key Return
until_is 692 584 "$page" && echo Enter >> "$out/dia-closed"
# Third item damaged, frame style 12; then style 0 with the same two slides.
open_overview 392 184
screen_still
import -window root "$out/dia-defekt.png"
xdotool key Escape
until_is 692 584 "$page" && echo Esc >> "$out/dia-closed"
open_overview 552 184
screen_still
import -window root "$out/dia-stil0.png"
xdotool key Escape
until_is 692 584 "$page"
# No symbol, no names.
open_overview 472 184
screen_still
import -window root "$out/dia-ohnenamen.png"
xdotool key Escape
until_is 692 584 "$page"
qmvrun_quit $pid "$out/exit3"
INNER
XVFB_SECONDS=180 xvfb_run_inner exit3 "$program" "$slides/dia.zqv" "$work"

dia() {
    local name="$1"
    shift
    expect_eq "overview: $name" "$(grep "^$name " "$work/dia-probes" | cut -d' ' -f2-)" "$*"
}
read -r _ with without < <(grep '^symbols ' "$work/dia-probes")
expect_ne "overview: the symbol shows with data flag 0x1" "$with" "#F0F0E0"
expect_eq "overview: no symbol without it" "$without" "#F0F0E0"
expect_eq "overview: a container of version 2 opens nothing" "$(cat "$work/dia-version2")" "0 #F0F0E0"
# Slide 1 landscape, slide 3 portrait (mount #D0D8E8 beside the boxes), slide 5
# without thumbnail (the frame's black opening), slide 41 in row 6, grey right of column 8.
dia cells "#28C864" "#D0D8E8" "#D0D8E8" "#30C2AE" "#000000" "#C8508C" "#C0C0C0"
dia selected "#C0C0C0" "#FF00FF"
dia unselected "#C0C0C0" "#C0C0C0"
expect_eq "overview: a double click shows the slide's picture in the viewer" "$(cat "$work/dia-viewer" 2>/dev/null)" "shown"
expect_eq "overview: a slide without its picture file opens no viewer" "$(cut -d' ' -f1 "$work/dia-missing")" "0"
dia page-up "#C8508C"
dia down "#E838C4" "#C8508C"
dia page-down "#E838C4" "#C8508C"
expect_eq "overview: Enter and Esc close it" "$(tr '\n' ' ' < "$work/dia-closed")" "Enter Esc "
expect_eq "overview: two slides before the damaged item; style 12 draws as style 0" \
    "$(signature "$work/dia-defekt.png" 500 125 0 0)" "$(signature "$work/dia-stil0.png" 500 125 0 0)"
expect_eq "overview: the damaged container's third cell is empty" "$(pixel "$work/dia-defekt.png" 310 60)" "192,192,192"
expect_gt "overview: names with container flag 0x2" "$(colours "$work/dia-fifty.png" 25 101 70 14)" 2
expect_eq "overview: no names without it" "$(colours "$work/dia-ohnenamen.png" 25 101 70 14)" 1
expect_eq "QMVRUN exit status (overviews)" "$(cat "$work/exit3")" "0"
[ $fail -eq 0 ] || cat "$work/log"
}
recorded_parts() { demo_part; films_part; }
xvfb_side_by_side recorded_parts slides_part
exit $fail
