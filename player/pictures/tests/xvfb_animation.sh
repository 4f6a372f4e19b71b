#!/bin/bash
# End-to-end check of the animations under Xvfb, with a probe of the FLC
# object recorded at 50 frames a second or more (probe_record.py).
# On the demo's animation page: after "Abspielen" the FLC shows its frames
# (as animdump writes them) one after the other, none skipped, with a median
# frame interval of the file's speed (150 ms) within 5 %; "Pause", then
# "Abspielen" goes on at the next frame; "Stopp", then "Abspielen" starts at
# the first frame; the ABP and GIF objects change; a double click on the slide
# symbol opens the overview with its thumbnails in their cells; Esc closes it.
# On a book of its own: the FLC without loop ends on its last frame and stays
# there; played before a waiting page change, the page changes when its run
# ends; a damaged FLC (cut inside a frame) ends its run and its waiting page
# change goes on; an animated bitmap on a page scrolled by the mouse wheel goes
# on at its scrolled place and leaves no copy behind.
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

# The FLC's frames as animdump writes them: the colour at (20, 40) of each.
"$animdump" "$media/anim_film.flc" "$work/frames" > /dev/null || { echo "FAIL animdump"; exit 1; }
for f in "$work"/frames/frame-*.bmp; do
    convert "$f" -crop 1x1+20+40 -depth 8 txt:- | tail -1 | grep -o '#[0-9A-F]\{6\}'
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
# record SECONDS FILE POINTS...: the probe recording in the background ($rec), once its first sample is in.
record() {
    python3 "$RECORD" "$@" & rec=$!
    for i in $(seq 1 100); do [ -s "$2" ] && return; sleep 0.05; done
}
# wait_frame INDICES: until the FLC probe shows one of the film's frames INDICES (5 s at most).
wait_frame() {
    local want=() i c k
    mapfile -t want < "$out/want"
    for i in $(seq 1 50); do
        c=$(probe 252 294)
        for k in $1; do [ "$c" = "${want[$k]}" ] && return 0; done
        sleep 0.05
    done
}
# lines FILE: lines the recording FILE holds so far.
lines() { wc -l < "$1"; }
# wait_changes FILE FROM K: until the recording FILE shows K changes of its first
# point after its line FROM (15 s at most).
wait_changes() {
    for i in $(seq 1 150); do
        [ "$(tail -n +$(($2 + 1)) "$1" | awk '{ if (NR > 1 && $2 != p) n++; p = $2 } END { print n + 0 }')" -ge "$3" ] &&
            return 0
        sleep 0.1
    done
    return 1
}
# wait_samples FILE FROM K: until the recording FILE holds K samples after its line FROM.
wait_samples() {
    for i in $(seq 1 150); do [ $(($(lines "$1") - $2)) -ge "$3" ] && return 0; sleep 0.1; done
    return 1
}
# shots PREFIX GEOMETRY: screenshots of GEOMETRY (WxH+X+Y) into PREFIX1.png,
# PREFIX2.png, ... until two of them differ (20 at most).
shots() {
    local k=1
    import -window root -crop "$2" +repage "$out/${1}1.png"
    for k in $(seq 2 20); do
        import -window root -crop "$2" +repage "$out/$1$k.png"
        [ "$(compare -metric AE "$out/${1}1.png" "$out/$1$k.png" null: 2>&1 | cut -d' ' -f1)" != "0" ] && return 0
    done
}
# The page is 640 x 480 at (192, 144); page background #F0F0E0 at (700, 600).
QMV_AUDIO=null "$program" "$book" & pid=$!
qmvrun_feature a "#F0F0E0"
probe 700 600 > "$out/page"
record 11 "$out/rec-demo" 252,294
# The FLC's left third at page (60, 150): 20 frames, paused in the middle of
# the film; held for 200 samples; 8 frames more; stopped, held for 200 samples.
mark play; at=$(lines "$out/rec-demo"); xdotool key alt+s
wait_changes "$out/rec-demo" "$at" 20
wait_frame "4 5 6 7"; mark pause; at=$(lines "$out/rec-demo"); xdotool key alt+p
wait_samples "$out/rec-demo" "$at" 200
mark resume; at=$(lines "$out/rec-demo"); xdotool key alt+s
wait_changes "$out/rec-demo" "$at" 8
wait_frame "2 3 4 5"; mark stop; at=$(lines "$out/rec-demo"); xdotool key alt+t
wait_samples "$out/rec-demo" "$at" 200
mark replay; xdotool key alt+s
wait $rec
# The ABP and GIF areas.
shots abp 80x60+382+254
shots gif 60x60+602+254
xdotool key alt+t
# The slide symbol at page (40, 300): a double click opens the overview, whose
# first thumbnail lies at (60, 60).
xdotool mousemove 252 464 click --repeat 2 --delay 80 1
for i in $(seq 1 40); do [ "$(probe 700 600)" = "#C0C0C0" ] && break; sleep 0.1; done
until_is 60 60 "#DC2828"
until_is 310 60 "#2850DC"
import -window root "$out/overview.png"
xdotool key Escape
for i in $(seq 1 40); do [ "$(probe 700 600)" = "#F0F0E0" ] && break; sleep 0.1; done
probe 700 600 > "$out/closed"
qmvrun_quit $pid

# The book of its own: the FLCs at page (60, 150) and (220, 150), the page at (500, 440).
QMV_AUDIO=null "$program" "$out/check.zqv" & pid=$!
for i in $(seq 1 50); do xdotool search --name '^Animationsprobe$' >/dev/null 2>&1 && break; sleep 0.1; done
for i in $(seq 1 30); do [ "$(probe 692 584)" = "#F0F0E0" ] && break; sleep 0.1; done
record 6 "$out/rec-end" 252,294 692,584
# The run without loop is over when its last frame has held for 40 samples.
mark end-play; xdotool key alt+s
last=$(tail -1 "$out/want")
for i in $(seq 1 150); do
    [ "$(tail -n 40 "$out/rec-end" | awk -v c="$last" '$2 != c { n++ } END { print n + 0 }')" = 0 ] && break
    sleep 0.1
done
mark end-next; xdotool key alt+w
wait $rec
for i in $(seq 1 30); do [ "$(probe 692 584)" = "#20A020" ] && break; sleep 0.1; done
xdotool key alt+z
for i in $(seq 1 30); do [ "$(probe 692 584)" = "#F0F0E0" ] && break; sleep 0.1; done
record 3.5 "$out/rec-damaged" 412,294 692,584
mark damaged; xdotool key alt+d
wait $rec
for i in $(seq 1 30); do [ "$(probe 692 584)" = "#20A020" ] && break; sleep 0.1; done
# Page 2 (#C02020) is taller than the screen: its list at page (300, 300); play
# the list, then three wheel steps down over the page, until the list has left
# its place.
xdotool key alt+r
until_is 692 584 "#C02020"
until_not 520 470 "#C02020"
import -window root "$out/scroll0.png"
xdotool key alt+s
xdotool mousemove 692 500
xdotool click --repeat 3 --delay 200 5
until_is 520 470 "#C02020"
shots scroll 1024x768+0+0
n=$(ls "$out"/scroll[1-9]*.png | wc -l)
for k in 1 2 3 4; do [ -f "$out/scroll$k.png" ] || cp "$out/scroll$n.png" "$out/scroll$k.png"; done
qmvrun_quit $pid
echo done > "$out/done"
INNER
XVFB_SECONDS=150 xvfb_run_inner done "$program" "$book" "$work"

expect_eq "animation page shown" "$(cat "$work/page")" "#F0F0E0"

verdicts=$(python3 - "$work" <<'PY'
import statistics, sys
work = sys.argv[1]
want = open(work + "/want").read().split()
n, speed = len(want), 150
marks = dict((l.split()[0], int(l.split()[1])) for l in open(work + "/marks"))

def load(name, col=0):
    rows = [l.split() for l in open(work + "/" + name)]
    return [(int(r[0]), r[1 + col]) for r in rows]

def changes(samples, start, end):
    out, last, lt = [], None, 0
    for t, c in samples:
        if start <= t < end and last is not None and c != last:
            out.append((t, c, t - lt))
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
demo = load("rec-demo")
span = (demo[-1][0] - demo[0][0]) / 1000.0
rate = len(demo) / span if span > 0 else 0
say("probe recorded at 50 frames a second or more", rate >= 50, "%.0f a second" % rate)
foreign = sorted(set(c for _, c in demo if c not in want))
say("FLC probe shows only the film's frames", not foreign, " ".join(foreign[:3]))

end = demo[-1][0] + 1
segments = [(marks["play"], marks["pause"]), (marks["resume"], marks["stop"]), (marks["replay"], end)]
# A step is judged where the samples on both sides of it lie at most 20 ms apart
# (a stall of the machine may hide a frame from the recording, not from the user).
intervals, order, unseen = [], [], 0
for a, b in segments:
    ch = changes(demo, a, b)
    intervals += [t2 - t1 for (t1, _, _), (t2, _, _) in zip(ch, ch[1:])]
    prev = at(demo, a)
    for _, c, gap in ch:
        if gap <= 20:
            order.append((idx(prev), idx(c)))
        else:
            unseen += 1
        prev = c
# The first step after "Stopp, Abspielen" goes back to frame 0 on purpose.
replay_first = changes(demo, marks["replay"], end)[:1]
skips = [(p, c) for p, c in order if c != (p + 1) % n]
if replay_first:
    skips = [s for s in skips if s != (idx(at(demo, marks["replay"] - 5)), idx(replay_first[0][1]))]
say("FLC frames one after the other", len(order) >= 20 and not skips,
    "%d steps, %d not judged, out of order %s" % (len(order), unseen, skips[:3]))
median = statistics.median(intervals) if intervals else 0
say("median FLC frame interval is the file's 150 ms within 5 %", abs(median - speed) <= 0.05 * speed,
    "%.1f ms over %d intervals" % (median, len(intervals)))

held = idx(at(demo, marks["resume"] - 5))
still = changes(demo, marks["pause"] + 200, marks["resume"])
after = changes(demo, marks["resume"], marks["stop"])
say("Pause holds the frame", not still and held >= 0, "changes while paused: %d" % len(still))
say("Pause, then Abspielen goes on at the next frame", bool(after) and idx(after[0][1]) == (held + 1) % n,
    "held %d, then %s" % (held, [idx(c) for _, c, _ in after[:2]]))
stopped = idx(at(demo, marks["replay"] - 5))
still = changes(demo, marks["stop"] + 200, marks["replay"])
after = changes(demo, marks["replay"], end)
say("Stopp holds the frame", not still, "changes while stopped: %d" % len(still))
say("Stopp, then Abspielen starts at the first frame",
    stopped not in (-1, 0) and [idx(c) for _, c, _ in after[:2]] == [0, 1],
    "stopped at %d, then %s" % (stopped, [idx(c) for _, c, _ in after[:2]]))

rec = load("rec-end")
page = load("rec-end", 1)
run = [idx(c) for _, c, _ in changes(rec, marks["end-play"], marks["end-next"])]
last = idx(at(rec, marks["end-next"] - 5))
say("FLC without loop runs once and ends on its last frame", run == list(range(1, n)) and last == n - 1,
    "frames %s, showing %d" % (run, last))
turn = [t for t, c, _ in changes(page, marks["end-next"], rec[-1][0] + 1) if c == "#20A020"]
due = (n - 1) * speed
late = turn[0] - marks["end-next"] if turn else -1
say("the waiting page change goes on when the run ends", bool(turn) and 0.95 * due <= late <= due + 600,
    "page changed %d ms after the play (run %d ms)" % (late, due))

rec = load("rec-damaged")
page = load("rec-damaged", 1)
run = [idx(c) for _, c, _ in changes(rec, marks["damaged"], rec[-1][0] + 1) if c in want]
turn = [t for t, c, _ in changes(page, marks["damaged"], rec[-1][0] + 1) if c == "#20A020"]
say("damaged FLC runs up to its damaged frame", run[:5] == [1, 2, 3, 4, 5], "frames %s" % run)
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
expect_gt "the list's frames go on at its scrolled place" "$frames" 1
[ $fail -eq 0 ] || cat "$work/log"
exit $fail
