# Sourced by the planted-case tests of the layer checks.
# judge_case NAME WANT GOT OUT [TEXT]: "ok NAME" when the check exited WANT
# (GOT) and its output OUT names TEXT (a fixed string, when given); else FAIL
# with the output, and fail=1.
judge_case() {
    local name="$1" want="$2" got="$3" out="$4" text="${5:-}"
    if [ "$got" != "$want" ]; then
        echo "FAIL $name: exit $got, want $want"; cat "$out"; fail=1
    elif [ -n "$text" ] && ! grep -qF -- "$text" "$out"; then
        echo "FAIL $name: \"$text\" not reported"; cat "$out"; fail=1
    else
        echo "ok $name"
    fi
}
