# Sourced by the table-driven checks of the command-line tools. Each case runs
# the real program and judges its exit code, its message on standard error and
# what it left in the work folder.
# The folder of these scripts (the shared fixture writers: anim-gif.py).
tool_scripts=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# tool_setup: makes $work (removed at exit) and $out (the captured streams, outside $work).
tool_setup() {
    work=$(mktemp -d); out=$(mktemp -d)
    trap 'rm -rf "$work" "$out"' EXIT
    failures=0
}

# The names, kinds and bytes of everything below $work (each file's name, then
# its MD5 sum and name again: one find, one md5sum, one sort).
tool_state() {
    (cd "$work" && find . -mindepth 1 -printf '%p %y\n' -type f -exec md5sum {} + | sort)
}

tool_fail() { echo "FAIL $1: $2"; failures=$((failures + 1)); case_failed=1; }

# tool_case NAME CODE PATTERN COMMAND...: COMMAND (run with stdin from
# /dev/null) exits with CODE. With CODE 0 it leaves standard error empty unless
# PATTERN is given; otherwise standard error is exactly one line matching the
# extended regular expression PATTERN and everything below $work is as before.
# CODE 2 (a wrong call): the one line ends in the hint at --help and standard
# output stays empty. A failing call leaves the state it found after it in
# tool_left_state; a script that writes nothing below $work between two such
# calls hands it on as tool_known_state, the state before the next one.
tool_case() {
    local name="$1" code="$2" pattern="$3" got before="" after="" lines
    shift 3
    case_failed=0
    # the work folder is judged only for a failing call
    [ "$code" = 0 ] || before=${tool_known_state:-$(tool_state)}
    "$@" </dev/null >"$out/stdout" 2>"$out/stderr"
    got=$?
    [ "$code" = 0 ] || after=$(tool_state)
    tool_left_state=$after
    lines=$(wc -l <"$out/stderr")
    if [ "$got" != "$code" ]; then
        tool_fail "$name" "exit $got, want $code; stderr: $(head -c 400 "$out/stderr")"
        return
    fi
    if [ "$code" = 0 ] && [ -z "$pattern" ]; then
        [ "$lines" = 0 ] || tool_fail "$name" "stderr not empty: $(head -c 400 "$out/stderr")"
    elif [ "$code" = 2 ]; then
        [ "$lines" = 1 ] && grep -Eq -- "$pattern" "$out/stderr" || tool_fail "$name" "stderr is not one line matching '$pattern': $(cat "$out/stderr")"
        grep -Eq -- "; try '[^ ]+ --help'\$" "$out/stderr" || tool_fail "$name" "no hint at --help"
        [ ! -s "$out/stdout" ] || tool_fail "$name" "stdout not empty"
    else
        [ "$lines" = 1 ] || tool_fail "$name" "$lines lines on stderr: $(cat "$out/stderr")"
        grep -Eq -- "$pattern" "$out/stderr" || tool_fail "$name" "stderr does not match '$pattern': $(cat "$out/stderr")"
    fi
    if [ "$code" != 0 ] && [ "$before" != "$after" ]; then
        tool_fail "$name" "the work folder changed: $(diff <(echo "$before") <(echo "$after") | tr '\n' ' ')"
    fi
    [ "$case_failed" = 1 ] || echo "ok $name"
}

# tool_help PROGRAM: "--help" prints the usage on standard output and exits 0;
# no arguments are a wrong call (exit 2).
tool_help() {
    case_failed=0
    "$1" --help >"$out/stdout" 2>"$out/stderr"
    local got=$?
    if [ "$got" != 0 ] || ! grep -q '^usage: ' "$out/stdout" || [ -s "$out/stderr" ]; then
        tool_fail "--help" "exit $got; stdout: $(head -c 200 "$out/stdout"); stderr: $(head -c 200 "$out/stderr")"
    else
        echo "ok --help"
    fi
    tool_case "no arguments" 2 ': no operand given; ' "$1"
}

# tool_limited KIBIBYTES COMMAND...: COMMAND under a file-size limit.
tool_limited() {
    local limit="$1"
    shift
    (ulimit -f "$limit" && exec "$@")
}

# tool_sanitized PROGRAM: whether PROGRAM is built with a sanitizer, which
# reserves more address space than any limit of it (ulimit -v) allows.
tool_sanitized() { ldd "$1" 2>/dev/null | grep -Eq 'lib(asan|tsan|hwasan)\.so'; }

# tool_preload PROGRAM LIBRARY: the LD_PRELOAD list that loads LIBRARY into
# PROGRAM. A sanitized program's runtime must be the first library loaded, so
# it leads the list when PROGRAM needs one.
tool_preload() {
    local runtime
    runtime=$(ldd "$1" 2>/dev/null | awk '/lib(asan|tsan|hwasan)\.so/ { print $3; exit }')
    echo "${runtime:+$runtime }$2"
}

tool_done() {
    [ "$failures" = 0 ] || { echo "$failures failed"; exit 1; }
    exit 0
}
