#!/bin/sh
# Runs a command on a private 1600x1000 X server with a window manager, as on a desktop: the
# frame, the title bar and the placement rules of a real window manager apply to the program's
# windows. With --no-side-borders first, the window manager's theme draws a title bar but no side
# borders, so that a window without a sizing handle (a message box) has a frame of a height
# unlike a sizeable window's, and of no width. With --no-window-manager first, the server has no
# window manager at all: no window gets a frame, and nothing but the program places them.
# Ends with 77 (the test is skipped) when the X server or the window manager is not installed.
for tool in Xvfb openbox xprop; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
work=$(mktemp -d) || exit 1
server=
wm=
end() {
    [ -n "$wm" ] && kill "$wm" 2>/dev/null
    [ -n "$server" ] && kill "$server" 2>/dev/null
    wait
    rm -rf "$work"
}
trap end EXIT
trap 'exit 1' HUP INT TERM

config=
manager=yes
if [ "$1" = "--no-window-manager" ]; then
    shift
    manager=
elif [ "$1" = "--no-side-borders" ]; then
    shift
    mkdir -p "$work/themes/NoSideBorders/openbox-3"
    printf '%s\n' 'border.width: 0' 'window.client.padding.width: 0' \
        'window.client.padding.height: 0' >"$work/themes/NoSideBorders/openbox-3/themerc"
    printf '%s\n' '<?xml version="1.0" encoding="UTF-8"?>' \
        '<openbox_config xmlns="http://openbox.org/3.4/rc">' \
        '<theme><name>NoSideBorders</name></theme>' '</openbox_config>' >"$work/rc.xml"
    config=$work/rc.xml
fi

# Waits up to 10 s for a condition given as a command.
await() {
    tries=0
    until "$@"; do
        tries=$((tries + 1))
        [ "$tries" -gt 200 ] && return 1
        sleep 0.05
    done
}

# The server picks a free display itself and names it once it accepts connections. It must not
# reset when its last client leaves: the wait below connects and leaves again and again, and a
# window manager or program that connects during such a reset is refused.
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp -noreset 3>"$work/display" \
    2>"$work/server.log" &
server=$!
named() { grep -q '^[0-9][0-9]*$' "$work/display" || ! kill -0 "$server" 2>/dev/null; }
if ! await named || ! kill -0 "$server" 2>/dev/null; then
    echo "the X server did not start:"
    cat "$work/server.log"
    exit 1
fi
DISPLAY=:$(cat "$work/display")
export DISPLAY

managed() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; }
if [ -n "$manager" ]; then
    if [ -n "$config" ]; then
        XDG_DATA_HOME=$work openbox --sm-disable --config-file "$config" >"$work/wm.log" 2>&1 &
    else
        openbox --sm-disable >"$work/wm.log" 2>&1 &
    fi
    wm=$!
    if ! await managed; then
        echo "the window manager did not start:"
        cat "$work/wm.log"
        exit 1
    fi
fi

QT_QPA_PLATFORM=xcb "$@"
