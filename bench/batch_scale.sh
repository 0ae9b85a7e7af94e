#!/usr/bin/env bash
# Times batches of 100, 5,000 and 20,000 jobs through the program (-r -x -s, offscreen) with a
# profile whose script only touches its result, into an empty output folder and again over the
# results of the run before, against the same commands in a shell loop (/bin/sh -c per job).
# Prints the cost per job of each, the cost per job over the first and the last tenth of each of
# the program's runs, and the memory that each job adds (the peak resident size of a run at the
# largest size against one at the smallest). Checks the goals: per job at every larger size
# within 1.2 x per job at the smallest (both ways), the last tenth within 1.2 x the first tenth
# at every larger size, and per job within 2 x the shell loop.
# Usage: bench/batch_scale.sh [build dir] ; RUNS=n repeats each run and keeps the best time,
# SIZES="100 5000 20000" sets the batch sizes (each is compared with the first).
set -euo pipefail
build=$(realpath "${1:-build}")
runs=${RUNS:-3}
read -r -a sizes <<<"${SIZES:-100 5000 20000}"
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

# The program's peak resident size, in KB, goes to $work/rss.
program() {
    local out=$1 n=$2
    local -a files
    mapfile -t files < <(sources "$n")
    /usr/bin/time -f %M -o "$work/rss" env HOME="$work/home" \
        XDG_CONFIG_HOME="$work/home/.config" TMPDIR="$work/tmp" \
        QT_QPA_PLATFORM=offscreen LANG=C.UTF-8 \
        DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-bus" \
        DBUS_SYSTEM_BUS_ADDRESS="unix:path=$work/no-bus" \
        "$work/app/Korvex" -l en -p '{"Selected":["Touch"]}' -o "$out" -s -r -x "${files[@]}" \
        >/dev/null 2>&1
}

# Within one run: the cost per job over the first and over the last tenth of its jobs, from the
# dates of their results (each job touches its own), which leaves the program's start and end out.
tenths() {
    find "$1" -name '*.done' -printf '%T@\n' | sort -n | awk '
        { t[NR] = $1 }
        END {
            k = int(NR / 10)
            printf "%.4f %.4f", (t[k] - t[1]) * 1000 / (k - 1),
                (t[NR] - t[NR - k + 1]) * 1000 / (k - 1)
        }'
}

# One timed run of fn over the first n sources into out: "fresh" empties the folder first, "over"
# leaves the results of the run before in it. Prints the ms per job, and for the program the
# ms per job of the first and the last tenth and its peak resident size in KB.
timed() {
    local mode=$1 n=$2 fn=$3 out=$4 start end made
    [ "$mode" = fresh ] && find "$out" -mindepth 1 -delete
    start=$(now)
    "$fn" "$out" "$n"
    end=$(now)
    made=$(find "$out" -name '*.done' | wc -l)
    [ "$made" -eq "$n" ] || { echo "$fn made $made of $n results" >&2; exit 1; }
    if [ "$fn" = program ]; then
        echo "$(calc "($end - $start) * 1000 / $n") $(tenths "$out") $(cat "$work/rss")"
    else
        calc "($end - $start) * 1000 / $n"
    fi
}

# The runs take turns, so that a load that comes and goes meets every kind alike; each kind
# keeps its best run, with that run's tenths and size.
declare -A best first last rss
keep() {
    local kind=$1 ms=$2
    [ -n "$ms" ] || exit 1
    if [ -z "${best[$kind]:-}" ] || [ "$(calc "$ms < ${best[$kind]}")" = 1 ]; then
        best[$kind]=$ms
        first[$kind]=${3:-}
        last[$kind]=${4:-}
        rss[$kind]=${5:-}
    fi
}
for n in "${sizes[@]}"; do
    mkdir -p "$work/out-shell-$n" "$work/out-fresh-$n" "$work/out-over-$n"
    program "$work/out-over-$n" "$n"
done
for _ in $(seq "$runs"); do
    for n in "${sizes[@]}"; do
        keep "shell $n" "$(timed fresh "$n" shell_loop "$work/out-shell-$n")"
        # shellcheck disable=SC2046 # the four figures are four arguments
        keep "fresh $n" $(timed fresh "$n" program "$work/out-fresh-$n")
        # shellcheck disable=SC2046
        keep "over $n" $(timed over "$n" program "$work/out-over-$n")
    done
done

ms() { printf '%.2f ms' "$1"; }
printf '%-8s %-22s %-22s %-12s %-28s %-28s\n' sources "per job, empty folder" \
    "per job, over results" "shell loop" "empty folder: first / last" \
    "over results: first / last"
for n in "${sizes[@]}"; do
    printf '%-8s %-22s %-22s %-12s %-28s %-28s\n' "$n" "$(ms "${best[fresh $n]}")" \
        "$(ms "${best[over $n]}")" "$(ms "${best[shell $n]}")" \
        "$(ms "${first[fresh $n]}") / $(ms "${last[fresh $n]}")" \
        "$(ms "${first[over $n]}") / $(ms "${last[over $n]}")"
done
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
for n in "${sizes[@]:1}"; do
    for kind in fresh over; do
        what=$([ "$kind" = fresh ] && echo "empty folder" || echo "over results")
        check "$what: per job at $n / at $small" \
            "$(calc "${best[$kind $n]} / ${best[$kind $small]}")" 1.2
        check "$what at $n: last tenth / first tenth" \
            "$(calc "${last[$kind $n]} / ${first[$kind $n]}")" 1.2
        check "$what at $n / shell loop" "$(calc "${best[$kind $n]} / ${best[shell $n]}")" 2
    done
done
for kind in fresh over; do
    printf 'memory per job, %s: %.1f KB (peak resident size %d KB at %d, %d KB at %d)\n' \
        "$([ "$kind" = fresh ] && echo "empty folder" || echo "over results")" \
        "$(calc "(${rss[$kind $largest]} - ${rss[$kind $small]}) / ($largest - $small)")" \
        "${rss[$kind $small]}" "$small" "${rss[$kind $largest]}" "$largest"
done
exit "$verdict"
