#!/bin/bash
# The game's tune read by other tools: midicsv parses it, timidity renders it
# with the General MIDI sound font to audio that is not silent.
set -u
MID=${1:?usage: music_tools.sh pelto2000.mid}
for tool in midicsv timidity sox; do
    command -v "$tool" >/dev/null 2>&1 || { echo "SKIP: $tool not installed"; exit 77; }
done
FONT=/usr/share/sounds/sf2/FluidR3_GM.sf2
[ -f "$FONT" ] || { echo "SKIP: no General MIDI sound font"; exit 77; }
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
fail=0
midicsv "$MID" "$WORK/song.csv" || { echo "FAIL: midicsv cannot read the file"; exit 1; }
notes=$(grep -c ', Note_on_c, ' "$WORK/song.csv")
drums=$(grep -c '^[0-9]*, [0-9]*, Note_on_c, 9, ' "$WORK/song.csv")
programs=$(grep ', Program_c, ' "$WORK/song.csv" | wc -l)
echo "notes=$notes drums=$drums programs=$programs"
[ "$notes" -gt 500 ] || { echo "FAIL: only $notes notes"; fail=1; }
[ "$drums" -gt 100 ] || { echo "FAIL: only $drums drum notes"; fail=1; }
[ "$programs" -ge 3 ] || { echo "FAIL: $programs program changes"; fail=1; }
printf 'soundfont %s\n' "$FONT" > "$WORK/timidity.cfg"
timidity -c "$WORK/timidity.cfg" -Ow -o "$WORK/song.wav" "$MID" >"$WORK/timidity.log" 2>&1 ||
    { cat "$WORK/timidity.log"; echo "FAIL: timidity"; exit 1; }
stat=$(sox "$WORK/song.wav" -n stat 2>&1)
len=$(echo "$stat" | awk -F: '/Length \(seconds\)/ { print int($2) }')
amp=$(echo "$stat" | awk -F: '/Maximum amplitude/ { print $2 * 1000 }')
echo "length=$len s amplitude*1000=$amp"
[ "$len" -ge 55 ] && [ "$len" -le 64 ] || { echo "FAIL: rendered length $len"; fail=1; }
[ "${amp%.*}" -gt 50 ] || { echo "FAIL: silent rendering"; fail=1; }
exit $fail
