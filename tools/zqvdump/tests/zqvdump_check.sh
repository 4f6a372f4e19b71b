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
# One byte short: the page table at the end of the book no longer fits.
head -c -1 good.zqv > short.zqv
: > empty.zqv
mkdir folder.zqv

# refused NAME: the refusal's standard output is the object {"error": "..."}
# alone, its cause the one on standard error.
refused() {
    python3 - "$out/stdout" "$out/stderr" <<'PY' || tool_fail "$1" "stdout is not {\"error\": cause}: $(head -c 300 "$out/stdout")"
import json, sys
try:
    dump = json.load(open(sys.argv[1], encoding="utf-8"))
except ValueError:
    sys.exit(1)
line = open(sys.argv[2], encoding="utf-8").read().rstrip("\n")
sys.exit(0 if list(dump) == ["error"] and dump["error"] and line.endswith(": " + dump["error"]) else 1)
PY
}

tool_help "$zqvdump"
# After "--" it is a name like any other.
tool_case "--help after --" 1 '^zqvdump: --help: No such file or directory$' "$zqvdump" -- --help
tool_case "an option" 2 '^zqvdump: unknown option --book; ' "$zqvdump" --book
tool_case "missing book" 1 '^zqvdump: nope\.zqv: No such file or directory$' "$zqvdump" nope.zqv
refused "missing book"
tool_case "folder" 1 '^zqvdump: folder\.zqv: is a folder$' "$zqvdump" folder.zqv
refused "folder"
tool_case "empty book" 1 '^zqvdump: empty\.zqv: empty file$' "$zqvdump" empty.zqv
refused "empty book"
tool_case "random bytes" 1 '^zqvdump: noise\.zqv: .+' "$zqvdump" noise.zqv
refused "random bytes"
tool_case "cut short" 1 '^zqvdump: cut\.zqv: .+' "$zqvdump" cut.zqv
refused "cut short"
tool_case "page table one byte short" 1 '^zqvdump: short\.zqv: damaged: the page table does not fit into the file$' "$zqvdump" short.zqv
refused "page table one byte short"
tool_case "description of a book one byte short" 1 '^zqvdump: short\.zqv: damaged: the page table does not fit' "$zqvdump" --description short.zqv
refused "description of a book one byte short"
tool_case "full standard output" 1 '^zqvdump: standard output: No space left on device$' \
    bash -c 'exec "$0" good.zqv >/dev/full' "$zqvdump"
tool_case "book" 0 '' "$zqvdump" good.zqv
grep -q '"Klein"' "$out/stdout" || tool_fail "book" "no title in $(head -c 200 "$out/stdout")"
# The stored book as a description zqvmake writes the same bytes from.
tool_case "description" 0 '' "$zqvdump" --description good.zqv
cp "$out/stdout" again.json
"$zqvmake" again.json again.zqv && cmp -s good.zqv again.zqv || tool_fail "description" "zqvmake writes other bytes from it"
tool_case "description of a missing book" 1 '^zqvdump: nope\.zqv: No such file or directory$' "$zqvdump" --description nope.zqv
refused "description of a missing book"
tool_done
