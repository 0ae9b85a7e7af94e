#!/usr/bin/env bash
# Times the program's start with many profiles: 10,000 and 100,000 profiles in 5 and in 5,000
# groups, each run from a private copy of the bundle, offscreen, with one tiny job (-r -x). It
# prints the seconds to the first drawing of the main window (taken from Qt's painting log),
# which covers loading the files, building the grouped list, restoring its saved state and
# showing the window, and the seconds to the end of the run, which add the job and the end of
# the program. The groups repeat in every file, so equal groups are merged; the saved state
# names the captions of another language (as after a language change: they match nothing),
# every tenth group as collapsed and a few as hidden. Prints the best run of each shape, the
# ratios of 100,000 to 10,000 profiles (target <= 12) and the run with the shipped profiles.
# Usage: bench/startup_scale.sh [build dir] ; RUNS=n repeats every run and keeps the best.
set -euo pipefail
build=$(realpath "${1:-build}")
runs=${RUNS:-3}
bundle="$build/bundle"
[ -x "$bundle/Korvex" ] || { echo "no $bundle/Korvex: build first" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/app" "$work/home/.config/Ostrel Software/Transcoder" "$work/tmp" "$work/out"
cp "$bundle/Korvex" "$bundle/korvex-supervisor" "$work/app/"
cp -r "$bundle/Data" "$work/app/Data"
cp -a "$bundle/ffmpeg" "$work/app/ffmpeg"
echo source >"$work/source.txt"
settings="$work/home/.config/Ostrel Software/Transcoder/Korvex.ini"

# The job of every run: a profile outside any group whose script only writes its result.
bench_profile() {
    cat <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<OstrelTranscoderConfig Version="1">
  <Profile>
    <Title Lang="EN">Bench</Title>
    <Script><![CDATA[
      echo done > "{OP}/{IN}.bench"
    ]]></Script>
    <ResultFileName>{OP}/{IN}.bench</ResultFileName>
  </Profile>
</OstrelTranscoderConfig>
XML
}

# profiles groups: writes the profile files (every group in each of up to 10 files) and the
# saved state.
make_profiles() {
    local profiles=$1 groups=$2
    rm -rf "$work/app/Profiles"
    mkdir -p "$work/app/Profiles"
    bench_profile >"$work/app/Profiles/zz-bench.xml"
    awk -v profiles="$profiles" -v groups="$groups" -v dir="$work/app/Profiles" \
        -v settings="$settings" '
    BEGIN {
        per_group = int(profiles / groups)
        files = per_group < 10 ? per_group : 10
        n = 0
        for (f = 0; f < files; ++f) {
            out = sprintf("%s/profiles%02d.xml", dir, f)
            print "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" > out
            print "<OstrelTranscoderConfig Version=\"1\">" > out
            for (g = 0; g < groups; ++g) {
                print "  <Group>" > out
                printf "    <Title Lang=\"EN\">Group %d</Title>\n", g > out
                printf "    <Title Lang=\"RU\">Группа %d</Title>\n", g > out
                first = int(per_group * f / files)
                last = int(per_group * (f + 1) / files)
                for (p = first; p < last; ++p) {
                    id = g * per_group + p
                    print "    <Profile>" > out
                    printf "      <Title Lang=\"EN\">Profile %d</Title>\n", id > out
                    printf "      <Title Lang=\"RU\">Профиль %d</Title>\n", id > out
                    print "      <Script><![CDATA[" > out
                    print "        \"{TP}/ffmpeg/bin/ffmpeg\" -hide_banner -nostdin -y -i \"{I}\" -c:a aac \"{OP}/{IN}.m4a\"" > out
                    print "      ]]></Script>" > out
                    print "      <ResultFileName>{OP}/{IN}.m4a</ResultFileName>" > out
                    print "    </Profile>" > out
                }
                print "  </Group>" > out
            }
            print "</OstrelTranscoderConfig>" > out
            close(out)
        }
        # The state saved in Russian: no caption matches, the job is ticked by its own entry.
        printf "\357\273\277[General]\nTransType={\"Selected\":[\"Bench\"" > settings
        for (id = 0; id < profiles; id += 10)
            printf ",\"Профиль %d\"", id > settings
        printf "],\"Collapsed\":[" > settings
        for (g = 0; g < groups; g += 10)
            printf "%s\"Group %d\"", g ? "," : "", g > settings
        printf "],\"Hidden\":[\"Group 1\",\"Group 3\"]}\nUseOutputFolder=1\n" > settings
        close(settings)
    }'
}

shipped_profiles() {
    rm -rf "$work/app/Profiles"
    cp -r "$bundle/Profiles" "$work/app/Profiles"
    bench_profile >"$work/app/Profiles/zz-bench.xml"
    printf '\357\273\277[General]\nTransType={"Selected":["Bench"]}\nUseOutputFolder=1\n' >"$settings"
}

calc() { awk "BEGIN { print $1 }"; }

# One run; prints the seconds to the first drawing of the main window (from Qt's painting log,
# "n/a" when that log names no drawing of it), to the end of the run, and the processor time
# (user and system) of the run. The settings are put back after it, since a run that ends by
# the command line saves nothing, but a changed program might.
run_once() {
    local saved timing start drawn shown log="$work/run.log"
    saved=$(cat "$settings")
    rm -f "$work/out"/*
    start=$(date +%s.%N)
    timing=$({ TIMEFORMAT='%R %U %S'; time HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" \
        XDG_CONFIG_DIRS="$work/etc-xdg" TMPDIR="$work/tmp" QT_QPA_PLATFORM=offscreen LANG=C.UTF-8 \
        DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-bus" \
        DBUS_SYSTEM_BUS_ADDRESS="unix:path=$work/no-bus" \
        QT_LOGGING_RULES="qt.widgets.painting=true" \
        QT_MESSAGE_PATTERN="%{time yyyy-MM-dd HH:mm:ss.zzz} %{category}: %{message}" \
        timeout 900 "$work/app/Korvex" -l en -o "$work/out" -r -x "$work/source.txt" \
        >"$log" 2>&1 || true; } 2>&1)
    printf '%s' "$saved" >"$settings"
    [ -f "$work/out/source.bench" ] || { echo "the run made no result" >&2; exit 1; }
    drawn=$(grep -m1 -E '^[0-9-]+ [0-9:.]+ qt.widgets.painting: Drawing .* of TForm1' "$log" |
        cut -d' ' -f1,2 || true)
    shown=n/a
    [ -z "$drawn" ] || shown=$(calc "$(date -d "$drawn" +%s.%N) - $start")
    set -- $timing
    echo "$shown $1 $(calc "$2 + $3")"
}

# The run of RUNS with the best time to its end.
best_of() {
    local best="" best_shown="" cpu="" shown wall used
    for _ in $(seq "$runs"); do
        read -r shown wall used < <(run_once)
        if [ -z "$best" ] || [ "$(calc "$wall < $best")" = 1 ]; then
            best=$wall
            best_shown=$shown
            cpu=$used
        fi
    done
    echo "$best_shown $best $cpu"
}

report() {
    local shown=$2
    [ "$shown" = n/a ] || shown=$(printf '%.3f' "$shown")
    printf '%-30s %9s %10.3f %10.3f\n' "$1" "$shown" "$3" "$4"
}

echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-30s %9s %10s %10s\n' "seconds" "shown" "-r -x end" "processor"
shipped_profiles
read -r shown wall used < <(best_of)
report "shipped profiles (reference)" "$shown" "$wall" "$used"

declare -A times
declare -A shown_at
for groups in 5 5000; do
    for profiles in 10000 100000; do
        make_profiles "$profiles" "$groups"
        read -r shown wall used < <(best_of)
        times[$profiles.$groups]=$wall
        shown_at[$profiles.$groups]=$shown
        report "$profiles profiles in $groups groups" "$shown" "$wall" "$used"
    done
done
for groups in 5 5000; do
    printf 'ratio 100000/10000 in %-4s groups: %6.2f to the end of the run' "$groups" \
        "$(calc "${times[100000.$groups]} / ${times[10000.$groups]}")"
    if [ "${shown_at[10000.$groups]}" != n/a ] && [ "${shown_at[100000.$groups]}" != n/a ]; then
        printf ', %6.2f to the window' \
            "$(calc "${shown_at[100000.$groups]} / ${shown_at[10000.$groups]}")"
    fi
    printf ' (target <= 12)\n'
done
echo "targets: 100000 profiles shown in under 2 s in both shapes"
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
