#!/bin/sh
# Runs a command on a private 1600x1000 X server with a window manager, as on a desktop: the
# frame, the title bar and the placement rules of a real window manager apply to the program's
# windows.
# Ends with 77 (the test is skipped) when the X server or the window manager is not installed.
for tool in xvfb-run openbox xprop; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
exec xvfb-run -a -s "-screen 0 1600x1000x24" sh -c '
    openbox --sm-disable >/dev/null 2>&1 &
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
' sh "$@"
