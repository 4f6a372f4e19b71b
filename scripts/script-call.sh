# Sourced by the bash helpers: their call, as the tools take theirs. Set before
# call_read: call_tool (the name), call_synopsis (the usage line after it),
# call_about (the help's paragraph), call_options ("NAME|VALUE|HELP" each, VALUE
# empty for a switch), call_exits (the help's last paragraph), call_least and
# call_most (how many operands; call_most empty: any number).
# call_read "$@": --help or --version anywhere before "--" prints and exits 0;
# a wrong call prints one line and exits 2. Leaves the options in call_opt
# (NAME -> value, 1 for a switch) and the operands in call_args.
call_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
call_options=() call_least=0 call_most=0
declare -A call_opt=()
call_args=()

# The package's version, the project's one number in the top CMakeLists.txt.
call_version() {
    local line pattern='^project\(.*[[:space:]]VERSION[[:space:]]+([^[:space:])]+)'
    while IFS= read -r line; do
        [[ $line =~ $pattern ]] &&
            { echo "${BASH_REMATCH[1]}"; return; }
    done 2>/dev/null <"$call_root/CMakeLists.txt"
    echo unknown
}

# call_put TEXT: TEXT on standard output, exit 0; exit 1 with the cause when it cannot be written.
call_put() {
    local err
    { err=$({ printf '%s' "$1"; } 2>&1 >&3) || true; } 3>&1
    [ -z "$err" ] && exit 0
    echo "$call_tool: standard output: ${err##*: }" >&2
    exit 1
}

# call_wrong CAUSE: the one line of a wrong call, exit 2.
call_wrong() {
    echo "$call_tool: $1; try '$call_tool --help'" >&2
    exit 2
}

# NAME as given, or quoted as a shell would take it when it would break the line.
call_shown() {
    if [[ $1 =~ ^[[:print:]]*$ ]]; then printf '%s' "$1"; else printf '%q' "$1"; fi
}

call_help() {
    local all=("${call_options[@]}" "--help||print this help and exit" "--version||print the version and exit"
        "--||end the options: an operand after it may start with '-'") o name value form width=0 text
    for o in "${all[@]}"; do
        IFS='|' read -r name value _ <<<"$o"
        form=$name${value:+=$value}
        [ ${#form} -le $width ] || width=${#form}
    done
    text="usage: $call_tool${call_synopsis:+ $call_synopsis}"$'\n'"$call_about"$'\n\nOptions:\n'
    for o in "${all[@]}"; do
        IFS='|' read -r name value _ <<<"$o"
        form=$name${value:+=$value}
        text+=$(printf '  %-*s%s' $((width + 2)) "$form" "${o#*|*|}")$'\n'
    done
    call_put "$text"$'\n'"$call_exits"$'\n'
}

call_read() {
    local a name value known o i
    for a in "$@"; do
        [ "$a" != -- ] || break
        [ "$a" != --help ] || call_help
    done
    for a in "$@"; do
        [ "$a" != -- ] || break
        [ "$a" != --version ] || call_put "$call_tool $(call_version)"$'\n'
    done
    declare -A known=()
    for o in "${call_options[@]}"; do
        IFS='|' read -r name value _ <<<"$o"
        known[$name]=${value:--}
    done
    while [ $# -gt 0 ]; do
        a=$1
        shift
        if [ ${#a} -lt 2 ] || [[ $a != -* ]]; then
            [ -n "$a" ] || call_wrong "an empty operand names nothing"
            call_args+=("$a")
            continue
        fi
        if [ "$a" = -- ]; then
            for a in "$@"; do
                [ -n "$a" ] || call_wrong "an empty operand names nothing"
            done
            call_args+=("$@")
            break
        fi
        name=$a value="" i=0
        [[ $a == --*=* ]] && { name=${a%%=*} value=${a#*=} i=1; }
        [ -n "${known[$name]:-}" ] || call_wrong "unknown option $(call_shown "$a")"
        if [ "${known[$name]}" = - ]; then
            [ $i = 0 ] || call_wrong "option $name takes no value"
            call_opt[$name]=1
            continue
        fi
        if [ $i = 0 ]; then
            [ $# -gt 0 ] || call_wrong "option $name needs a value"
            value=$1
            shift
        fi
        [ -n "$value" ] || call_wrong "option $name needs a value"
        call_opt[$name]=$value
    done
    [ ${#call_args[@]} -ge "$call_least" ] ||
        call_wrong "$([ ${#call_args[@]} = 0 ] && echo "no operand given" || echo "too few operands")"
    [ -z "$call_most" ] || [ ${#call_args[@]} -le "$call_most" ] ||
        call_wrong "too many operands: $(call_shown "${call_args[$call_most]}")"
}
