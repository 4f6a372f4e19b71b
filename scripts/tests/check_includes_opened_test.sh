#!/bin/bash
# scripts/check-includes --build on a small project that CMake configures and ninja
# builds: the project as it is passes; an upward include the compiler opens
# (planted one at a time, in forms the source scan does not read, also in a
# unity build's batch file) fails and is named.
set -u
check="$1"; layers="$2"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
src="$work/src"; build="$work/build"
mkdir -p "$src"/player/{core,foundation}
cat > "$src/CMakeLists.txt" <<'END'
cmake_minimum_required(VERSION 3.25)
project(planted CXX)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
add_library(qmv_foundation STATIC player/foundation/Paths.cpp player/foundation/Extra.cc)
target_include_directories(qmv_foundation PUBLIC player)
END
echo 'inline int book() { return 1; }' > "$src/player/core/Book.h"
base() {
    printf '#pragma once\n#include "Paths.inc"\n' > "$src/player/foundation/Paths.hpp"
    echo 'inline int paths() { return 2; }' > "$src/player/foundation/Paths.inc"
    printf '#include "Paths.hpp"\nint f() { return paths(); }\n' > "$src/player/foundation/Paths.cpp"
    echo 'int g() { return 3; }' > "$src/player/foundation/Extra.cc"
}

# case NAME WANT(0|1) FILE TEXT: the project with FILE (of player/foundation) starting with TEXT
case_() {
    local name="$1" want="$2" file="$3" text="$4"
    base
    if [ -n "$file" ]; then
        { printf '%b\n' "$text"; cat "$src/player/foundation/$file"; } > "$work/f"
        mv "$work/f" "$src/player/foundation/$file"
    fi
    if ! cmake --build "$build" > "$work/$name.build" 2>&1; then
        echo "FAIL $name: the project does not build"; cat "$work/$name.build"; fail=1; return
    fi
    "$check" --root "$src" --layers "$layers" --build "$build" > "$work/$name.out" 2>&1
    local got=$?
    if [ "$got" != "$want" ]; then
        echo "FAIL $name: exit $got, want $want"; cat "$work/$name.out"; fail=1
    elif [ "$want" = 1 ] && ! grep -q "player/foundation may not include player/core/Book.h of player/core" "$work/$name.out"; then
        echo "FAIL $name: the wrong include is not named"; cat "$work/$name.out"; fail=1
    else
        echo "ok $name"
    fi
}

base
cmake -S "$src" -B "$build" -G Ninja > "$work/configure.out" 2>&1 || { echo "FAIL configure"; cat "$work/configure.out"; exit 1; }
case_ as_built        0 '' ''
case_ planted_hpp     1 Paths.hpp '#include "core/Book.h"'
case_ planted_inc     1 Paths.inc '#include <core/Book.h>'
case_ planted_cc      1 Extra.cc '#include "core/Book.h"'
case_ planted_macro   1 Paths.cpp '#define QMV_BOOK_HEADER "core/Book.h"\n#include QMV_BOOK_HEADER'
case_ planted_split   1 Paths.cpp '#include \\\n    "core/Book.h"'
# The library's sources compiled as one batch file (a unity build): the headers
# opened for the batch are held to the sources' unit.
build="$work/build-batch"
base
cmake -S "$src" -B "$build" -G Ninja -DCMAKE_UNITY_BUILD=ON > "$work/configure-batch.out" 2>&1 ||
    { echo "FAIL configure batch"; cat "$work/configure-batch.out"; exit 1; }
case_ batch_as_built  0 '' ''
case_ planted_batch   1 Extra.cc '#include "core/Book.h"'
exit $fail
