#!/bin/sh
# Times one job of a trivial profile through the job runner against the same script run by
# /bin/sh directly, and prints the ratio (target: at most 1.05 over the script run as a job), and
# what a job's supervisor adds to the script run directly (target: at most 500 us).
# Usage: bench/job_overhead.sh [build folder]
set -eu
build=${1:-build}
"$build/bench/bench_job_overhead" --benchmark_format=csv 2>/dev/null | awk -F, '
    /BM_JobThroughTheRunner/ { runner = $3 }
    /BM_SameScriptAsAJob/ { job = $3 }
    /BM_SameScriptWithShellDirectly/ { direct = $3 }
    END {
        if (direct == 0 || job == 0) { print "no timings"; exit 1 }
        printf "job runner %.0f us, the script as a job %.0f us, /bin/sh directly %.0f us\n",
            runner / 1000, job / 1000, direct / 1000
        printf "runner / job %.3f, the supervisor adds %.0f us\n", runner / job, (job - direct) / 1000
    }'
