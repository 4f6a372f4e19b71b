#!/bin/bash
# scripts/check-skips on the JUnit file of a real CTest run of a small project:
# a check that exits 77 and a GoogleTest skip pass when their line lists them
# (name and reason) and otherwise fail, named with the reason they gave; a test
# that ran is never named.
set -u
check="$1"
source "$(dirname "$0")/judge-case.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0

cat > "$work/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(skips NONE)
enable_testing()
add_test(NAME music_xvfb COMMAND sh -c "echo 'ok a row'; echo 'skip: fewer than four processors'; exit 77")
set_tests_properties(music_xvfb PROPERTIES SKIP_RETURN_CODE 77)
add_test(NAME Scan.GermanLocale COMMAND sh -c "echo 'x.cpp:165: Skipped'; echo 'no German locale available'; echo '[  SKIPPED ] Scan.GermanLocale (0 ms)'")
set_tests_properties(Scan.GermanLocale PROPERTIES SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
add_test(NAME runs COMMAND sh -c "echo 'skip the full-disk row: no tmpfs'")
CMAKE
cmake -S "$work" -B "$work/build" >/dev/null && (cd "$work/build" && ctest --output-junit "$work/j.xml" >/dev/null)
[ -s "$work/j.xml" ] || { echo "FAIL: ctest wrote no JUnit file"; exit 1; }

# case NAME WANT TEXT LIST-LINE...: check-skips with those lines as the list names TEXT.
case_() {
    local name="$1" want="$2" text="$3"; shift 3
    printf '%s\n' '# TEST | REASON' "$@" > "$work/$name.list"
    "$check" --list "$work/$name.list" "$work/j.xml" > "$work/$name.out" 2>&1
    judge_case "$name" "$want" $? "$work/$name.out" "$text"
    if grep -q 'not listed.*runs\|^skipped as listed: runs' "$work/$name.out"; then
        echo "FAIL $name: a test that ran is named"; fail=1
    fi
}
case_ both_listed 0 "skipped as listed: Scan.GermanLocale: no German locale available" \
    'music_.* | fewer than four processors' 'Scan\.GermanLocale | no German locale'
case_ none_listed 1 "music_xvfb skipped, not listed in $work/none_listed.list: skip: fewer than four processors"
case_ gtest_unlisted 1 "Scan.GermanLocale skipped, not listed in $work/gtest_unlisted.list: no German locale available" \
    'music_xvfb | fewer than four processors'
case_ other_reason 1 "music_xvfb skipped, not listed" \
    'music_xvfb | mounting is not allowed' 'Scan\.GermanLocale | no German locale'
case_ name_in_part 1 "music_xvfb skipped, not listed" \
    'music | fewer than four processors' 'Scan\.GermanLocale | no German locale'
case_ bad_line 1 "line 2: 'TEST | REASON' expected" 'music_xvfb fewer than four processors'

# wrong calls: exit 2, one line naming the cause
"$check" "$work/j.xml" > "$work/nolist.out" 2>&1
judge_case "no --list" 2 $? "$work/nolist.out" "--list is needed"
"$check" --list "$work/both_listed.list" --flat "$work/j.xml" > "$work/opt.out" 2>&1
judge_case "unknown option" 2 $? "$work/opt.out" "unknown option --flat; try 'check-skips --help'"
"$check" --list "$work/both_listed.list" "$work/fehlt.xml" > "$work/missing.out" 2>&1
judge_case "missing JUnit file" 1 $? "$work/missing.out" "fehlt.xml: No such file or directory"
"$check" --help > "$work/help.out" 2>&1
judge_case "--help" 0 $? "$work/help.out" "usage: check-skips --list FILE JUNIT.xml"
exit $fail
