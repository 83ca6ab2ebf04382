#!/usr/bin/env bash
# The whole test suite: formatting, a strict build (warnings as errors, AddressSanitizer with
# LeakSanitizer, UBSan) and every test under CTest. Installs missing packages first.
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
