#!/usr/bin/env bash
# Times a batch of 20 jobs on one-second clips through the program (-r -x, offscreen) against
# the same 20 ffmpeg commands run by a plain shell loop, and prints the ratio (target <= 1.10).
# Usage: bench/batch_vs_shell.sh [build dir] ; RUNS=n repeats both and keeps the best times.
set -euo pipefail
build=$(realpath "${1:-build}")
runs=${RUNS:-3}
bundle="$build/bundle"
[ -x "$bundle/Korvex" ] || { echo "no $bundle/Korvex: build first" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/app" "$work/home" "$work/tmp" "$work/clips" "$work/out-shell" "$work/out-app"
cp "$bundle/Korvex" "$bundle/korvex-supervisor" "$work/app/"
cp -r "$bundle/Data" "$work/app/Data"
cp -a "$bundle/ffmpeg" "$work/app/ffmpeg"
mkdir -p "$work/app/Profiles"
ffmpeg_args='-hide_banner -nostdin -y -i "{I}" -c:v mpeg4 -q:v 5 -c:a aac'
cat >"$work/app/Profiles/bench.xml" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<OstrelTranscoderConfig Version="1">
  <Profile>
    <Title Lang="EN">Bench copy</Title>
    <Script><![CDATA["{TP}/ffmpeg/bin/ffmpeg" $ffmpeg_args "{OP}/{IN}_bench.mp4"]]></Script>
    <ResultFileName>{OP}/{IN}_bench.mp4</ResultFileName>
  </Profile>
</OstrelTranscoderConfig>
XML

clips=()
for i in $(seq -w 1 20); do
    clip="$work/clips/clip$i.mp4"
    ffmpeg -hide_banner -loglevel error -y -f lavfi -i testsrc=size=320x240:rate=25:duration=1 \
        -f lavfi -i sine=frequency=440:duration=1 -c:v mpeg4 -c:a aac -shortest "$clip"
    clips+=("$clip")
done

now() { date +%s.%N; }
calc() { awk "BEGIN { print $1 }"; }

shell_loop() {
    for clip in "${clips[@]}"; do
        name=$(basename "${clip%.*}")
        "$work/app/ffmpeg/bin/ffmpeg" -hide_banner -nostdin -y -i "$clip" -c:v mpeg4 -q:v 5 \
            -c:a aac "$work/out-shell/${name}_bench.mp4" 2>&1 | cat >/dev/null
    done
}

program() {
    HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" TMPDIR="$work/tmp" \
        QT_QPA_PLATFORM=offscreen LANG=C.UTF-8 \
        DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-bus" \
        DBUS_SYSTEM_BUS_ADDRESS="unix:path=$work/no-bus" \
        "$work/app/Korvex" -l en -p '{"Selected":["Bench copy"]}' -o "$work/out-app" -uo 1 \
        -r -x "${clips[@]}" >/dev/null 2>&1
}

best_shell=""
best_app=""
for _ in $(seq "$runs"); do
    start=$(now); shell_loop; t=$(calc "$(now) - $start")
    [ -z "$best_shell" ] || [ "$(calc "$t < $best_shell")" = 1 ] && best_shell=$t
    rm -f "$work/out-app"/*
    start=$(now); program; t=$(calc "$(now) - $start")
    [ -z "$best_app" ] || [ "$(calc "$t < $best_app")" = 1 ] && best_app=$t
done

made=$(find "$work/out-app" -name '*_bench.mp4' | wc -l)
[ "$made" -eq 20 ] || { echo "the program made $made of 20 results" >&2; exit 1; }
printf 'shell loop: %.3f s\nprogram:    %.3f s\nratio:      %.3f (target <= 1.10)\n' \
    "$best_shell" "$best_app" "$(calc "$best_app / $best_shell")"
