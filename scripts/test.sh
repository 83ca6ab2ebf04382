#!/usr/bin/env bash
# The whole test suite: formatting, a strict build (warnings as errors, AddressSanitizer with
# LeakSanitizer, UBSan) and every test under CTest, then the same tests built against a system
# appleseed (a stand-in install, without sanitizers to keep it quick). Installs missing packages
# first.
set -euo pipefail
cd "$(dirname "$0")/.."

# Parallel jobs for the build and CTest; VORN_JOBS lowers it on a shared machine.
jobs="${VORN_JOBS:-$(nproc)}"

bash scripts/deps.sh

echo "== Formatting"
git ls-files -- '*.h' '*.cpp' | xargs clang-format --dry-run --Werror

echo "== Build"
cmake -S . -B build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVORNAPPLESEED_WARNINGS_AS_ERRORS=ON -DVORNAPPLESEED_SANITIZE=ON
cmake --build build-test --parallel "$jobs"

echo "== Tests"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build-test --output-on-failure --parallel "$jobs"

echo "== System appleseed"
# The bundled layer, configured on its own, lays itself out as an appleseed 2.1 install
# (include/{foundation,renderer,main}, lib/libappleseed.so). It goes into a temporary prefix only;
# the library and its tests are then built against it as against a real appleseed, and the
# installed-package tests build the consumer against the result.
system="build-test-system"
rm -rf "$system"
cmake -S appleseed -B "$system/appleseed" -DCMAKE_BUILD_TYPE=Release \
    -DVORNAPPLESEED_WARNINGS_AS_ERRORS=ON
cmake --build "$system/appleseed" --parallel "$jobs"
cmake --install "$system/appleseed" --prefix "$system/appleseed-2.1"
cmake -S . -B "$system/build" -DCMAKE_BUILD_TYPE=Release -DVORNAPPLESEED_WARNINGS_AS_ERRORS=ON \
    -DVORNAPPLESEED_BUILD_BENCHMARKS=OFF -DVORNAPPLESEED_USE_SYSTEM_APPLESEED=ON \
    -DAPPLESEED_INCLUDE_DIR="$PWD/$system/appleseed-2.1/include" \
    -DAPPLESEED_LIBRARY_DIR="$PWD/$system/appleseed-2.1/lib" \
    -DAPPLESEED_DEPENDENCY_INCLUDE_DIRS="/usr/include/Imath"
cmake --build "$system/build" --parallel "$jobs"
ctest --test-dir "$system/build" --output-on-failure --parallel "$jobs"
