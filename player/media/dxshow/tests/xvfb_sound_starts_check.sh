#!/bin/bash
# Every start of a DirectShow window's sound is heard whole, run after run, while
# a busy loop shares the player's processor as it plays: a 3 s MP3 of 440 Hz
# played by the library (our MPEG decoder) and by the internal decoder (data
# flag 0x4), and a Layer I stream named ".mp1", each in a book of sound_book.sh.
# Each run starts the sound by the button's key once the page is built, waits
# for the player's trace of the window's end of play, then ends the player with
# Esc. Then a FLAC, which Qt's media back end decodes, on a processor two busy
# loops share with the player from its start, each run with a fresh HOME (the
# back end builds its plugin registry anew): as a user would, the key comes a
# second after the window shows, Esc once the window's end of play is traced
# (a start lost or cut short: never, and the deadline ends the wait). Each recording
# holds the tone for its whole length, at its level and without a gap; each
# trace holds the window's load, start and end.
# Exits 77 (skipped) when Xvfb, the X tools, ffmpeg or taskset are missing.
set -u
program="$1"
zqvmake="$2"
source "$(dirname "$0")/../../../../scripts/xvfb-common.sh"
source "$(dirname "$0")/sound_book.sh"
xvfb_setup "$program"
for tool in ffmpeg taskset; do command -v $tool >/dev/null 2>&1 || { echo "skip: $tool missing"; exit 77; }; done

ffmpeg -y -loglevel error -f lavfi -i "sine=frequency=440:duration=3:sample_rate=44100" -af volume=4 -ac 1 \
    -c:a libmp3lame -b:a 128k "$work/ton.mp3" || { echo "ffmpeg failed"; exit 1; }
python3 "$(dirname "$0")/layer1_tone.py" "$work/schicht.mp1" 1 || { echo "no Layer I stream"; exit 1; }
ffmpeg -y -loglevel error -f lavfi -i "sine=frequency=440:duration=1:sample_rate=44100" -af volume=4 -ac 1 \
    -sample_fmt s16 "$work/ton.flac" || { echo "ffmpeg failed"; exit 1; }

# case: book, data flags, file, runs, the tone's length in ms, when the key comes
# (traced: once the page is built; shown: a second after the window shows)
cases=("bibliothek 0x3000 ton.mp3 5 3000 traced" "eigener 0x3004 ton.mp3 4 3000 traced"
       "schicht 0x3000 schicht.mp1 1 1000 traced" "erstlauf 0x3000 ton.flac 2 1000 shown")
for c in "${cases[@]}"; do read -r name flags file runs ms when <<<"$c"; sound_book "$name" "$name" "$file" "$flags"; done
printf '%s\n' "${cases[@]}" > "$work/cases"

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
source "$QMVRUN_INNER" "$@"
# The load while the sound plays: a busy loop on the processor the player runs on.
cpu=$(taskset -pc $$ | sed 's/.*: *//; s/[-,].*//')
busy=""
trap '[ -z "$busy" ] || kill $busy 2>/dev/null' EXIT
spin() { for _ in $(seq 1 "$1"); do taskset -c "$cpu" bash -c 'while :; do :; done' & busy="$busy $!"; done; }
while read -r name flags file runs ms when; do
    for i in $(seq 1 "$runs"); do
        run="$out/${name}_$i"
        if [ "$when" = shown ]; then
            mkdir -p "$run.home"
            spin 2
            HOME="$run.home" XDG_CACHE_HOME="$run.home/.cache" QMV_AUDIO="file:$run.wav" QMV_TRACE="$run.trace" \
                taskset -c "$cpu" "$program" "$out/$name.zqv" & pid=$!
            focus_window "^$name\$"
            sleep 1
            xdotool key alt+s
            until_traced "$run.trace" ' media end id=4' 1
        else
            QMV_AUDIO="file:$run.wav" QMV_TRACE="$run.trace" taskset -c "$cpu" "$program" "$out/$name.zqv" & pid=$!
            until_traced "$run.trace" ' page 1 ' 1
            focus_window "^$name\$"
            spin 1
            xdotool key alt+s
            until_traced "$run.trace" ' media end id=4' 1
        fi
        kill $busy; wait $busy 2>/dev/null; busy=""
        qmvrun_quit $pid "$run.exit"
    done
done < "$out/cases"
touch "$out/done"
INNER
XVFB_SECONDS=480 xvfb_run_inner done "$program" "" "$work"

# tone REC MS: "yes" when the recording holds the tone of MS ms (within -60/+20 ms)
# at its level (peak above 12000), without a gap of more than 2 ms below 4000.
tone() {
    python3 - "$1" "$2" <<'PY'
import array, sys, wave
try:
    w = wave.open(sys.argv[1])
    n = w.getnchannels()
    rec = array.array('h', w.readframes(1 << 30))[::n]
    rate = w.getframerate()
except Exception as e:
    print(f"no recording ({e})"); sys.exit()
loud = [i for i, s in enumerate(rec) if abs(s) > 4000]
if not loud:
    print(f"{len(rec) * 1000 // rate} ms without the tone"); sys.exit()
span = (loud[-1] - loud[0]) * 1000 // rate
gap = max(b - a for a, b in zip(loud, loud[1:] + [loud[-1]])) * 1000 / rate
peak = max(map(abs, rec))
want = int(sys.argv[2])
print("yes" if want - 60 <= span <= want + 20 and peak > 12000 and gap <= 2 else f"tone of {span} ms, peak {peak}, gap {gap:.1f} ms")
PY
}
while read -r name flags file runs ms when; do
    for i in $(seq 1 "$runs"); do
        run="$work/${name}_$i"
        expect_eq "$name run $i: the window's load, start and end traced" \
            "$(grep -o ' media \(load\|start\|end\) id=4 ok=1\| media end id=4' "$run.trace" 2>/dev/null | paste -sd,)" \
            " media load id=4 ok=1, media start id=4 ok=1, media end id=4"
        expect_eq "$name run $i: the recording holds the tone" "$(tone "$run.wav" "$ms")" "yes"
        expect_eq "$name run $i: Esc ends with 0" "$(cat "$run.exit" 2>/dev/null)" "0"
    done
done < "$work/cases"
[ $fail -eq 0 ] || cat "$work/log"
exit $fail
