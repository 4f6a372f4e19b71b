#!/bin/bash
# scripts/check-links --build on a small project that CMake configures: the project
# as it is passes; each wrong link that does link (planted one at a time, in forms
# the CMake files do not spell as a plain library name) fails and is named.
set -u
check="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
source "$(dirname "${BASH_SOURCE[0]}")/judge-case.sh"
src="$work/src"; build="$work/build"
mkdir -p "$src"/{platform/web,platform/fs,player/foundation,player/zip,tools/qmvunzip,docs}
printf '%s\n' 'platform/fs:' 'platform/web:' 'player/foundation: platform/fs' \
    'player/zip: player/foundation' 'tools/qmvunzip: player/zip' > "$src/docs/layers.txt"
cat > "$src/CMakeLists.txt" <<'END'
cmake_minimum_required(VERSION 3.25)
project(planted CXX)
add_subdirectory(platform/fs)
add_subdirectory(platform/web)
add_subdirectory(player/foundation)
add_subdirectory(player/zip)
add_subdirectory(tools/qmvunzip)
END
for d in platform/fs:qmv_plat_fs platform/web:qmv_plat_web player/foundation:qmv_foundation; do
    echo "int f_${d#*:}() { return 1; }" > "$src/${d%%:*}/Lib.cpp"
    echo "add_library(${d#*:} STATIC Lib.cpp)" > "$src/${d%%:*}/CMakeLists.txt"
done
echo 'target_link_libraries(qmv_foundation PUBLIC qmv_plat_fs)' >> "$src/player/foundation/CMakeLists.txt"
cat >> "$src/platform/web/CMakeLists.txt" <<'END'
add_library(qmv_plat_web_objects OBJECT Lib.cpp)
add_library(web::web ALIAS qmv_plat_web)
END
echo 'int zip() { return 1; }' > "$src/player/zip/Zip.cpp"
echo 'int main() { return 0; }' > "$src/tools/qmvunzip/main.cpp"
echo 'add_executable(qmvunzip main.cpp)
target_link_libraries(qmvunzip PRIVATE qmv_zip)' > "$src/tools/qmvunzip/CMakeLists.txt"
zip_base='add_library(qmv_zip STATIC Zip.cpp)
target_link_libraries(qmv_zip PUBLIC qmv_foundation)'

# case NAME WANT(0|1) "CMAKE LINES FOR player/zip" [EXPECTED TEXT]
case_() {
    local name="$1" want="$2" lines="$3" text="${4:-}"
    printf '%s\n%s\n' "$zip_base" "$lines" > "$src/player/zip/CMakeLists.txt"
    mkdir -p "$build/.cmake/api/v1/query"; : > "$build/.cmake/api/v1/query/codemodel-v2"
    if ! cmake -S "$src" -B "$build" -G Ninja > "$work/$name.cmake" 2>&1; then
        echo "FAIL $name: the project does not configure"; cat "$work/$name.cmake"; fail=1; return
    fi
    "$check" --root "$src" --build "$build" > "$work/$name.out" 2>&1
    judge_case "$name" "$want" $? "$work/$name.out" "$text"
}

case_ as_built            0 ''
case_ planted_alias       1 'target_link_libraries(qmv_zip PUBLIC web::web)' \
    'qmvunzip (tools/qmvunzip) links qmv_plat_web of platform/web'
case_ planted_genex       1 'target_link_libraries(qmv_zip PUBLIC $<$<BOOL:ON>:qmv_plat_web>)' \
    'qmv_zip (player/zip) depends on qmv_plat_web of platform/web'
case_ planted_target_file 1 'target_link_libraries(qmv_zip PUBLIC $<TARGET_FILE:qmv_plat_web>)' \
    'qmvunzip (tools/qmvunzip) links qmv_plat_web of platform/web'
case_ planted_objects     1 'target_sources(qmv_zip PRIVATE $<TARGET_OBJECTS:qmv_plat_web_objects>)' \
    'qmv_zip (player/zip) compiles platform/web/CMakeFiles/qmv_plat_web_objects.dir/'
case_ planted_other_source 1 'target_sources(qmv_zip PRIVATE ../../platform/web/Lib.cpp)' \
    'qmv_zip (player/zip) compiles platform/web/Lib.cpp of platform/web'
case_ planted_imported    1 'add_library(wrapped INTERFACE IMPORTED)
target_link_libraries(wrapped INTERFACE qmv_plat_web)
target_link_libraries(qmv_zip PUBLIC wrapped)' \
    'qmvunzip (tools/qmvunzip) links qmv_plat_web of platform/web'
case_ reached_through     0 'target_link_libraries(qmv_zip PUBLIC qmv_plat_fs)'
exit $fail
