#!/usr/bin/env bash
# Installs the program into a temporary prefix, makes sure its user cannot write there (the
# install belongs to root and runs as nobody; as an ordinary user the tree is made read-only),
# and runs a batch from it through P/bin/korvex: a shipped profile, ticked in the user's own
# settings file, converts a generated clip with the real ffmpeg. Nothing may change under the
# prefix. Run as root, root starts the installed program once before, as an administrator trying
# it would. Usage: install_test.sh <build dir>. Exit code 77 means skipped.
set -euo pipefail
build=$(realpath "$1")

root=$(mktemp -d)
prefix="$root/prefix"
cleanup() {
    chmod -R u+w "$root" 2>/dev/null || true
    rm -rf "$root"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

cmake --install "$build" --prefix "$prefix" >/dev/null

# The layout: the bundle under lib/korvex, the link in bin, the desktop file and icon in share.
app="$prefix/lib/korvex"
[ -x "$app/Korvex" ] && [ ! -L "$app/Korvex" ] || fail "no program in $app"
[ -x "$app/korvex-supervisor" ] || fail "no job supervisor beside the program in $app"
ls "$app/Profiles/"*.xml >/dev/null 2>&1 || fail "no shipped profiles in $app/Profiles"
[ -d "$app/Data" ] || fail "no Data folder in $app"
for tool in ffmpeg ffprobe ffplay; do
    [ -L "$app/ffmpeg/bin/$tool" ] && [ -x "$app/ffmpeg/bin/$tool" ] ||
        fail "ffmpeg/bin/$tool is no link to the tool"
done
[ -L "$prefix/bin/korvex" ] || fail "bin/korvex is no link"
[ "$(readlink -f "$prefix/bin/korvex")" = "$(readlink -f "$app/Korvex")" ] ||
    fail "bin/korvex does not lead to the program"
desktop="$prefix/share/applications/korvex.desktop"
[ -f "$desktop" ] || fail "no korvex.desktop"
desktop-file-validate "$desktop" || fail "korvex.desktop is not valid"
grep -qx "Exec=\"$prefix/bin/korvex\" %F" "$desktop" || fail "korvex.desktop starts something else"
grep -qx 'Icon=korvex' "$desktop" || fail "korvex.desktop names another icon"
icon="$prefix/share/icons/hicolor/64x64/apps/korvex.png"
file "$icon" | grep -q 'PNG image data, 64 x 64' || fail "no 64x64 icon at $icon"

# Whoever runs the program cannot write under the prefix.
run_as=()
if [ "$(id -u)" -eq 0 ]; then
    command -v setpriv >/dev/null || { echo "SKIP: setpriv is needed to run as nobody"; exit 77; }
    id nobody >/dev/null 2>&1 || { echo "SKIP: no user nobody to run as"; exit 77; }
    chown -R root:root "$prefix"
    chmod -R go-w "$prefix"
    # The administrator tries the program first, which writes its data settings file. The help
    # window waits for its OK, so the try ends as a logout ends the program.
    mkdir -m 700 "$root/admin"
    env -i PATH="$PATH" HOME="$root/admin" XDG_CONFIG_HOME="$root/admin/.config" \
        XDG_RUNTIME_DIR="$root/admin" TMPDIR="$root" QT_QPA_PLATFORM=offscreen LANG=C.UTF-8 \
        DBUS_SESSION_BUS_ADDRESS="unix:path=$root/no-bus" \
        DBUS_SYSTEM_BUS_ADDRESS="unix:path=$root/no-bus" \
        "$prefix/bin/korvex" -h >/dev/null 2>&1 &
    admin=$!
    for _ in $(seq 600); do
        { [ -f "$app/Data/Korvex.ini" ] || ! kill -0 "$admin" 2>/dev/null; } && break
        sleep 0.1
    done
    kill -TERM "$admin" 2>/dev/null || true
    wait "$admin" || fail "the program did not start for root"
    [ -f "$app/Data/Korvex.ini" ] || fail "the first start wrote no Data/Korvex.ini"
    run_as=(setpriv --reuid="$(id -u nobody)" --regid="$(id -g nobody)" --clear-groups)
    user=nobody
else
    chmod -R a-w "$prefix"
    user=$(id -un)
fi
chmod 755 "$root"
home="$root/home"
work="$root/work"
mkdir -p "$home/.config/Ostrel Software/Transcoder" "$home/run" "$work/out" "$root/tmp"
chmod 700 "$home/run"
clip="$work/clip.mp4"
ffmpeg -hide_banner -loglevel error -y -f lavfi -i testsrc=size=96x64:rate=10:duration=1 \
    -f lavfi -i sine=frequency=440:duration=1 -c:v mpeg4 -c:a aac -shortest "$clip"
settings="$home/.config/Ostrel Software/Transcoder/Korvex.ini"
printf '\357\273\277[General]\nTransType={"Selected":["MP3 (VBR, high quality)"]}\nOutputFolder=%s\nUseOutputFolder=1\n' \
    "$work/out" >"$settings"
chown -R "$user" "$home" "$work" "$root/tmp"

before=$(find "$prefix" -printf '%p %s %T@ %m\n' | sort)
set +e
output=$(env -i PATH="$PATH" HOME="$home" XDG_CONFIG_HOME="$home/.config" \
    XDG_CONFIG_DIRS="$home/etc-xdg" XDG_DATA_HOME="$home/.local/share" XDG_RUNTIME_DIR="$home/run" \
    TMPDIR="$root/tmp" QT_QPA_PLATFORM=offscreen LANG=C.UTF-8 \
    DBUS_SESSION_BUS_ADDRESS="unix:path=$root/no-bus" DBUS_SYSTEM_BUS_ADDRESS="unix:path=$root/no-bus" \
    timeout 120 "${run_as[@]}" "$prefix/bin/korvex" -l en -r -x "$clip" 2>&1)
status=$?
set -e
[ "$status" -eq 0 ] || fail "the run ended with $status: $output"

result="$work/out/clip.mp3"
[ -s "$result" ] || fail "no result $result: $output"
codec=$(ffprobe -v error -select_streams a:0 -show_entries stream=codec_name -of csv=p=0 "$result")
[ "$codec" = mp3 ] || fail "the result holds '$codec', not mp3"
after=$(find "$prefix" -printf '%p %s %T@ %m\n' | sort)
[ "$before" = "$after" ] || fail "the run changed the install: $(diff <(echo "$before") <(echo "$after"))"
[ -f "$settings" ] || fail "the user's settings file is gone"
echo "installed copy under $prefix converted $clip as $user"
