#!/bin/bash
# End-to-end check of the demo's animation page under Xvfb: after "Abspielen"
# the colours at a probe of the FLC object are the file's frames (as animdump
# writes them) in order; the ABP and GIF objects change; a double click on the
# slide symbol opens the overview with its thumbnails in their cells; Esc
# closes it. Exits 77 (skipped) when Xvfb or the X tools are missing.
set -u
program="$1"
book="$2"
animdump="$3"
source "$(dirname "$0")/../../../../scripts/xvfb-common.sh"
xvfb_setup "$program" "$book"
[ -x "$animdump" ] || { echo "animdump missing: $animdump"; exit 1; }
media="$(dirname "$book")"

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
source "$QMVRUN_INNER" "$@"
# The page is 640 x 480 at (192, 144); page background #F0F0E0 at (700, 600).
QMV_AUDIO=null "$program" "$book" & pid=$!
qmvrun_feature a "#F0F0E0"
probe 700 600 > "$out/page"
sleep 0.5
# Play: the FLC's left third at page (60, 150); the ABP and GIF areas.
xdotool key alt+s
for i in $(seq 1 40); do probe 252 294; sleep 0.05; done > "$out/flc"
for k in 1 2 3 4; do
    import -window root -crop 80x60+382+254 +repage "$out/abp$k.png"
    import -window root -crop 60x60+602+254 +repage "$out/gif$k.png"
    sleep 0.3
done
xdotool key alt+t
sleep 0.5
# The slide symbol at page (40, 300): a double click opens the overview.
xdotool mousemove 252 464 click --repeat 2 --delay 80 1
for i in $(seq 1 40); do [ "$(probe 700 600)" = "#C0C0C0" ] && break; sleep 0.1; done
sleep 0.5
import -window root "$out/overview.png"
xdotool key Escape
for i in $(seq 1 40); do [ "$(probe 700 600)" = "#F0F0E0" ] && break; sleep 0.1; done
probe 700 600 > "$out/closed"
qmvrun_quit $pid
echo done > "$out/done"
INNER
XVFB_SECONDS=120 xvfb_run_inner done "$program" "$book" "$work"

expect_eq "animation page shown" "$(cat "$work/page")" "#F0F0E0"

# The FLC's frames as animdump writes them: the colour at (20, 40) of each.
"$animdump" "$media/anim_film.flc" "$work/frames" > /dev/null || { echo "FAIL animdump"; exit 1; }
for f in "$work"/frames/frame-*.bmp; do
    convert "$f" -crop 1x1+20+40 -depth 8 txt:- | tail -1 | grep -o '#[0-9A-F]\{6\}'
done > "$work/want"
verdict=$(python3 - "$work/want" "$work/flc" <<'PY'
import sys
want = open(sys.argv[1]).read().split()
seen = [c for c in open(sys.argv[2]).read().split()]
runs = [c for i, c in enumerate(seen) if i == 0 or c != seen[i - 1]]
if any(c not in want for c in runs):
    print("foreign colour %s" % [c for c in runs if c not in want][:3]); sys.exit()
idx = [want.index(c) for c in runs]
steps = [(b - a) % len(want) for a, b in zip(idx, idx[1:])]
if len(runs) < 6: print("only %d frames seen" % len(runs))
elif any(s < 1 or s > 2 for s in steps): print("out of order %s" % steps)
else: print("in order")
PY
)
expect_eq "FLC probe shows animdump's frames in order" "$verdict" "in order"

distinct() { local n=0 a b; for a in "$@"; do for b in "$@"; do
    [ "$a" \< "$b" ] && [ "$(compare -metric AE "$a" "$b" null: 2>&1 | cut -d' ' -f1)" != "0" ] && n=$((n+1)); done; done; echo $n; }
expect_gt "ABP object changes" "$(distinct "$work"/abp*.png)" 0
expect_gt "GIF object changes" "$(distinct "$work"/gif*.png)" 0

# Overview: style 2 frames; slides 1, 2 landscape, 3 portrait; their discs at the cell centres.
expect_eq "overview thumbnail 1" "$(pixel "$work/overview.png" 60 60)" "220,40,40"
expect_eq "overview thumbnail 2" "$(pixel "$work/overview.png" 185 60)" "40,160,60"
expect_eq "overview thumbnail 3" "$(pixel "$work/overview.png" 310 60)" "40,80,220"
expect_eq "Esc closes the overview" "$(cat "$work/closed")" "#F0F0E0"
exit $fail
