#!/bin/bash
# scripts/check-includes on small trees with the project's arrows: an include
# that follows them passes, one against them (planted) fails and is named.
set -u
check="$1"; layers="$2"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0

# case NAME WANT(0|1) FILE INCLUDE [FILE INCLUDE ...]: a tree of those files
# (each including the given header, "..." unless it is given as <...>), plus the headers themselves.
case_() {
    local name="$1" want="$2"; shift 2
    local first="$1"
    local root="$work/$name"
    mkdir -p "$root"
    for h in player/core/Book.h player/foundation/Paths.h platform/testing/TestEnv.h \
             games/pelto/rules/Game.h formats/images/Reader.h fuzz/FuzzUtil.h; do
        mkdir -p "$root/$(dirname "$h")"; : > "$root/$h"
    done
    while [ $# -ge 2 ]; do
        mkdir -p "$root/$(dirname "$1")"
        case "$2" in
            '<'*) printf '#include %s\n' "$2" >> "$root/$1" ;;
            *) printf '#include "%s"\n' "$2" >> "$root/$1" ;;
        esac
        shift 2
    done
    "$check" --root "$root" --layers "$layers" > "$root.out" 2>&1
    local got=$?
    if [ "$got" != "$want" ]; then
        echo "FAIL $name: exit $got, want $want"; cat "$root.out"; fail=1
    elif [ "$want" = 1 ] && ! grep -q "^$first:.*\(may not include\|is not in\|outside the tree\)" "$root.out"; then
        echo "FAIL $name: the wrong include is not named"; cat "$root.out"; fail=1
    else
        echo "ok $name"
    fi
}

case_ upward           0 player/core/Book.cpp "foundation/Paths.h"
case_ planted_downward 1 player/foundation/Paths.cpp "core/Book.h"
case_ same_folder      0 player/core/Page.cpp "Book.h"
case_ test_main        0 player/core/tests/book_test.cpp "TestEnv.h"
case_ test_main_in_lib 1 player/core/Page.cpp "testing/TestEnv.h"
case_ game_uses_player 1 games/pelto/app/Window.cpp "core/Book.h"
case_ game_uses_formats 0 games/pelto/app/Window.cpp "images/Reader.h"
case_ formats_uses_game 1 formats/images/Reader.cpp "../../games/pelto/rules/Game.h"

# Both include forms, with their paths normalised.
case_ angle_upward     0 player/core/Book.cpp "<foundation/Paths.h>"
case_ system_headers   0 player/foundation/Paths.cpp "<vector>" player/foundation/Paths.cpp "<sys/stat.h>"
case_ planted_angle    1 player/foundation/Paths.cpp "<core/Book.h>"
case_ planted_other_root 1 player/foundation/Paths.cpp "../player/core/Book.h"
case_ planted_dot_dot  1 player/foundation/Paths.cpp "foundation/../core/Book.h"
case_ planted_angle_dot_dot 1 player/foundation/Paths.cpp "<foundation/../core/Book.h>"
# detail/ is library code: the test arrows are not its own.
case_ test_uses_test_arrow 0 player/core/tests/page_test.cpp "images/Reader.h"
case_ planted_detail_test_arrow 1 player/core/detail/Page.h "images/Reader.h"
case_ planted_detail_test_main 1 player/core/detail/Page.h "testing/TestEnv.h"
# A header of the tree outside every listed folder, or outside the tree.
case_ planted_unlisted_target 1 player/core/Page.cpp "../../fuzz/FuzzUtil.h"
case_ planted_outside_tree 1 player/core/Page.cpp "../../../upward/player/core/Book.h"

# A folder the arrows do not know is an error too.
case_ unknown_folder 1 player/nowhere/X.cpp "core/Book.h"
grep -q "player/nowhere/X.cpp: its folder is not in" "$work/unknown_folder.out" || { echo "FAIL unknown_folder: not named"; fail=1; }

# Arrows that point down are refused when the file is read.
printf 'player/core: player/foundation\nplayer/foundation:\n' > "$work/down.txt"
if "$check" --root "$work/upward" --layers "$work/down.txt" > "$work/down.out" 2>&1; then
    echo "FAIL arrows pointing down accepted"; fail=1
else
    echo "ok arrows pointing down refused"
fi
# The headers the compiler opens, on a small project built with forms the scan does not read.
bash "$(dirname "$0")/check_includes_opened_test.sh" "$check" "$layers" || fail=1
exit $fail
