#!/bin/bash
# QMVRUN's sounds as the file sink records them, under Xvfb. A book of its own
# plays the demo's WAV, MIDI and MP3 from buttons; each row of the table runs
# the player once with QMV_AUDIO=file: and one hot key, and judges the run's
# recording: its sounding stretches (split at 150 ms below 64) last the
# expected times within 5 %, and it is loud (peak above 1000; the MIDI song within
# 4 dB of the WAV). Rows: the WAV,
# the MIDI song, the MP3 through the internal decoder (flag 0x4) and through
# the library (no 0x4), the WAV followed by a page change whose new page plays
# the MIDI (both kept, one after the other), and the WAV and the MIDI at once
# (one stretch as long as the song, holding the WAV's 523 Hz tone at its
# strength).
# Exits 77 (skipped) when Xvfb or the X tools are missing.
set -u
program="$1"
book="$2"
zqvmake="$3"
source "$(dirname "$0")/../../../scripts/xvfb-common.sh"
xvfb_setup "$program" "$book"
[ -x "$zqvmake" ] || { echo "zqvmake missing: $zqvmake"; exit 1; }
command -v python3 >/dev/null 2>&1 || { echo "skip: python3 missing"; exit 77; }
media="$(dirname "$book")"
for f in medien_ton.wav medien_lied.mid web_lied.mp3; do
    [ -f "$media/$f" ] || { echo "skip: demo file $f missing"; exit 77; }
    cp "$media/$f" "$work/"
done

# Page 1 (grey) has the sounds and their buttons; page 2 (blue) plays the song when shown.
cat > "$work/klang.json" <<'JSON'
{"options": {"Title": "Klangprobe", "Flags": "0x108A", "Rect": [0, 0, 640, 480]},
 "pages": [
  {"PageId": 1, "Name": "Eins", "background": {"Kind": 2, "Color1": "0xC0C0C0"},
   "objects": [
    {"Kind": "Sound", "Id": 10, "Name": "Ton", "Rect": [20, 20, 53, 54],
     "data": {"FileName": "E:\\medien_ton.wav", "DeviceType": -1, "MediaFlags": "0x10"}},
    {"Kind": "Sound", "Id": 11, "Name": "Lied", "Rect": [60, 20, 93, 54],
     "data": {"FileName": "E:\\medien_lied.mid", "DeviceType": -1, "MediaFlags": "0x10"}},
    {"Kind": "DirectShow", "Id": 12, "Name": "MP3 intern", "Rect": [100, 20, 200, 60],
     "data": {"Flags": "0x3004", "Path": "E:\\web_lied.mp3"}},
    {"Kind": "DirectShow", "Id": 13, "Name": "MP3 Bibliothek", "Rect": [220, 20, 320, 60],
     "data": {"Flags": "0x3000", "Path": "E:\\web_lied.mp3"}},
    {"Kind": "Schalter", "Id": 20, "Rect": [20, 100, 300, 136],
     "data": {"Caption": "&Ton", "actions": [{"Code": 0, "TargetId": 10, "Enabled": true}]}},
    {"Kind": "Schalter", "Id": 21, "Rect": [320, 100, 600, 136],
     "data": {"Caption": "&Lied", "actions": [{"Code": 0, "TargetId": 11, "Enabled": true}]}},
    {"Kind": "Schalter", "Id": 22, "Rect": [20, 150, 300, 186],
     "data": {"Caption": "MP3 &intern", "actions": [{"Code": 0, "TargetId": 12, "Enabled": true}]}},
    {"Kind": "Schalter", "Id": 23, "Rect": [320, 150, 600, 186],
     "data": {"Caption": "MP3 &Bibliothek", "actions": [{"Code": 0, "TargetId": 13, "Enabled": true}]}},
    {"Kind": "Schalter", "Id": 24, "Rect": [20, 200, 300, 236],
     "data": {"Caption": "Ton, dann &Seite", "actions": [
       {"Code": 0, "TargetId": 10, "WaitForPrevious": 1, "Enabled": true},
       {"Code": 11, "Param": 2, "WaitForPrevious": 1, "Enabled": true}]}},
    {"Kind": "Schalter", "Id": 25, "Rect": [320, 200, 600, 236],
     "data": {"Caption": "B&eide", "actions": [
       {"Code": 0, "TargetId": 10, "Enabled": true}, {"Code": 0, "TargetId": 11, "Enabled": true}]}}]},
  {"PageId": 2, "Name": "Zwei", "background": {"Kind": 2, "Color1": "0xC08040"},
   "enter": [{"Code": 0, "TargetId": 30, "Enabled": true}],
   "objects": [
    {"Kind": "Sound", "Id": 30, "Name": "Lied", "Rect": [20, 20, 53, 54],
     "data": {"FileName": "E:\\medien_lied.mid", "DeviceType": -1, "MediaFlags": "0x10"}}]}]}
JSON
"$zqvmake" "$work/klang.json" "$work/klang.zqv" || { echo "zqvmake failed"; exit 1; }

# stretches.py FILE: the sounding stretches of a recording in ms; its peak; the
# level of the 523.25 Hz tone in 0.2 s to 1.3 s of its first stretch; how long
# the tone sounds from the start (25 ms steps, level above 4000) and how long
# the recording sounds after it, from where that sound starts. With a second argument "total": only how long
# the recording sounds so far, in ms (0 while it cannot be read).
cat > "$work/stretches.py" <<'PY'
import sys, wave, array, math
try:
    w = wave.open(sys.argv[1])
    ch, rate, width = w.getnchannels(), w.getframerate(), w.getsampwidth()
    raw = w.readframes(1 << 30)
except Exception:
    print("0" if sys.argv[2:] == ["total"] else "none | 0 | 0 | none"); sys.exit()
if width == 1:
    s = [(b - 128) * 256 for b in raw[::ch]]
else:
    s = array.array('h', raw)[::ch]
quiet, gap = 64, int(rate * 0.15)
runs, start, last = [], None, None
for i, v in enumerate(s):
    if abs(v) > quiet:
        if start is None:
            start = i
        elif i - last > gap:
            runs.append((start, last)); start = i
        last = i
if start is not None:
    runs.append((start, last))
if sys.argv[2:] == ["total"]:
    print(sum(e - b + 1 for b, e in runs) * 1000 // rate); sys.exit()
peak = max((abs(v) for v in s), default=0)
tone = 0
if runs:
    a = runs[0][0] + int(rate * 0.2); b = min(len(s), runs[0][0] + int(rate * 1.3))
    k = 2 * math.pi * 523.25 / rate
    re = sum(s[i] * math.cos(k * i) for i in range(a, b)); im = sum(s[i] * math.sin(k * i) for i in range(a, b))
    tone = int(2 * math.hypot(re, im) / max(1, b - a))
def level(a, b):
    k = 2 * math.pi * 523.25 / rate
    re = sum(s[i] * math.cos(k * i) for i in range(a, b)); im = sum(s[i] * math.sin(k * i) for i in range(a, b))
    return 2 * math.hypot(re, im) / max(1, b - a)
step, t = rate // 40, runs[0][0] if runs else 0
while t + step <= len(s) and level(t, t + step) > 4000:
    t += step
# what sounds after the tone, from where it starts: past the tone's end and the
# first 10 ms of quiet after it (the new page may take a while), else right after it
song, still = t, 0
for i in range(t, len(s)):
    if abs(s[i]) <= quiet:
        still += 1
    elif still >= rate // 100:
        song = i
        break
    else:
        still = 0
split = "%d %d" % ((t - runs[0][0]) * 1000 // rate, (runs[-1][1] - song + 1) * 1000 // rate) if runs else "none"
print(" ".join(str((e - b + 1) * 1000 // rate) for b, e in runs) or "none", "|", peak, "|", tone, "|", split)
PY
stretches() { python3 "$work/stretches.py" "$1"; }

# row: name, hot key, seconds of sound at most (the waits allow ten times
# as much), expected lengths in ms, the page's colour once the row is over. The
# lengths are the sounding stretches, or for the page change the WAV's 523 Hz
# tone and what sounds after it (the page follows the sound at once, so no
# silence need part them; a loaded machine may leave one between).
rows=(
    "demo WAV|alt+t|3|1500|#C0C0C0"
    "demo MIDI|alt+l|6|4500|#C0C0C0"
    "MP3 with flag 0x4|alt+i|4|2000|#C0C0C0"
    "MP3 without flag 0x4|alt+b|4|2000|#C0C0C0"
    "WAV, then a page change|alt+s|9|1500 4500|#4080C0"
    "two sounds at once|alt+e|6|4500|#C0C0C0"
)
printf '%s\n' "${rows[@]}" > "$work/rows"

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
source "$QMVRUN_INNER" "$@"
# until_sounding FILE EXPECTED SECONDS: until the recording sounds for 95 % of
# the expected lengths' sum and has kept its size for half a second (the
# sounds are over); SECONDS at most.
until_sounding() {
    local want=0 ms size last=-1 i
    for ms in $2; do want=$((want + ms)); done
    want=$((want * 95 / 100))
    local end=$((SECONDS + $3))
    while [ $SECONDS -lt $end ]; do
        ms=$("$py" "$out/stretches.py" "$1" total)
        size=$(stat -c %s "$1" 2>/dev/null || echo 0)
        if [ "${ms:-0}" -ge $want ]; then
            [ "$size" = "$last" ] && return 0
            last=$size
        fi
        sleep 0.5
    done
    return 1
}
n=0
while IFS='|' read -r name key seconds expected page; do
    n=$((n + 1))
    QMV_AUDIO="file:$out/row$n.wav" "$program" "$out/klang.zqv" & pid=$!
    win=$(shown_window '^Klangprobe$')
    # the page is shown: its grey at page (630, 470); the frame has the keyboard
    until_is 822 614 "#C0C0C0"
    [ -n "$win" ] && xdotool windowfocus --sync "$win" 2>/dev/null
    xdotool key "$key"
    # Until the recording holds as much sound as the row expects and has
    # stopped growing (the sounds are over), and the page has settled.
    until_sounding "$out/row$n.wav" "$expected" $((seconds * 10))
    until_is 822 614 "$page"
    probe 822 614 > "$out/row$n.late"
    qmvrun_quit $pid
done < "$out/rows"
echo done > "$out/done"
INNER
XVFB_SECONDS=420 xvfb_run_inner done "$program" "$work/klang.zqv" "$work"
# QMV_SOUND_KEEP=DIR keeps the recordings.
if [ -n "${QMV_SOUND_KEEP:-}" ]; then cp "$work"/row*.wav "$QMV_SOUND_KEEP"/; fi

# within EXPECTED GOT: each stretch within 5 % of its expected length.
within() {
    local -a want=($1) got=($2)
    [[ "$2" =~ ^[0-9\ ]+$ ]] && [ ${#want[@]} -eq ${#got[@]} ] || return 1
    for i in "${!want[@]}"; do
        local d=$(( ${got[$i]} - ${want[$i]} )); d=${d#-}
        [ $(( d * 100 )) -le $(( ${want[$i]} * 5 )) ] || return 1
    done
}

n=0
tone_alone=0
wav_peak=0
while IFS='|' read -r name key seconds expected page; do
    n=$((n + 1))
    IFS='|' read -r got peak tone split <<< "$(stretches "$work/row$n.wav")"
    got=$(echo $got); peak=$(echo ${peak:-0}); tone=$(echo ${tone:-0})
    [ "$name" = "WAV, then a page change" ] && got=$(echo $split)
    echo "$name: lengths [$got] ms (want [$expected] +-5 %), peak $peak, 523 Hz level $tone"
    if within "$expected" "$got"; then echo "ok $name: lasts as expected"; else echo "FAIL $name: lasts [$got], want [$expected]"; fail=1; fi
    expect_gt "$name: not silent" "$peak" 1000
    [ $n -eq 1 ] && tone_alone=$tone && wav_peak=$peak
    case "$name" in
    "demo MIDI")
        # As loud as the WAV within 4 dB (a factor of 1.58 in the peak).
        expect_gt "$name: about as loud as the WAV" "$((peak * 158))" "$((wav_peak * 100))" ;;
    "WAV, then a page change")
        # The next page plays its song when it is entered: the whole song
        # follows the tone in the recording (95 % of it at least) only when the
        # page has waited for the WAV.
        after=${got#* }; after=${after:-0}
        [[ "$after" =~ ^[0-9]+$ ]] || after=0
        expect_eq "$name: the page waits for the sound (song after the tone: $after ms)" \
            "$([ $((after * 100)) -ge $((4500 * 95)) ] && echo whole)" "whole"
        expect_eq "$name: then the next page" "$(cat "$work/row$n.late")" "#4080C0" ;;
    "two sounds at once")
        expect_gt "$name: the WAV's tone is in the mix at its strength" "$((tone * 2))" "$tone_alone" ;;
    esac
done < "$work/rows"
exit $fail
