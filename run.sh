#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it from its bundle (the shipped
# profiles, Data/ and the ffmpeg links beside it). Every argument is passed on to Korvex, which
# is started in the caller's folder, so that relative file names mean what they say there.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"

"$here/scripts/install-deps.sh"

if [ ! -f "$here/build/build.ninja" ]; then
    cmake -S "$here" -B "$here/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$here/build" -j "$(nproc)" --target Korvex korvex_bundle

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "run.sh: no display found (DISPLAY and WAYLAND_DISPLAY are empty);" \
        "set QT_QPA_PLATFORM=offscreen to run without one" >&2
fi
exec "$here/build/bundle/Korvex" "$@"
