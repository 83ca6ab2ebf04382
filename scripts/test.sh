#!/usr/bin/env bash
# The whole test suite: formatting, a strict build (warnings as errors, AddressSanitizer with
# LeakSanitizer, UBSan) and every test under CTest, then the same tests built against a system
# appleseed (a stand-in install, without sanitizers to keep it quick, and without OpenSubdiv so
# that a build without subdivision is proven too), every test that starts threads again under
# ThreadSanitizer, and a short run of every fuzzer. Installs missing packages first.
set -euo pipefail
cd "$(dirname "$0")/.."

# Parallel jobs for the build and CTest; VORN_JOBS lowers it on a shared machine.
jobs="${VORN_JOBS:-$(nproc)}"
# Seconds each fuzzer runs; VORN_FUZZ_SECONDS lengthens (or shortens) the runs.
fuzz_seconds="${VORN_FUZZ_SECONDS:-15}"

bash scripts/deps.sh

echo "== Formatting"
git ls-files -- '*.h' '*.cpp' | xargs clang-format --dry-run --Werror

echo "== Build"
cmake -S . -B build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVORNAPPLESEED_WARNINGS_AS_ERRORS=ON -DVORNAPPLESEED_SANITIZE=ON \
    -DCMAKE_EXPORT_COMPILE_COMMANDS=ON

echo "== Dependencies"
# Everything the build's targets include or link comes from a package that scripts/deps.sh
# installs, so that the set-up works on a fresh machine, whatever this one has besides.
bash scripts/check-deps.sh build-test

cmake --build build-test --parallel "$jobs"

echo "== Braces"
# .clang-tidy's one check, over the library's and the toolkit's sources as the build compiles
# them. The bundled appleseed layer keeps appleseed's own style and is left out.
run-clang-tidy -quiet -p build-test -j "$jobs" "$PWD/(src|toolkit)/" >build-test/clang-tidy.log 2>&1 ||
    { grep -a "error:" build-test/clang-tidy.log; exit 1; }

echo "== Tests"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build-test --output-on-failure --parallel "$jobs"

echo "== System appleseed"
# The bundled layer, configured on its own, lays itself out as an appleseed 2.1 install
# (include/{foundation,renderer,main}, lib/libappleseed.so). It goes into a temporary prefix only;
# the library and its tests are then built against it as against a real appleseed, and the
# installed-package tests build the consumer against the result. This build also leaves OpenSubdiv
# out, which every other one has.
system="build-test-system"
rm -rf "$system"
cmake -S appleseed -B "$system/appleseed" -DCMAKE_BUILD_TYPE=Release \
    -DVORNAPPLESEED_WARNINGS_AS_ERRORS=ON
cmake --build "$system/appleseed" --parallel "$jobs"
cmake --install "$system/appleseed" --prefix "$system/appleseed-2.1"
cmake -S . -B "$system/build" -DCMAKE_BUILD_TYPE=Release -DVORNAPPLESEED_WARNINGS_AS_ERRORS=ON \
    -DVORNAPPLESEED_BUILD_BENCHMARKS=OFF -DVORNAPPLESEED_USE_SYSTEM_APPLESEED=ON \
    -DVORNAPPLESEED_WITH_OPENSUBDIV=OFF \
    -DAPPLESEED_INCLUDE_DIR="$PWD/$system/appleseed-2.1/include" \
    -DAPPLESEED_LIBRARY_DIR="$PWD/$system/appleseed-2.1/lib" \
    -DAPPLESEED_DEPENDENCY_INCLUDE_DIRS="/usr/include/Imath"
bash scripts/check-deps.sh "$system/build"
cmake --build "$system/build" --parallel "$jobs"
ctest --test-dir "$system/build" --output-on-failure --parallel "$jobs"

echo "== Thread sanitizer"
# The tests that start threads (label "concurrency": their suites' names end in "Concurrency")
# live in several executables, so all are built; only those tests run.
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVORNAPPLESEED_WARNINGS_AS_ERRORS=ON -DVORNAPPLESEED_SANITIZE_THREAD=ON \
    -DVORNAPPLESEED_BUILD_BENCHMARKS=OFF -DVORNAPPLESEED_BUILD_EXAMPLES=OFF
cmake --build build-tsan --parallel "$jobs"
TSAN_OPTIONS=halt_on_error=1 ctest --test-dir build-tsan --output-on-failure --parallel "$jobs" \
    --label-regex concurrency --no-tests=error

echo "== Fuzzing"
cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DVORNAPPLESEED_WARNINGS_AS_ERRORS=ON -DVORNAPPLESEED_FUZZ=ON -DVORNAPPLESEED_BUILD_TESTS=OFF \
    -DVORNAPPLESEED_BUILD_BENCHMARKS=OFF -DVORNAPPLESEED_BUILD_EXAMPLES=OFF
bash scripts/check-deps.sh build-fuzz
cmake --build build-fuzz --parallel "$jobs"
# Each fuzzer starts from its committed seeds in a corpus of its own, outside the tree.
fuzzers=()
for seeds in fuzz/corpus/*/; do
    fuzzer="$(basename "$seeds")"
    fuzzers+=("$fuzzer")
    mkdir -p "build-fuzz/corpus/$fuzzer" "build-fuzz/artifacts/$fuzzer"
    cp -n "$seeds"* "build-fuzz/corpus/$fuzzer/"
done
printf '%s\n' "${fuzzers[@]}" | xargs -P "$jobs" -I{} sh -c \
    'build-fuzz/fuzz/{} -max_total_time='"$fuzz_seconds"' -print_final_stats=1 \
        -artifact_prefix=build-fuzz/artifacts/{}/ build-fuzz/corpus/{} \
        > build-fuzz/{}.log 2>&1 \
     && echo "{}: $(grep -o "number_of_executed_units: [0-9]*" build-fuzz/{}.log)" \
     || { tail -n 60 build-fuzz/{}.log; echo "{} failed; input in build-fuzz/artifacts/{}/"; exit 255; }'
