#!/bin/bash
# scripts/make-rtf-fixtures where LibreOffice cannot help: without soffice, and
# with an soffice that converts nothing, it fails in one line with exit 1 and
# writes no fixture. Runs a copy of the script in a tree of its own.
set -u
script="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
mkdir -p "$work/root/scripts" "$work/bin"
cp "$script" "$(dirname "$script")/script-call.sh" "$work/root/scripts/"
: > "$work/root/CMakeLists.txt"
# Only the programs the script runs, so that an installed LibreOffice stays out of reach.
for p in bash mktemp cat mkdir cp ls rm dirname basename; do ln -s "$(command -v "$p")" "$work/bin/$p"; done
# case NAME WANT: one line on standard error holding WANT, exit 1, no fixture
case_() {
    local bad=0 got lines
    PATH="$work/bin" "$work/root/scripts/make-rtf-fixtures" >"$work/$1.out" 2>"$work/$1.err"
    got=$?
    lines=$(wc -l <"$work/$1.err")
    [ "$got" = 1 ] || { echo "FAIL $1: exit $got, want 1"; bad=1; }
    [ "$lines" = 1 ] && grep -qF -- "$2" "$work/$1.err" ||
        { echo "FAIL $1: want one line with '$2', got:"; cat "$work/$1.err"; bad=1; }
    if [ -n "$(ls -A "$work/root/player/objects/tests/fixtures" 2>/dev/null)" ]; then
        echo "FAIL $1: a fixture was written"; bad=1
    fi
    [ $bad = 1 ] && fail=1 || echo "ok $1"
}
case_ no_office "make-rtf-fixtures: soffice: not installed"
printf '#!/bin/bash\nexit 0\n' > "$work/bin/soffice"
chmod +x "$work/bin/soffice"
case_ no_conversion "make-rtf-fixtures: lo_formats.html: LibreOffice did not convert it to RTF"
exit $fail
