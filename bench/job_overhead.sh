#!/bin/sh
# Times one job of a trivial profile through the job runner against the same script run by
# /bin/sh directly, and prints the ratio (target: at most 1.05).
# Usage: bench/job_overhead.sh [build folder]
set -eu
build=${1:-build}
"$build/bench/bench_job_overhead" --benchmark_format=csv 2>/dev/null | awk -F, '
    /BM_JobThroughTheRunner/ { runner = $3 }
    /BM_SameScriptWithShellDirectly/ { direct = $3 }
    END {
        if (direct == 0) { print "no timings"; exit 1 }
        printf "job runner %.0f us, /bin/sh directly %.0f us, ratio %.3f\n",
            runner / 1000, direct / 1000, runner / direct
    }'
