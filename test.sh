#!/usr/bin/env bash
# Installs the dependencies, builds everything and runs every test with CTest:
#   1. the normal build with all tests,
#   2. every test again, the windows and the program included, under AddressSanitizer and
#      UndefinedBehaviorSanitizer,
#   3. the tests of threads sharing data (label "threaded") under ThreadSanitizer,
#   4. each fuzz target for a short, bounded time (when clang is present),
#   5. a plain Release build with no options at all, as a user or a packager configures it
#      (built only, not tested).
# Warnings are errors (KORVEX_WERROR) in every configuration here except the plain one.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh

jobs=$(nproc)
export CTEST_OUTPUT_ON_FAILURE=1

passed=0
failed=0
# Runs ctest and adds its counts to the totals printed at the end.
run_ctest() {
    local log rc=0
    log=$(mktemp)
    ctest "$@" 2>&1 | tee "$log" || rc=$?
    local line
    line=$(grep -E '[0-9]+ tests failed out of [0-9]+' "$log" | tail -n 1 || true)
    rm -f "$log"
    if [[ $line =~ ([0-9]+)\ tests\ failed\ out\ of\ ([0-9]+) ]]; then
        failed=$((failed + BASH_REMATCH[1]))
        passed=$((passed + BASH_REMATCH[2] - BASH_REMATCH[1]))
    fi
    if [ "$rc" -ne 0 ]; then
        echo "$passed passed, $((failed > 0 ? failed : 1)) failed"
        exit "$rc"
    fi
}

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVEX_WERROR=ON
cmake --build build -j "$jobs"
run_ctest --test-dir build -j "$jobs" --timeout 600

# Core only is named off: a cache left by an earlier configure of this folder could hold it on.
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKORVEX_CORE_ONLY=OFF -DKORVEX_SANITIZE=ON \
    -DKORVEX_WERROR=ON
cmake --build build-asan -j "$jobs"
# The tests run the program as a child and often expect its failure code 1, which is also how a
# sanitizer ends a process: the sanitizers end with a code of their own here, and AddressSanitizer
# writes its reports, a child's included, to files that must stay absent.
asan_reports=$PWD/build-asan/sanitizer-reports
rm -rf "$asan_reports"
mkdir -p "$asan_reports"
show_asan_reports() { cat "$asan_reports"/* 2>/dev/null || true; }
trap show_asan_reports EXIT
# Leaks inside third-party libraries are suppressed by library, and the summary of the suppressions
# used stays out of the reports, where it would fail the stage.
ASAN_OPTIONS="exitcode=86 log_path='$asan_reports/asan'" UBSAN_OPTIONS="exitcode=86 print_stacktrace=1" \
    LSAN_OPTIONS="suppressions='$PWD/tests/support/lsan.supp' print_suppressions=0" \
    run_ctest --test-dir build-asan -j "$jobs" --timeout 600
trap - EXIT
if [ -n "$(ls -A "$asan_reports")" ]; then
    show_asan_reports
    echo "$passed passed, 1 failed (AddressSanitizer reports above)"
    exit 1
fi

cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVEX_TSAN=ON -DKORVEX_BENCH=OFF \
    -DKORVEX_WERROR=ON
cmake --build build-tsan -j "$jobs" --target korvex_threaded_tests
# The sanitizers split their options at blanks: a path is quoted inside the value, so that a
# folder name with a blank stays one option.
TSAN_OPTIONS="suppressions='$PWD/tests/support/tsan.supp' halt_on_error=1 second_deadlock_stack=1" \
    run_ctest --test-dir build-tsan -j "$jobs" -L threaded --timeout 600

if command -v clang++ >/dev/null; then
    CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DKORVEX_CORE_ONLY=ON -DKORVEX_FUZZ=ON -DKORVEX_TESTS=OFF -DKORVEX_BENCH=OFF -DKORVEX_WERROR=ON
    cmake --build build-fuzz -j "$jobs"
    for target in build-fuzz/fuzz/fuzz_*; do
        [ -x "$target" ] || continue
        echo "Fuzzing $(basename "$target") for 20 s"
        "$target" -max_total_time=20 -timeout=10 -rss_limit_mb=2048 -print_final_stats=0 \
            2>"$target.log" || { tail -n 40 "$target.log"; exit 1; }
    done
fi

# A cache left by an earlier configure could hold options; this build must see the defaults.
rm -f build-release/CMakeCache.txt
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build-release -j "$jobs"

echo "$passed passed, $failed failed"
