#!/usr/bin/env bash
# window_tests.sh <tests> <screenshot dir> [<gtest filter>]: runs window and screenshot tests on
# a virtual X server with a window manager, once per screen size, where the window manager (not
# the offscreen platform) gives windows their frames and places them: by default the layer's
# (rxui_tests), or those the filter picks from another test program. The screenshots go to
# <screenshot dir>/<size>/. Exits 77 (skipped) when Xvfb or openbox is not installed.
set -u
tests=$1
shots=$2
filter=${3:-Windows.*:Screenshots.*}
for tool in Xvfb openbox xprop; do
    if ! command -v "$tool" >/dev/null; then
        echo "$tool is not installed (scripts/deps.sh installs it): skipped"
        exit 77
    fi
done

work=$(mktemp -d)
xvfb=
wm=
stop() {
    [ -n "$wm" ] && kill "$wm" 2>/dev/null && wait "$wm" 2>/dev/null
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
    wm=
    xvfb=
}
trap 'stop; rm -rf "$work"' EXIT

status=0
for size in 1024x768 1600x1000; do
    # The server picks a free display itself and writes its number, so parallel runs never meet.
    Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
    xvfb=$!
    for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
    if [ ! -s "$work/display" ]; then
        echo "Xvfb did not start:"; cat "$work/xvfb.log"; exit 1
    fi
    export DISPLAY=":$(head -n1 "$work/display")"
    : >"$work/display"
    openbox --sm-disable >"$work/wm.log" 2>&1 &
    wm=$!
    for _ in $(seq 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
        sleep 0.1
    done
    echo "== $size on $DISPLAY"
    mkdir -p "$shots/$size"
    QT_QPA_PLATFORM=xcb RXUI_SCREENSHOT_DIR="$shots/$size" RX_SCREENSHOT_DIR="$shots/$size" \
        "$tests" --gtest_filter="$filter" || status=1
    stop
done
exit $status
