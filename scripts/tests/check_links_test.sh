#!/bin/bash
# scripts/check-links on the build's own link graph with one link planted or
# taken away: the graph as it is passes, each wrong one fails and is named.
set -u
check="$1"; root="$2"; graph="$3"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
source "$(dirname "${BASH_SOURCE[0]}")/judge-case.sh"

# case NAME WANT(0|1) TARGET add|drop|rename LIBRARY [EXPECTED TEXT]
case_() {
    local name="$1" want="$2" target="$3" how="$4" lib="$5" text="${6:-}"
    grep -q "^$target	" "$graph" || { echo "FAIL $name: no target $target in $graph"; fail=1; return; }
    awk -F'\t' -v OFS='\t' -v t="$target" -v how="$how" -v lib="$lib" '
        $1 == t && how == "add" { $5 = $5 ";" lib }
        $1 == t && how == "rename" { $1 = lib }
        $1 == t && how == "drop" {
            n = split($5, items, ";"); $5 = ""
            for (i = 1; i <= n; i++) if (items[i] != lib) $5 = $5 (i > 1 ? ";" : "") items[i]
        }
        { print }' "$graph" > "$work/$name.txt"
    "$check" --root "$root" --graph "$work/$name.txt" > "$work/$name.out" 2>&1
    judge_case "$name" "$want" $? "$work/$name.out" "$text"
}

"$check" --root "$root" --graph "$graph" > "$work/as_built.out" 2>&1 || { echo "FAIL as built"; cat "$work/as_built.out"; fail=1; }

case_ test_arrow_link       0 core_tests add qmv_bookdesc
case_ planted_downward      1 qmv_foundation add qmv_core "qmv_foundation (player/foundation) links qmv_core of player/core"
case_ planted_private_down  1 qmv_foundation add '$<LINK_ONLY:qmv_core>' "qmv_foundation (player/foundation) links qmv_core"
case_ planted_not_named     1 qmv_zip add qmv_plat_web "qmv_zip (player/zip) links qmv_plat_web of platform/web"
case_ planted_reachable     1 qmv_zip add qmv_plat_fs "qmv_zip (player/zip) links qmv_plat_fs of platform/fs"
case_ planted_no_target     1 qmv_core add qmv_platform "qmv_core (player/core) links qmv_platform, which is no target"
case_ planted_unlisted      1 qmv_core add qmv_fuzz_replay "qmv_core (player/core) links qmv_fuzz_replay, which is in no folder"
case_ planted_genex_config  1 qmv_core add '$<$<CONFIG:Debug>:qmv_zirpolan_rules>' "qmv_core (player/core) links qmv_zirpolan_rules of games/zirpolan/rules"
case_ planted_genex_nested  1 qmv_zip add '$<$<AND:$<CONFIG:Release>,$<BOOL:1>>:qmv_plat_web>' "qmv_zip (player/zip) links qmv_plat_web of platform/web"
case_ genex_allowed         0 qmv_core add '$<$<CONFIG:Debug>:qmv_controls>'
case_ planted_test_upward   1 core_tests add qmv_objects "core_tests (player/core tests) links qmv_objects of player/objects"
case_ planted_game_player   1 qmv_pelto_app add qmv_core "qmv_pelto_app (games/pelto/app) links qmv_core"
case_ planted_misnamed      1 qmv_print rename qmv_printout "qmv_printout (player/print): a library of player/print is named qmv_print or qmv_print_<part>"
case_ planted_misnamed_plat 1 qmv_plat_fs rename qmv_fs "qmv_fs (platform/fs): a library of platform/fs is named qmv_plat_fs or qmv_plat_fs_<part>"
case_ taken_missing_arrow   1 qmv_plat_sys drop qmv_plat_gdi "platform/sys names platform/gdi, but none"
# The graph CMake resolves, on a small project with wrong links in other forms.
bash "$(dirname "$0")/check_links_resolved_test.sh" "$check" || fail=1
exit $fail
