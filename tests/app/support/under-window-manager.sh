#!/bin/sh
# Runs a command on a private 1600x1000 X server with a window manager, as on a desktop: the
# frame, the title bar and the placement rules of a real window manager apply to the program's
# windows. With --no-side-borders first, the window manager's theme draws a title bar but no side
# borders, so that a window without a sizing handle (a message box) has a frame of a height
# unlike a sizeable window's, and of no width.
# Ends with 77 (the test is skipped) when the X server or the window manager is not installed.
for tool in xvfb-run openbox xprop; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
theme_home=
if [ "$1" = "--no-side-borders" ]; then
    shift
    theme_home=$(mktemp -d) || exit 1
    trap 'rm -rf "$theme_home"' EXIT
    mkdir -p "$theme_home/themes/NoSideBorders/openbox-3"
    printf '%s\n' 'border.width: 0' 'window.client.padding.width: 0' \
        'window.client.padding.height: 0' >"$theme_home/themes/NoSideBorders/openbox-3/themerc"
    printf '%s\n' '<?xml version="1.0" encoding="UTF-8"?>' \
        '<openbox_config xmlns="http://openbox.org/3.4/rc">' \
        '<theme><name>NoSideBorders</name></theme>' '</openbox_config>' >"$theme_home/rc.xml"
fi
xvfb-run -a -s "-screen 0 1600x1000x24" sh -c '
    theme_home=$1
    shift
    if [ -n "$theme_home" ]; then
        XDG_DATA_HOME=$theme_home openbox --sm-disable --config-file "$theme_home/rc.xml" \
            >/dev/null 2>&1 &
    else
        openbox --sm-disable >/dev/null 2>&1 &
    fi
    wm=$!
    tries=0
    until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; do
        tries=$((tries + 1))
        if [ "$tries" -gt 200 ]; then
            echo "the window manager did not start"
            kill "$wm"
            exit 1
        fi
        sleep 0.05
    done
    QT_QPA_PLATFORM=xcb "$@"
    rc=$?
    kill "$wm" 2>/dev/null
    wait "$wm" 2>/dev/null
    exit "$rc"
' sh "$theme_home" "$@"
