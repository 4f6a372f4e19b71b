#!/bin/bash
# mksetup's bad calls and bad descriptions: exit code, one line naming the
# description (with the place in it) or the file and the cause, no OUTDIR,
# no scratch files and the previous output intact.
set -u
mksetup="$1"
source "$(dirname "$0")/../../../scripts/tool-check-common.sh"
tool_setup
cd "$work"
mkdir tmp folder old
export TMPDIR="$work/tmp"
head -c 65536 /dev/urandom > big.bin
echo "old" > old/SETUP.DAT
echo "old" > old/SETUP.OPT
echo "a file" > file
# desc NAME JSON: writes NAME.json.
desc() { printf '%s' "$2" > "$1.json"; }
desc good '{"target": "C:\\Demo", "flags": 17, "createGroup": true,
 "folders": [{"name": "\\Texte\\", "files": [{"name": "A.TXT", "text": "a"}, {"name": "BIG.BIN", "source": "big.bin"}]}]}'
desc syntax '{"folders": [
  {"name": "", "files": [}]}'
desc array '[{"folders": []}]'
desc topkey '{"targets": "C:\\Demo"}'
desc filekey '{"folders": [{"name": "", "files": [{"name": "A", "text": "a"}, {"name": "B", "text": "b"},
 {"name": "C", "text": "c", "Target": "x"}]}]}'
desc flags '{"flags": "17"}'
desc negative '{"flags": -1}'
desc group '{"createGroup": "yes"}'
desc files '{"folders": [{"name": "", "files": {"name": "A"}}]}'
desc text '{"folders": [{"name": "", "files": [{"name": "A", "text": 5}]}]}'
desc omega '{"folders": [{"name": "", "files": [{"name": "A", "text": "\u03a9"}]}]}'
desc both '{"folders": [{"name": "", "files": [{"name": "A", "text": "a", "source": "big.bin"}]}]}'
desc neither '{"folders": [{"name": "", "files": [{"name": "A"}]}]}'
desc missing '{"folders": [{"name": "", "files": [{"name": "A", "source": "fehlt.bin"}]}]}'
desc unsafe '{"folders": [{"name": "", "files": [{"name": "..\\x", "text": "a"}]}]}'
desc item '{"items": [{"program": "p", "title": "t"}, "viewer"]}'
desc options '{"options": "sub\\SETUP.OPT"}'
desc repeated '{"flags":1,"flags":2}'
desc repeated_deep '{"folders": [{"name": "", "files": [{"name": "A", "text": "a", "name": "B"}]}]}'
desc nulkey '{"fl\u0000ags": 1}'
desc casefold '{"folders": [{"name": "", "files": [{"name": "a.txt", "text": "a"}, {"name": "A.TXT", "text": "b"}]}]}'
desc casefold_folders '{"folders": [{"name": "Sub", "files": [{"name": "x\u00e4", "text": "a"}]},
 {"name": "\\sub\\", "files": [{"name": "X\u00c4", "text": "b"}]}]}'
desc twice '{"folders": [{"name": "", "files": [{"name": "a.txt", "text": "a"}, {"name": "a.txt", "text": "b"}]}]}'
desc options_archive '{"options": "SETUP.DAT"}'
desc options_archive_case '{"options": "setup.dat"}'
desc options_archive_dot '{"options": "Setup.Dat. "}'
desc surrogate_text '{"folders": [{"name": "", "files": [{"name": "A", "text": "a\ud800"}]}]}'
desc surrogate_name '{"folders": [{"name": "", "files": [{"name": "\udc00.txt", "text": "a"}]}]}'
desc surrogate_group '{"groupName": "Gruppe \ud83d"}'
desc surrogate_source '{"folders": [{"name": "", "files": [{"name": "A", "source": "big\ud800.bin"}]}]}'
desc surrogate_pair '{"folders": [{"name": "", "files": [{"name": "A", "text": "\ud83d\ude00"}]}]}'
expected_keys='known: options, target, createGroup, groupName, flags, associations, items, folders'

tool_help "$mksetup"
tool_case "one argument" 2 '^mksetup: too few operands; ' "$mksetup" good.json
tool_case "missing description" 1 '^mksetup: nope\.json: No such file or directory$' "$mksetup" nope.json new
tool_case "folder as description" 1 '^mksetup: folder: Is a directory$' "$mksetup" folder new
tool_case "syntax error" 1 '^mksetup: syntax\.json: line 2, column 27: .+' "$mksetup" syntax.json new
tool_case "a list at the top" 1 '^mksetup: array\.json: an object expected, found a list$' "$mksetup" array.json new
tool_case "unknown key" 1 "^mksetup: topkey\.json: targets: unknown key \($expected_keys\)$" "$mksetup" topkey.json new
tool_case "unknown key of a file" 1 '^mksetup: filekey\.json: folders\[0\]\.files\[2\]\.Target: unknown key' \
    "$mksetup" filekey.json new
tool_case "flags as a text" 1 '^mksetup: flags\.json: flags: a whole number from 0 to 4294967295 expected$' \
    "$mksetup" flags.json new
tool_case "negative flags" 1 '^mksetup: negative\.json: flags: a whole number' "$mksetup" negative.json new
tool_case "createGroup as a text" 1 '^mksetup: group\.json: createGroup: true or false expected, found a text$' \
    "$mksetup" group.json new
tool_case "files as an object" 1 '^mksetup: files\.json: folders\[0\]\.files: a list expected, found an object$' \
    "$mksetup" files.json new
tool_case "text as a number" 1 '^mksetup: text\.json: folders\[0\]\.files\[0\]\.text: a text expected, found a number$' \
    "$mksetup" text.json new
tool_case "text outside 1252" 1 '^mksetup: omega\.json: folders\[0\]\.files\[0\]\.text: a character outside Windows-1252$' \
    "$mksetup" omega.json new
tool_case "source and text" 1 '^mksetup: both\.json: folders\[0\]\.files\[0\]: either source or text expected$' \
    "$mksetup" both.json new
tool_case "neither source nor text" 1 '^mksetup: neither\.json: folders\[0\]\.files\[0\]: either source or text expected$' \
    "$mksetup" neither.json new
tool_case "missing source" 1 \
    '^mksetup: missing\.json: folders\[0\]\.files\[0\]\.source: \./fehlt\.bin: No such file or directory$' \
    "$mksetup" missing.json new
tool_case "unsafe name" 1 '^mksetup: unsafe\.json: folders\[0\]\.files\[0\]\.name: a name that leaves the target folder$' \
    "$mksetup" unsafe.json new
tool_case "item not an object" 1 '^mksetup: item\.json: items\[1\]: an object expected, found a text$' \
    "$mksetup" item.json new
tool_case "options in a folder" 1 '^mksetup: options\.json: options: a file name without folders expected$' \
    "$mksetup" options.json new
# What the JSON reader and a case-sensitive system take silently is refused with its place.
tool_case "options file named as the archive" 1 \
    '^mksetup: options_archive\.json: options: "SETUP\.DAT" would be the archive SETUP\.DAT \(names are equal ignoring case\)$' \
    "$mksetup" options_archive.json old
tool_case "options file named as the archive in other case" 1 \
    '^mksetup: options_archive_case\.json: options: "setup\.dat" would be the archive SETUP\.DAT' \
    "$mksetup" options_archive_case.json old
tool_case "options file named as the archive with a trailing dot" 1 \
    '^mksetup: options_archive_dot\.json: options: "Setup\.Dat\. " would be the archive SETUP\.DAT \(names are equal ignoring case and trailing dots and spaces\)$' \
    "$mksetup" options_archive_dot.json old
tool_case "a lone surrogate in a text" 1 \
    '^mksetup: surrogate_text\.json: folders\[0\]\.files\[0\]\.text: lone surrogate \\ud800 is no character$' \
    "$mksetup" surrogate_text.json new
tool_case "a lone surrogate in a file name" 1 \
    '^mksetup: surrogate_name\.json: folders\[0\]\.files\[0\]\.name: lone surrogate \\udc00 is no character$' \
    "$mksetup" surrogate_name.json new
tool_case "a lone surrogate in groupName" 1 \
    '^mksetup: surrogate_group\.json: groupName: lone surrogate \\ud83d is no character$' \
    "$mksetup" surrogate_group.json new
tool_case "a lone surrogate in a source" 1 \
    '^mksetup: surrogate_source\.json: folders\[0\]\.files\[0\]\.source: lone surrogate \\ud800 is no character$' \
    "$mksetup" surrogate_source.json new
tool_case "a surrogate pair outside 1252" 1 \
    '^mksetup: surrogate_pair\.json: folders\[0\]\.files\[0\]\.text: a character outside Windows-1252$' \
    "$mksetup" surrogate_pair.json new
tool_case "a key given twice" 1 '^mksetup: repeated\.json: line 1, column 12: key "flags" given twice in one object$' \
    "$mksetup" repeated.json new
tool_case "a key of a file given twice" 1 \
    '^mksetup: repeated_deep\.json: line 1, column 64: key "name" given twice in one object$' \
    "$mksetup" repeated_deep.json new
tool_case "a key holding NUL" 1 "^mksetup: nulkey\.json: fl\\\\u0000ags: unknown key \($expected_keys\)$" \
    "$mksetup" nulkey.json new
tool_case "names equal ignoring case" 1 \
    '^mksetup: casefold\.json: folders\[0\]\.files\[1\]\.name: "A\.TXT" names the file of folders\[0\]\.files\[0\]\.name again \(names are equal ignoring case\)$' \
    "$mksetup" casefold.json new
tool_case "names equal ignoring case in two folders" 1 \
    '^mksetup: casefold_folders\.json: folders\[1\]\.files\[0\]\.name: "XÄ" names the file of folders\[0\]\.files\[0\]\.name again' \
    "$mksetup" casefold_folders.json new
tool_case "a name given twice" 1 \
    '^mksetup: twice\.json: folders\[0\]\.files\[1\]\.name: "a\.txt" names the file of folders\[0\]\.files\[0\]\.name again' \
    "$mksetup" twice.json new
tool_case "OUTDIR is a file" 1 '^mksetup: file/SETUP\.DAT: Not a directory$' "$mksetup" good.json file
tool_case "file-size limit" 1 '^mksetup: old/SETUP\.DAT: File too large$' tool_limited 16 "$mksetup" good.json old
tool_case "file-size limit, new OUTDIR" 1 '^mksetup: new/deeper/SETUP\.DAT: File too large$' \
    tool_limited 16 "$mksetup" good.json new/deeper
if [ "$(id -u)" != 0 ]; then
    mkdir locked && chmod 555 locked
    tool_case "unwritable OUTDIR" 1 '^mksetup: locked/SETUP\.DAT: Permission denied$' "$mksetup" good.json locked
fi
tool_case "good description" 0 '' "$mksetup" good.json old
[ "$(ls -A old | tr '\n' ' ')" = "SETUP.DAT SETUP.OPT " ] || tool_fail "good description" "files $(ls -A old)"
[ "$(ls -A tmp)" = "" ] || tool_fail "good description" "scratch left: $(ls -A tmp)"
tool_done
