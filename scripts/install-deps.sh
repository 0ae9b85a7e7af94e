#!/usr/bin/env bash
# Installs everything the build, the tests and the program need on a Debian 12 machine.
# Safe to run again: it only installs what is missing.
set -euo pipefail

packages=(
    cmake ninja-build g++ pkg-config git
    clang libclang-rt-14-dev clang-format
    libxml2-dev libgtest-dev libgmock-dev libbenchmark-dev
    qt6-base-dev qt6-base-dev-tools libgl-dev qt6-translations-l10n
    ffmpeg xdg-utils dbus dbus-x11 xvfb xauth xdotool xclip imagemagick fonts-dejavu-core
    fonts-dejavu-extra
    locales procps openbox x11-utils desktop-file-utils
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"

if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The settings tests check number formats under a locale with a decimal comma; the saved log's
# file name is checked under a Russian and an American date and time format; the language tests
# start the program under German, Russian and Ukrainian systems.
for loc in de_DE ru_RU en_US uk_UA; do
    if ! locale -a 2>/dev/null | grep -qi "^${loc}\.utf-\?8$"; then
        $SUDO sed -i "s/^# *\(${loc}.UTF-8 UTF-8\)/\1/" /etc/locale.gen
        grep -q "^${loc}.UTF-8 UTF-8" /etc/locale.gen || echo "${loc}.UTF-8 UTF-8" | $SUDO tee -a /etc/locale.gen >/dev/null
        generate=1
    fi
done
if [ -n "${generate:-}" ]; then
    $SUDO locale-gen >/dev/null
fi
