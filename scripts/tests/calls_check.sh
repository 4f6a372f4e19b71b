#!/bin/bash
# Every command's calls, one table: --help, --version, unknown options, "--",
# an empty name, operands, and --help into a full or closed standard output.
# Each row runs in an empty folder with an empty HOME and XDG folders, no
# display and no window system; it judges the exit code, which stream got the
# one line (or the text) and its first line, and that nothing was written.
# Usage: calls_check.sh KIND:LANG:TITLE=PROGRAM...
# (KIND player, game ...: which rows apply; LANG de or en: the program's
# language; TITLE: the name its start-up lines give it.)
set -u
source "$(dirname "$0")/../tool-check-common.sh"
source "$(dirname "$0")/../xvfb-common.sh"  # scaled
tool_setup
places=(home config data cache state runtime tmp cwd)
for p in "${places[@]}"; do mkdir -p "$work/$p"; done
chmod 700 "$work/runtime"

# The words of each language, as {word} in a row's pattern.
declare -A de=([usage]=Aufruf [unknown]="unbekannte Option" [empty]="leerer Name"
    [nofiles]="unerwartetes Argument, das Programm nimmt keine Dateien" [help]=Hilfe
    [stdout]=Standardausgabe [display]="kann die Anzeige nicht erreichen")
declare -A en=([usage]=usage [unknown]="unknown option" [empty]="empty name"
    [nofiles]="unexpected argument, the program takes no files" [help]=help
    [stdout]="standard output" [display]="cannot reach the display")

# WHO | ARGUMENTS | STDOUT | EXIT | STREAM | PATTERN
# WHO: a program's name, its KIND, or * for all. ARGUMENTS: as a shell reads
# them. STDOUT: file (captured), full (/dev/full) or closed. STREAM: out (the
# text on standard output, standard error empty), err (one line on standard
# error, standard output empty). PATTERN: an extended regular expression for
# the stream's first line; @ is the program's name, % its TITLE, {word} the
# word in its language.
rows=(
    "*|--help|file|0|out|^{usage}: @ \[--help \| --version\]"
    "*|--unbekannt --help|file|0|out|^{usage}: @ "
    "*|--version|file|0|out|^@ [0-9]+\.[0-9]+$"
    "*|--unbekannt|file|2|err|^@: --unbekannt: {unknown} \({help}: @ --help\)$"
    "*|-h|file|2|err|^@: -h: {unknown} \({help}: @ --help\)$"
    "*|--version -x|file|2|err|^@: -x: {unknown} "
    "*|$'--a\\nb'|file|2|err|^@: '--a'\\$'\\\\n''b': {unknown} "
    "*|''|file|2|err|^@: '': {empty} \({help}: @ --help\)$"
    "*|--help|full|1|err|^@: {stdout}: No space left on device$"
    "*|--help|closed|1|err|^@: {stdout}: Bad file descriptor$"
    "*|--version|full|1|err|^@: {stdout}: No space left on device$"
    # No operand: the program starts, and finds no display.
    "*|--|file|4|err|^%: {display}: "
    "game|a b|file|2|err|^@: a: {nofiles} \({help}: @ --help\)$"
    "game|-- --help|file|2|err|^@: --help: {nofiles} "
    "game|-- --|file|2|err|^@: --: {nofiles} "
    # QMVRUN joins its operands into one book name, after "--" also one that begins with "-".
    "player|a b|file|4|err|^%: {display}: "
    "player|-- --help|file|4|err|^%: {display}: "
    "player|-- -x a|file|4|err|^%: {display}: "
    "player|a ''|file|2|err|^@: '': {empty} "
)

# Each row runs one program and judges with shell builtins alone: on a loaded
# machine every further process start costs as much as the program's own.
shopt -s dotglob nullglob
limit=$(scaled 30)
quiet_unset=(DISPLAY WAYLAND_DISPLAY WAYLAND_SOCKET QT_QPA_PLATFORM XDG_SESSION_TYPE)
# run STDOUT PROGRAM ARGS...: the program with no display, standard output as given.
run() {
    local to="$1"
    shift
    case "$to" in full) to=/dev/full ;; closed) to="" ;; *) to="$out/stdout" ;; esac
    (cd "$work/cwd" && unset "${quiet_unset[@]}" &&
        export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
            XDG_CACHE_HOME="$work/cache" XDG_STATE_HOME="$work/state" XDG_RUNTIME_DIR="$work/runtime"
            TMPDIR="$work/tmp" &&
        if [ -n "$to" ]; then
            exec timeout --kill-after=5 "$limit" "$@" </dev/null >"$to" 2>"$out/stderr"
        else
            exec timeout --kill-after=5 "$limit" "$@" </dev/null >&- 2>"$out/stderr"
        fi)
}

for row in "${rows[@]}"; do
    IFS='|' read -r who arguments to code stream pattern <<<"$row"
    eval "args=($arguments)"
    for given in "$@"; do
        kind="${given%%:*}" rest="${given#*:}"
        lang="${rest%%:*}" rest="${rest#*:}"
        title="${rest%%=*}" program="${rest#*=}" name="${program##*/}"
        [ "$who" = "*" ] || [ "$who" = "$kind" ] || [ "$who" = "$name" ] || continue
        want="${pattern//@/$name}"
        want="${want//%/$title}"
        for w in "${!de[@]}"; do
            [ "$lang" = en ] && word="${en[$w]}" || word="${de[$w]}"
            want="${want//\{$w\}/$word}"
        done
        label="$name $arguments"
        case "$to" in full) label+=" >/dev/full" ;; closed) label+=" >&-" ;; esac
        case_failed=0
        : >"$out/stdout"
        run "$to" "$program" "${args[@]}"
        got=$?
        [ "$got" = "$code" ] || tool_fail "$label" "exit $got, want $code; stderr: $(head -c 300 "$out/stderr")"
        text="" first=""
        if [ "$stream" = out ]; then
            [ -s "$out/stderr" ] && tool_fail "$label" "stderr: $(head -c 300 "$out/stderr")"
            IFS= read -r first <"$out/stdout"
            [[ $first =~ $want ]] ||
                tool_fail "$label" "stdout does not begin with '$want': $(head -c 300 "$out/stdout")"
        else
            [ -s "$out/stdout" ] && tool_fail "$label" "stdout: $(head -c 300 "$out/stdout")"
            IFS= read -r -d '' text <"$out/stderr"
            first=${text%%$'\n'*}
            [ "$text" = "$first"$'\n' ] || tool_fail "$label" "not one line on stderr: ${text:0:300}"
            [[ $first =~ $want ]] || tool_fail "$label" "stderr does not match '$want': ${text:0:300}"
        fi
        written=()
        for p in "${places[@]}"; do written+=("$work/$p"/*); done
        if [ ${#written[@]} -gt 0 ]; then
            tool_fail "$label" "wrote ${written[*]#"$work"/}"
            rm -rf -- "${written[@]}"
        fi
        [ "$case_failed" = 1 ] || echo "ok $label"
    done
done
echo "$failures failures"
[ "$failures" = 0 ]
