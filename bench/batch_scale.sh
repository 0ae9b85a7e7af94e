#!/usr/bin/env bash
# Times batches of 100 and of 5,000 jobs through the program (-r -x -s, offscreen) with a profile
# whose script only touches its result, into an empty output folder and again over the results
# of the run before, against the same commands in a shell loop (/bin/sh -c per job). Prints the
# cost per job of each, and checks the goals: per job at 5,000 sources within 1.2 x per job at
# 100 (both ways), and within 2 x the shell loop.
# Usage: bench/batch_scale.sh [build dir] ; RUNS=n repeats each run and keeps the best time,
# SIZES="100 5000" sets the batch sizes (the first and the last are compared).
set -euo pipefail
build=$(realpath "${1:-build}")
runs=${RUNS:-3}
read -r -a sizes <<<"${SIZES:-100 5000}"
bundle="$build/bundle"
[ -x "$bundle/Korvex" ] || { echo "no $bundle/Korvex: build first" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/app/Profiles" "$work/home" "$work/tmp" "$work/sources"
cp "$bundle/Korvex" "$bundle/korvex-supervisor" "$work/app/"
cp -r "$bundle/Data" "$work/app/Data"
cat >"$work/app/Profiles/bench.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<OstrelTranscoderConfig Version="1">
  <Profile>
    <Title Lang="EN">Touch</Title>
    <Script><![CDATA[touch "{OP}/{IN}.done"]]></Script>
    <ResultFileName>{OP}/{IN}.done</ResultFileName>
  </Profile>
</OstrelTranscoderConfig>
XML

largest=${sizes[${#sizes[@]} - 1]}
for i in $(seq -w 1 "$largest"); do
    : >"$work/sources/clip $i.dat"
done

now() { date +%s.%N; }
calc() { awk "BEGIN { print $1 }"; }

# The first n sources, in their order.
sources() { find "$work/sources" -name '*.dat' | sort | head -n "$1"; }

shell_loop() {
    local out=$1 n=$2 source name
    while IFS= read -r source; do
        name=${source##*/}
        name=${name%.*}
        /bin/sh -c 'touch "$1"' sh "$out/$name.done"
    done < <(sources "$n")
}

program() {
    local out=$1 n=$2
    local -a files
    mapfile -t files < <(sources "$n")
    HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" TMPDIR="$work/tmp" \
        QT_QPA_PLATFORM=offscreen LANG=C.UTF-8 \
        DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-bus" \
        DBUS_SYSTEM_BUS_ADDRESS="unix:path=$work/no-bus" \
        "$work/app/Korvex" -l en -p '{"Selected":["Touch"]}' -o "$out" -s -r -x "${files[@]}" \
        >/dev/null 2>&1
}

# One timed run of fn over the first n sources into out, in ms per job: "fresh" empties the
# folder first, "over" leaves the results of the run before in it.
timed() {
    local mode=$1 n=$2 fn=$3 out=$4 start made
    [ "$mode" = fresh ] && find "$out" -mindepth 1 -delete
    start=$(now)
    "$fn" "$out" "$n"
    made=$(find "$out" -name '*.done' | wc -l)
    [ "$made" -eq "$n" ] || { echo "$fn made $made of $n results" >&2; exit 1; }
    calc "($(now) - $start) * 1000 / $n"
}

# The runs take turns, so that a load that comes and goes meets every kind alike; each kind
# keeps its best run.
declare -A best
keep() {
    [ -n "$2" ] || exit 1
    if [ -z "${best[$1]:-}" ] || [ "$(calc "$2 < ${best[$1]}")" = 1 ]; then best[$1]=$2; fi
}
for n in "${sizes[@]}"; do
    mkdir -p "$work/out-shell-$n" "$work/out-fresh-$n" "$work/out-over-$n"
    program "$work/out-over-$n" "$n"
done
for _ in $(seq "$runs"); do
    for n in "${sizes[@]}"; do
        keep "shell $n" "$(timed fresh "$n" shell_loop "$work/out-shell-$n")"
        keep "fresh $n" "$(timed fresh "$n" program "$work/out-fresh-$n")"
        keep "over $n" "$(timed over "$n" program "$work/out-over-$n")"
    done
done

printf '%-8s %-24s %-26s %-14s\n' sources "per job, empty folder" "per job, over results" \
    "shell loop"
for n in "${sizes[@]}"; do
    printf '%-8s %-24s %-26s %-14s\n' "$n" "$(printf '%.2f ms' "${best[fresh $n]}")" \
        "$(printf '%.2f ms' "${best[over $n]}")" "$(printf '%.2f ms' "${best[shell $n]}")"
done

# Within one run: the times between the results of the first and of the last tenth of its jobs
# (the touch dates each result), which leave the program's start and end out.
tenths() {
    stat -c '%.9Y' "$1"/*.done | sort -n | awk '
        { t[NR] = $1 }
        END {
            k = int(NR / 10)
            printf "%.2f ms and %.2f ms", (t[k] - t[1]) * 1000 / (k - 1),
                (t[NR] - t[NR - k + 1]) * 1000 / (k - 1)
        }'
}
echo "per job over the first and the last tenth of the last run over $largest results:" \
    "$(tenths "$work/out-over-$largest")"

small=${sizes[0]}
verdict=0
check() {
    local what=$1 value=$2 goal=$3
    local ok
    ok=$(calc "$value <= $goal")
    printf '%-48s %.2f (goal <= %s)%s\n' "$what" "$value" "$goal" \
        "$([ "$ok" = 1 ] || echo '  MISSED')"
    [ "$ok" = 1 ] || verdict=1
}
check "empty folder: per job at $largest / at $small" \
    "$(calc "${best[fresh $largest]} / ${best[fresh $small]}")" 1.2
check "over results: per job at $largest / at $small" \
    "$(calc "${best[over $largest]} / ${best[over $small]}")" 1.2
check "empty folder at $largest / shell loop" \
    "$(calc "${best[fresh $largest]} / ${best[shell $largest]}")" 2
check "over results at $largest / shell loop" \
    "$(calc "${best[over $largest]} / ${best[shell $largest]}")" 2
exit "$verdict"
