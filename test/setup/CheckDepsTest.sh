#!/usr/bin/env bash
# Tests of scripts/check-deps.sh on small projects of their own: one that links assimp (whose CMake
# target names zlib's libz.so by its path), one that links a library file no package owns, one
# that asks the linker for a library that is nowhere, one built outside its source with an include
# folder in its build tree, one that links a library whose package the list only recommends; and
# a list with a package name that apt does not know. Each case checks the exit status and the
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

# project <name> <cmake lines for target "probe"> [build dir]: configures it, by default in
# $work/<name>/build, inside its source.
project() {
    local name="$1" link="$2" build="${3:-$work/$1/build}"
    mkdir -p "$work/$name"
    echo 'int main() { return 0; }' >"$work/$name/main.cpp"
    cat >"$work/$name/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.25)
project(probe LANGUAGES CXX)
add_executable(probe main.cpp)
$link
CMAKE
    cmake -S "$work/$name" -B "$build" >"$work/$name/configure.log" 2>&1 ||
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

# What the build makes is its own: a folder in a build tree that lies outside the source tree
# belongs to no package and needs none.
project outside 'file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/generated)
target_include_directories(probe PRIVATE ${CMAKE_BINARY_DIR}/generated)' "$work/outside-build"
expect "an include folder in a build tree outside the source" 0 \
    "all from packages that scripts/deps.sh installs" "$work/outside-build"

# A library whose package the list reaches only through Recommends, which scripts/deps.sh does
# not install: libxml2's (-lxml2) where libxml2-dev is installed, as it is beside the tools that
# recommend it; elsewhere the file of another such package that is installed, linked by its path.
packages_of() {
    apt-cache depends --recurse --no-suggests --no-conflicts --no-breaks --no-replaces \
        --no-enhances "$@" "${deps[@]}" | grep -v '^ ' | sed 's/^<//; s/>$//; s/:.*//' | sort -u
}
recommended_only="$(comm -13 <(packages_of --no-recommends) <(packages_of))"
installed() {
    dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"
}
if grep -qx libxml2-dev <<<"$recommended_only" && installed libxml2-dev; then
    project recommended 'target_link_libraries(probe PRIVATE -lxml2)'
    expect "a library of a package that is only recommended" 1 \
        "^  /[^ ]*/libxml2\.so: from libxml2-dev, which scripts/deps.sh does not install$" \
        "$work/recommended/build"
else
    found=""
    while [ -z "$found" ] && IFS= read -r package; do
        installed "$package" || continue
        while IFS= read -r file; do
            if [ -f "$file" ] && [ ! -L "$file" ] &&
                [ "$(dpkg-query -S "$file" 2>/dev/null)" = "$package: $file" ]; then
                found="$file"
                break
            fi
        done < <(dpkg-query -L "$package" | grep -E '^/usr/lib/.*\.so(\.[0-9]+)*$')
    done <<<"$recommended_only"
    if [ -z "$found" ]; then
        echo "FAIL a library of a package that is only recommended: none is installed"
        failures=$((failures + 1))
    else
        project recommended "target_link_libraries(probe PRIVATE $found)"
        expect "a library of a package that is only recommended" 1 \
            "^  $found: from $package, which scripts/deps.sh does not install$" \
            "$work/recommended/build"
    fi
fi

# A name in the list that apt does not know installs nothing, and is named.
expect "a package name that apt does not know" 1 \
    "^  vorn-no-such-package: no package of that name is known to apt$" "$work/assimp/build" \
    "${deps[@]}" vorn-no-such-package

if ((failures)); then
    exit 1
fi
