#!/bin/bash
# Pelto's game with its music under a limit of its address space (ulimit -v)
# that holds what the program needs with OpenMP on one thread, under Xvfb:
# the game runs and its music sounds (the file sink's recording), SIGTERM ends
# it (exit 0), and nothing comes from OpenMP. FluidSynth loads the sound
# font's samples in parallel; OpenMP's threads, one per processor beside the
# first, each reserved a stack of 8 MiB, and the first it could not start ended
# the program mid-play ("libgomp: Thread creation failed", exit 1).
# The limit is measured: what a first run (OpenMP held to one thread by
# OMP_NUM_THREADS, under a generous limit) reached once the music played, and
# 16 MiB more: less than the stacks of three such threads.
# Exits 77 (skipped) when Xvfb or the X tools are missing, on fewer than four
# processors (OpenMP's threads would fit the 16 MiB), and for a sanitized
# build, which reserves more address space than any limit allows.
set -u
program="$1"
source "$(dirname "$0")/../../../scripts/xvfb-common.sh"
source "$(dirname "$0")/../../../scripts/xvfb-games.sh"
xvfb_setup "$program"
skip_sanitized "$program"
private_font_cache
[ "$(nproc)" -ge 4 ] || { echo "skip: fewer than four processors"; exit 77; }
command -v python3 >/dev/null 2>&1 || { echo "skip: python3 missing"; exit 77; }

# sounding.py FILE: how many quarter seconds of the recording sound (RMS above 1000).
cat > "$work/sounding.py" <<'PY'
import sys, wave, array, math
try:
    w = wave.open(sys.argv[1])
    ch, rate = w.getnchannels(), w.getframerate()
    s = array.array("h", w.readframes(w.getnframes()))[::ch]
except Exception:
    print(0); sys.exit()
q = rate // 4
print(sum(1 for i in range(0, len(s) - q + 1, q) if math.sqrt(sum(x * x for x in s[i:i + q]) / q) > 1000))
PY

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
set -u
program="$1"; out="$2"
unset QT_QPA_PLATFORM
source "$XVFB_GAMES"
# recorded FILE SECONDS: the file sink's recording (44.1 kHz, 16-bit stereo) holds SECONDS
recorded() { [ "$(stat -c %s "$1" 2>/dev/null || echo 0)" -gt $((44 + $2 * 176400)) ]; }
_recorded_or_ended() { recorded "$1" "$2" || _ended $pid; }
# game TAG LIMIT [ENV...]: Pelto under the limit, a game started (F2 until its
# release is traced), until its recording holds 5 s of sound or it ended
game() {
    local tag="$1" limit="$2"
    shift 2
    ( ulimit -s 8192 && ulimit -v "$limit" &&
        exec env "$@" QMV_AUDIO="file:$out/$tag.wav" QMV_TRACE="$out/$tag.trace" "$program" ) 2>"$out/$tag.err" & pid=$!
    win=$(wait_window '^Pelto 2000$') || return 1
    xdotool windowfocus --sync "$win"
    _started() { xdotool key F2; _traced_at_least "$out/$tag.trace" keyup 113 1 || _ended $pid; }
    until_ok -- _started
    until_ok -- _recorded_or_ended "$out/$tag.wav" 5
}
game measure 4000000 OMP_NUM_THREADS=1
awk '/^VmPeak:/ { print $2 }' /proc/$pid/status > "$out/peak"
end_program $pid
limit=$(( $(cat "$out/peak") + 16384 ))
echo $limit > "$out/limit"
game limited $limit
_ended $pid || echo yes > "$out/alive"
end_program $pid
wait $pid; echo $? > "$out/exit"
touch "$out/done"
INNER
chmod +x "$work/inner.sh"
xvfb_exec 200 1024x768x24 "$work/inner.sh" "$program" "$work" >"$work/xlog" 2>&1
[ -f "$work/done" ] || { echo "run failed"; cat "$work/xlog"; exit 1; }

echo "limit: $(cat "$work/limit") KiB (the program reached $(cat "$work/peak") KiB with OpenMP on one thread)"
expect_eq "Pelto lives on in the game under the limit" "$(cat "$work/alive" 2>/dev/null)" yes
sounding=$(python3 "$work/sounding.py" "$work/limited.wav")
expect_gt "its music sounds (quarter seconds of sound)" "$sounding" 12
expect_eq "SIGTERM ends Pelto with its normal exit" "$(cat "$work/exit")" 0
expect_eq "nothing from OpenMP" "$(grep -c 'libgomp' "$work/limited.err")" 0
[ $fail = 0 ] || { echo "stderr:"; cat "$work/limited.err"; }
exit $fail
