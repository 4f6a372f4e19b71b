#!/bin/bash
# scripts/check-tracked-names on small repositories: a tracked part that begins
# with '-' at the top or deeper fails and is named; '-' inside a name passes.
set -u
check="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
# case NAME WANT(0|1) PATH...: a repository tracking those files
case_() {
    local name="$1" want="$2"; shift 2
    local repo="$work/$name"
    git init -q "$repo"
    for p in "$@"; do mkdir -p -- "$repo/$(dirname -- "$p")"; : > "$repo/$p"; done
    git -C "$repo" add -- . || { echo "FAIL $name: git add"; fail=1; return; }
    "$check" --root "$repo" > "$work/$name.out" 2>&1
    local got=$?
    if [ "$got" != "$want" ]; then echo "FAIL $name: exit $got, want $want"; cat "$work/$name.out"; fail=1; fi
    if [ "$want" = 1 ]; then
        for p in "$@"; do
            case "/$p" in */-*) grep -qF -- "$p" "$work/$name.out" || { echo "FAIL $name: $p not named"; fail=1; } ;; esac
        done
    fi
}
case_ clean 0 a/b-c.txt x-y/z
case_ top 1 --help/f.png ok.txt
case_ deep 1 a/b/-c.wav
exit $fail
