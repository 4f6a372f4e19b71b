#!/bin/bash
# mp3towav's bad calls and bad inputs: exit code, one line naming the file (as
# given) and the cause, nothing left behind and the previous output intact.
set -u
mp3towav="$1"
source "$(dirname "$0")/../../../scripts/tool-check-common.sh"
for t in sox lame; do command -v $t >/dev/null || { echo "skip: $t missing"; exit 77; }; done
tool_setup
cd "$work"
sox -n -r 44100 -c 2 tone.wav synth 1 sine 440 gain -10 && lame --quiet tone.wav good.mp3 && rm tone.wav ||
    { echo "cannot make the MP3"; exit 1; }
python3 -c "open('old.wav','wb').write(b'the previous output'); open('noise.mp3','wb').write(bytes(4096))"
: > empty.mp3
# The full device through a link of our own: a tool that replaced it replaces only the link.
ln -s /dev/full full
mkdir folder

tool_help "$mp3towav"
tool_case "one argument" 2 '^mp3towav: too few operands; ' "$mp3towav" good.mp3
tool_case "unknown option" 2 '^mp3towav: unknown option --fast; ' "$mp3towav" --fast good.mp3 out.wav
tool_case "--scale without a number" 2 '^mp3towav: option --scale needs a positive number; ' \
    "$mp3towav" --scale=laut good.mp3 out.wav
tool_case "missing input" 1 '^mp3towav: nope\.mp3: No such file or directory$' "$mp3towav" nope.mp3 old.wav
tool_case "folder as input" 1 '^mp3towav: folder: is a folder$' "$mp3towav" folder old.wav
tool_case "empty input" 1 '^mp3towav: empty\.mp3: empty file$' "$mp3towav" empty.mp3 old.wav
tool_case "no frame" 1 '^mp3towav: noise\.mp3: no MPEG audio frame found$' "$mp3towav" noise.mp3 old.wav
tool_case "folder as output" 1 '^mp3towav: folder: Is a directory$' "$mp3towav" good.mp3 folder
tool_case "output in a missing folder" 1 '^mp3towav: fehlt/x\.wav: No such file or directory$' \
    "$mp3towav" good.mp3 fehlt/x.wav
tool_case "file-size limit" 1 '^mp3towav: old\.wav: File too large$' tool_limited 16 "$mp3towav" good.mp3 old.wav
tool_case "full device" 1 '^mp3towav: full: No space left on device$' "$mp3towav" good.mp3 full
if [ "$(id -u)" != 0 ]; then
    mkdir locked && chmod 555 locked
    tool_case "unwritable folder" 1 '^mp3towav: locked/x\.wav: Permission denied$' "$mp3towav" good.mp3 locked/x.wav
fi
tool_case "decodes" 0 '' "$mp3towav" good.mp3 old.wav
[ "$(head -c 4 old.wav)" = RIFF ] || tool_fail "decodes" "no WAV file"
# --scale=N is --scale N.
tool_case "--scale 5" 0 '' "$mp3towav" --scale 5 good.mp3 leise.wav
tool_case "--scale=5" 0 '' "$mp3towav" --scale=5 good.mp3 leise2.wav
cmp -s leise.wav leise2.wav && ! cmp -s leise.wav old.wav || tool_fail "--scale=5" "not the output of --scale 5"
tool_done
