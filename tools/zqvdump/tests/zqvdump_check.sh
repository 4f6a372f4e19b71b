#!/bin/bash
# zqvdump's bad calls and bad inputs: exit code and one line naming the book
# and the cause.
set -u
zqvdump="$1"; zqvmake="$2"
source "$(dirname "$0")/../../../scripts/tool-check-common.sh"
tool_setup
cd "$work"
cat > book.json <<'JSON'
{"options": {"Title": "Klein", "Flags": "0xA", "Rect": [0, 0, 640, 480]},
 "pages": [{"PageId": 1, "Name": "Eins", "background": {"Kind": 2, "Color1": "0xE0E0E0"}, "objects": []}]}
JSON
"$zqvmake" book.json good.zqv && rm book.json || { echo "zqvmake failed"; exit 1; }
head -c 3000 /dev/urandom > noise.zqv
head -c 100 good.zqv > cut.zqv
: > empty.zqv
mkdir folder.zqv

tool_help "$zqvdump"
tool_case "--help as a second argument" 2 '^usage: ' "$zqvdump" good.zqv --help
tool_case "an option" 2 '^usage: ' "$zqvdump" --book
tool_case "missing book" 1 '^zqvdump: nope\.zqv: No such file or directory$' "$zqvdump" nope.zqv
tool_case "folder" 1 '^zqvdump: folder\.zqv: is a folder$' "$zqvdump" folder.zqv
tool_case "empty book" 1 '^zqvdump: empty\.zqv: empty file$' "$zqvdump" empty.zqv
tool_case "random bytes" 1 '^zqvdump: noise\.zqv: .+' "$zqvdump" noise.zqv
tool_case "cut short" 1 '^zqvdump: cut\.zqv: .+' "$zqvdump" cut.zqv
tool_case "full standard output" 1 '^zqvdump: standard output: No space left on device$' \
    bash -c 'exec "$0" good.zqv >/dev/full' "$zqvdump"
tool_case "book" 0 '' "$zqvdump" good.zqv
grep -q '"Klein"' "$out/stdout" || tool_fail "book" "no title in $(head -c 200 "$out/stdout")"
tool_done
