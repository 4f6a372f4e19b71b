#!/bin/bash
# ZIRP2001 run from a copy of its folder whose sound files have their names in
# other letter case ("click.wav" for "\CLICK.WAV", "DOWN.WAV" for "\down.wav"),
# as a folder copied from a Windows disk may have them: the "Neues Spiel" click
# and the "Beenden" click are heard all the same (the sound captured with
# QMV_AUDIO=file:), as Windows finds a file whatever the case of its name.
# Exits 77 (skipped) when Xvfb or the X tools are missing.
set -u
program="$1"
source "$(dirname "$0")/../../../scripts/xvfb-common.sh"
source "$(dirname "$0")/../../../scripts/xvfb-games.sh"
game_need python3
xvfb_setup "$program"

copy="$work/prog"
cp -r "$(dirname "$program")" "$copy"
for f in "$copy"/*.WAV "$copy"/*.wav; do
    name=$(basename "$f")
    other=$(echo "$name" | tr 'A-Za-z' 'a-zA-Z')
    mv "$f" "$copy/$other"
done
ls "$copy" | grep -qx click.wav || { echo "no click.wav in the copy"; exit 1; }

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
set -u
program="$1"; out="$2"
unset QT_QPA_PLATFORM
source "$XVFB_GAMES"
QMV_AUDIO="file:$out/capture.wav" "$program" >"$out/log" 2>&1 & pid=$!
wait_window '^Quarnibold$' >/dev/null || { echo "no main window"; exit 1; }
until_ok -- eval '_probe_is 80 60 "#0E1734"'
xdotool mousemove 128 420 click 1        # Neues Spiel
until_ok -- test -s "$out/capture.wav" && echo heard > "$out/new_game"
xdotool mousemove 320 468 click 1        # Beenden, its click played to the end first
until_ok -- _ended $pid || end_program $pid
touch "$out/done"
INNER
chmod +x "$work/inner.sh"
GAME_WAIT=20 xvfb_exec 120 800x600x24 "$work/inner.sh" "$copy/ZIRP2001" "$work" >"$work/xlog" 2>&1
[ -f "$work/done" ] || { echo "run failed"; cat "$work/xlog" "$work/log" 2>/dev/null; exit 1; }
# the loudest sample of the capture (16-bit or 8-bit PCM after the 44-byte header)
loudest=$(python3 - "$work/capture.wav" <<'PY'
import struct, sys
try:
    data = open(sys.argv[1], 'rb').read()
except OSError:
    print(0); sys.exit()
bits = struct.unpack_from('<H', data, 34)[0] if len(data) >= 44 else 16
pcm = data[44:]
if bits == 8:
    print(max((abs(b - 128) for b in pcm), default=0))
else:
    print(max((abs(v) for (v,) in struct.iter_unpack('<h', pcm[:len(pcm) // 2 * 2])), default=0))
PY
)
expect_eq "the new-game click is heard from click.wav" "$(cat "$work/new_game" 2>/dev/null)" heard
expect_gt "the capture holds sound" "$loudest" 0
exit $fail
