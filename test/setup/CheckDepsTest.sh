#!/usr/bin/env bash
# Tests of scripts/check-deps.sh on small projects of their own: one that links assimp (whose CMake
# target names zlib's libz.so by its path), one that links a library file no package owns, one
# that asks the linker for a library that is nowhere. Each case checks the exit status and the
# report line.
#
#   bash test/setup/CheckDepsTest.sh WORK_DIR
set -euo pipefail
here="$(cd "$(dirname "$0")/../.." && pwd)"
work="${1:?usage: $0 WORK_DIR}"
rm -rf "$work"
mkdir -p "$work"
work="$(cd "$work" && pwd)"

mapfile -t deps < <(bash "$here/scripts/deps.sh" --list)
without_zlib=()
for package in "${deps[@]}"; do
    [ "$package" = zlib1g-dev ] || without_zlib+=("$package")
done

# project <name> <cmake lines linking target "probe">: configures it in $work/<name>/build.
project() {
    local name="$1" link="$2"
    mkdir -p "$work/$name"
    echo 'int main() { return 0; }' >"$work/$name/main.cpp"
    cat >"$work/$name/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.25)
project(probe LANGUAGES CXX)
add_executable(probe main.cpp)
$link
CMAKE
    cmake -S "$work/$name" -B "$work/$name/build" >"$work/$name/configure.log" 2>&1 ||
        { cat "$work/$name/configure.log"; exit 1; }
}

failures=0
# expect <case> <status> <report regex> <build dir> [package ...]
expect() {
    local name="$1" status="$2" pattern="$3" build="$4" output actual=0
    shift 4
    output="$(bash "$here/scripts/check-deps.sh" "$build" "$@" 2>&1)" || actual=$?
    if [ "$actual" != "$status" ] || ! grep -qE -- "$pattern" <<<"$output"; then
        echo "FAIL $name: expected status $status and a line matching '$pattern', got $actual:"
        echo "$output"
        failures=$((failures + 1))
    else
        echo "ok   $name"
    fi
}

project assimp 'find_package(assimp 5 REQUIRED CONFIG)
target_link_libraries(probe PRIVATE assimp::assimp)'
zlib="$(grep -o '/[^ ]*/libz\.so' "$work/assimp/build/CMakeFiles/probe.dir/link.txt" | head -n 1)"
expect "assimp with the project's packages" 0 "all from packages that scripts/deps.sh installs" \
    "$work/assimp/build"
expect "assimp without zlib1g-dev" 1 "^  $zlib: from zlib1g-dev, which scripts/deps.sh does not install$" \
    "$work/assimp/build" "${without_zlib[@]}"

# A library outside the project's trees that no package owns.
mkdir -p "$work/elsewhere"
touch "$work/elsewhere/libstray.so"
project stray "target_link_libraries(probe PRIVATE $work/elsewhere/libstray.so)"
expect "a library no package owns" 1 "^  $work/elsewhere/libstray.so: belongs to no Debian package$" \
    "$work/stray/build"

project missing 'target_link_libraries(probe PRIVATE -lvorn-no-such-library)'
expect "a library the linker cannot find" 1 \
    "^  -lvorn-no-such-library: no library of that name on the linker's search path$" \
    "$work/missing/build"

if ((failures)); then
    exit 1
fi
