#!/bin/bash
# Every tool and build helper (and the helper scripts) called as a newcomer calls it: --help (also
# into a full disk), --version, an unknown option, "--", --opt=VALUE, an empty name and too many operands,
# each in an empty folder with an empty HOME and no display. Each row judges
# the exit code, both streams and what was written (nothing, or only below the
# folder the call names).
# Usage: calls_table_check.sh NAME=PROGRAM...
set -u
source "$(dirname "$0")/../../scripts/tool-check-common.sh"
declare -A bin
for arg in "$@"; do bin[${arg%%=*}]=${arg#*=}; done
tool_setup
home="$out/home" tmp="$out/tmp"
mkdir -p "$home" "$tmp"

# What a program gets besides its arguments: no display, an empty HOME, the
# user's folders below it.
quiet_unset=(DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME XDG_RUNTIME_DIR)
# Each row runs one program and judges with shell builtins alone: on a loaded
# machine every further process start costs as much as the program's own.
shopt -s dotglob globstar nullglob

# row NAME CODE STDOUT STDERR WRITES PROGRAM ARGS...: run in the emptied work
# folder. STDOUT and STDERR: "" for an empty stream, else an extended regular
# expression that the stream's first line matches (standard error then holds
# that line alone). WRITES: "" when nothing may be written, else the folder
# below which everything new must lie. HOME stays empty. With to=/dev/full
# before it, standard output goes there.
row() {
    local name="$1" code="$2" want_out="$3" want_err="$4" writes="$5" got first err f new=()
    shift 5
    case_failed=0
    : >"$out/stdout"
    (cd "$work" && unset "${quiet_unset[@]}" && export HOME="$home" TMPDIR="$tmp" &&
        exec "$@" </dev/null >"${to:-$out/stdout}" 2>"$out/stderr")
    got=$?
    [ "$got" = "$code" ] || tool_fail "$name" "exit $got, want $code; stderr: $(head -c 300 "$out/stderr")"
    first="" err=""
    IFS= read -r first <"$out/stdout"
    if [ -z "$want_out" ]; then
        [ ! -s "$out/stdout" ] || tool_fail "$name" "stdout not empty: $(head -c 200 "$out/stdout")"
    else
        [[ $first =~ $want_out ]] || tool_fail "$name" "stdout: $(head -c 200 "$out/stdout")"
    fi
    IFS= read -r -d '' err <"$out/stderr"
    if [ -z "$want_err" ]; then
        [ -z "$err" ] || tool_fail "$name" "stderr not empty: ${err:0:300}"
    else
        first=${err%%$'\n'*}
        [ "$err" = "$first"$'\n' ] && [[ $first =~ $want_err ]] ||
            tool_fail "$name" "stderr is not one line matching '$want_err': ${err:0:300}"
    fi
    for f in "$work"/**; do
        [ "$f" != "$work/" ] || continue
        f=./${f#"$work"/}
        [ -n "$writes" ] && { [ "$f" = "./$writes" ] || [[ $f == "./$writes/"* ]]; } || new+=("$f")
    done
    if [ ${#new[@]} -gt 0 ]; then
        if [ -z "$writes" ]; then
            tool_fail "$name" "wrote ${new[*]:0:5}"
        else
            tool_fail "$name" "wrote outside $writes: ${new[*]:0:5}"
        fi
    fi
    f=("$home"/*)
    [ ${#f[@]} = 0 ] || tool_fail "$name" "wrote into HOME: ${f[*]:0:5}"
    # empty the folders for the next row (most rows write nothing)
    f=("$work"/* "$home"/*)
    [ ${#f[@]} = 0 ] || rm -rf -- "${f[@]}"
    [ "$case_failed" = 1 ] || echo "ok $name"
}

# re TEXT: TEXT as an extended regular expression that matches it alone.
re() {
    local s="$1" r="" c i
    for ((i = 0; i < ${#s}; i++)); do
        c=${s:i:1}
        [[ '][\.*^$+?(){}|/' == *"$c"* ]] && r+="\\$c" || r+=$c
    done
    printf '%s' "$r"
}
# A wrong call: one line naming the cause, and the hint.
wrong() { echo "^$(re "$1"): $2; try '$(re "$1") --help'\$"; }

# Each program: its operands (a call the parser takes), "--" before names that
# start with '-' with that call's expected code, stdout and stderr (a name
# after "--" is an operand), and an option with its value as --opt=VALUE with
# what that call gives. Helpers that write take a folder, written below.
# NAME | OPERANDS | -- ARGS | CODE | STDOUT | STDERR | WRITES | OPT=VALUE ARGS | CODE | STDOUT | STDERR
fails() { echo "^$1: $(re "$2"): [^;]+\$"; }
rows=(
"animdump|a.gif f|-- -a.gif f|1||$(fails animdump -a.gif)||--gibts-nicht=WERT a.gif f|2||$(wrong animdump 'unknown option --gibts-nicht=WERT')"
"dbfdump|t.dbf|-- -t.dbf|1||$(fails dbfdump -t.dbf)||--gibts-nicht=WERT t.dbf|2||$(wrong dbfdump 'unknown option --gibts-nicht=WERT')"
"imgconv|a.bmp o.bmp|-- -a.bmp o.bmp|1||$(fails imgconv -a.bmp)||--gibts-nicht=WERT a.bmp o.bmp|2||$(wrong imgconv 'unknown option --gibts-nicht=WERT')"
"lzexpand|a.lz o|-- -a.lz o|1||$(fails lzexpand -a.lz)||--compress=ja a o|2||$(wrong lzexpand 'option --compress takes no value')"
"mksetup|d.json m|-- -d.json m|1||$(fails mksetup -d.json)||--gibts-nicht=WERT d.json m|2||$(wrong mksetup 'unknown option --gibts-nicht=WERT')"
"mp3towav|a.mp3 o.wav|-- -a.mp3 o.wav|1||$(fails mp3towav -a.mp3)||--scale=5 a.mp3 o.wav|1||$(fails mp3towav a.mp3)"
"qmvunzip|a.zip z|-- -a.zip z|1||$(fails qmvunzip -a.zip)||--flat=ja a.zip z|2||$(wrong qmvunzip 'option --flat takes no value')"
"qxeval|1;|-- -1;|0|^num -1\$|||--record=r.json 1;|1||$(fails qxeval r.json)"
"zqvdump|b.zqv|-- -b.zqv|1|^\\{\$|$(fails zqvdump -b.zqv)||--description=ja b.zqv|2||$(wrong zqvdump 'option --description takes no value')"
"zqvmake|d.json o.zqv|-- -d.json o.zqv|1||$(fails zqvmake -d.json)||--gibts-nicht=WERT d.json o.zqv|2||$(wrong zqvmake 'unknown option --gibts-nicht=WERT')"
"make_anim_assets|d|-- -d|0|||-d|--seeds=ja d|2||$(wrong make_anim_assets 'option --seeds takes no value')"
"make_dia_assets|d|-- -d|0|||-d|--gibts-nicht=WERT d|2||$(wrong make_dia_assets 'unknown option --gibts-nicht=WERT')"
"make_media_assets|d|-- -d|0|||-d|--gibts-nicht=WERT d|2||$(wrong make_media_assets 'unknown option --gibts-nicht=WERT')"
"pelto_assets|d|-- -d|0|||-d|--gibts-nicht=WERT d|2||$(wrong pelto_assets 'unknown option --gibts-nicht=WERT')"
"zirpolan_assets|d|-- -d|0|||-d|--gibts-nicht=WERT d|2||$(wrong zirpolan_assets 'unknown option --gibts-nicht=WERT')"
"quaderwerfer_assets|d|-- -d|0|||-d|--gibts-nicht=WERT d|2||$(wrong quaderwerfer_assets 'unknown option --gibts-nicht=WERT')"
"vialoid_assets|d|-- -d|0|||-d|--gibts-nicht=WERT d|2||$(wrong vialoid_assets 'unknown option --gibts-nicht=WERT')"
"vialoid_pack|in out|-- -in out|1||$(fails vialoid_pack -in/image000.bmp)||--gibts-nicht=WERT in out|2||$(wrong vialoid_pack 'unknown option --gibts-nicht=WERT')"
"zapfblitz_assets|d|-- -d|0|||-d|--gibts-nicht=WERT d|2||$(wrong zapfblitz_assets 'unknown option --gibts-nicht=WERT')"
"qmv-time-factor||--|0|^[0-9.]+\$|||--gibts-nicht=WERT|2||$(wrong qmv-time-factor 'unknown option --gibts-nicht=WERT')"
"qmvwebprint|u p 1 1 0 0 0 0 0 72 0|--|2||$(wrong qmvwebprint 'no operand given')||--gibts-nicht=WERT|2||$(wrong qmvwebprint 'unknown option --gibts-nicht=WERT')"
"anim-gif.py|a.gif 2 2 1|-- -a.gif 2 2 1|0|||-a.gif|--delay=5 d/a.gif 2 2 1|1||$(fails anim-gif.py d/a.gif)"
)

# program_rows LINE: the rows of one program of the table.
program_rows() {
    local line=$1 name operands dash dash_code dash_out dash_err dash_writes opt opt_code opt_out opt_err ops dash_args opt_args
    IFS='|' read -r name operands dash dash_code dash_out dash_err dash_writes opt opt_code opt_out opt_err <<<"$line"
    program=${bin[$name]:-}
    [ -n "$program" ] || { tool_fail "$name" "no program given"; return; }
    read -r -a ops <<<"$operands"
    read -r -a dash_args <<<"$dash"
    read -r -a opt_args <<<"$opt"
    row "$name --help" 0 "^usage: $(re "$name")( .*[^ ])?\$" "" "" "$program" --help
    row "$name --help after an operand and a wrong option" 0 "^usage: $(re "$name")( .*[^ ])?\$" "" "" \
        "$program" "${ops[@]}" --gibts-nicht --help
    row "$name --version" 0 "^$(re "$name") [0-9]" "" "" "$program" --version
    to=/dev/full row "$name --help into a full disk" 1 "" "^$(re "$name"): standard output: No space left on device\$" "" \
        "$program" --help
    row "$name, an unknown option" 2 "" "$(wrong "$name" 'unknown option --gibts-nicht')" "" \
        "$program" --gibts-nicht "${ops[@]}"
    row "$name -h" 2 "" "$(wrong "$name" 'unknown option -h')" "" "$program" -h
    row "$name ${dash}" "$dash_code" "$dash_out" "$dash_err" "$dash_writes" "$program" "${dash_args[@]}"
    row "$name $opt" "$opt_code" "$opt_out" "$opt_err" "" "$program" "${opt_args[@]}"
    if [ ${#ops[@]} -gt 0 ]; then
        row "$name, an empty name" 2 "" "$(wrong "$name" 'an empty operand names nothing')" "" \
            "$program" "" "${ops[@]:1}"
        [ ${#ops[@]} -gt 1 ] && row "$name, an empty last name" 2 "" "$(wrong "$name" 'an empty operand names nothing')" "" \
            "$program" "${ops[@]:0:${#ops[@]}-1}" ""
        row "$name, too few operands" 2 "" "$(wrong "$name" '(no operand given|too few operands)')" "" \
            "$program" "${ops[@]:0:${#ops[@]}-1}"
    else
        row "$name, an empty name" 2 "" "$(wrong "$name" 'an empty operand names nothing')" "" "$program" ""
    fi
    row "$name, too many operands" 2 "" "$(wrong "$name" 'too many operands: zuviel')" "" \
        "$program" "${ops[@]}" zuviel
}
# script_rows NAME: the rows of one helper script.
script_rows() {
    local name=$1
    program=${bin[$name]:-}
    [ -n "$program" ] || { tool_fail "$name" "no program given"; return; }
    row "$name --help" 0 "^usage: $(re "$name")( .*[^ ])?\$" "" "" "$program" --help
    row "$name --help after a wrong option" 0 "^usage: $(re "$name")( .*[^ ])?\$" "" "" "$program" --gibts-nicht --help
    row "$name --version" 0 "^$(re "$name") $(re "${version:-?}")\$" "" "" "$program" --version
    to=/dev/full row "$name --help into a full disk" 1 "" "^$(re "$name"): standard output: No space left on device\$" "" \
        "$program" --help
    row "$name, an unknown option" 2 "" "$(wrong "$name" 'unknown option --gibts-nicht')" "" "$program" --gibts-nicht
    row "$name -h" 2 "" "$(wrong "$name" 'unknown option -h')" "" "$program" -h
    case $name in install-deps | run-*) return ;; esac
    row "$name, an empty name" 2 "" "$(wrong "$name" 'an empty operand names nothing')" "" "$program" ""
    row "$name -- -a zuviel" 2 "" "$(wrong "$name" 'too many operands: (-a|zuviel)')" "" "$program" -- -a zuviel
}
# The programs' rows run side by side, three programs at a time, each in
# folders of its own; their lines are printed in the table's order.
apart_dirs=()
# apart FUNCTION ARGS...: the function's rows in the background, in folders of their own.
apart() {
    local dir="$out/apart-${#apart_dirs[@]}"
    mkdir -p "$dir/work" "$dir/home" "$dir/tmp"
    while [ "$(jobs -rp | wc -l)" -ge 3 ]; do wait -n; done
    ( work="$dir/work" home="$dir/home" tmp="$dir/tmp" out="$dir"; "$@" ) >"$dir/lines" 2>&1 &
    apart_dirs+=("$dir")
}
# apart_done: waits for them all, prints their lines and counts their failures.
apart_done() {
    local dir n
    wait
    for dir in "${apart_dirs[@]}"; do
        cat "$dir/lines"
        n=$(grep -c '^FAIL ' "$dir/lines")
        failures=$((failures + n))
    done
}

for line in "${rows[@]}"; do apart program_rows "$line"; done

# The build's helper scripts: their call alone, never their work (install-deps
# would install packages, the run-* helpers start programs). --version gives
# the project's version.
version="" pattern='^project\(.*[[:space:]]VERSION[[:space:]]+([^[:space:])]+)'
while IFS= read -r line; do
    [[ $line =~ $pattern ]] && { version=${BASH_REMATCH[1]}; break; }
done <"$(dirname "$0")/../../CMakeLists.txt"
for name in install-deps run-player run-bench run-fuzz make-rtf-fixtures zqv-kinds check-includes check-links \
    check-tracked-names check-skips; do
    apart script_rows "$name"
done
apart_done

# A helper's folder that cannot be made, or inputs that are not there: one
# line naming it, exit 1, nothing written (no abort, no empty pack).
for name in make_anim_assets make_dia_assets make_media_assets pelto_assets zirpolan_assets quaderwerfer_assets \
    vialoid_assets zapfblitz_assets; do
    row "$name, a folder below /dev/null" 1 "" "^$(re "$name"): /dev/null/d(/[a-z_]+)?: [^;]+\$" "" \
        "${bin[$name]:-missing}" /dev/null/d
done
row "vialoid_pack from a folder that is not there" 1 "" "$(fails vialoid_pack fehlt/image000.bmp)" "" \
    "${bin[vialoid_pack]:-missing}" fehlt aus
tool_done
