#!/usr/bin/env bash
# The main window on a small screen under a real window manager (openbox on Xvfb): the window
# opens with its frame (title bar and borders) inside the screen's work area, so that the
# buttons along its bottom ("Cancel Task", "DONE!!!", "Historical data") are on screen, at
# 1024 by 600 (a netbook) and 1280 by 720. That the layout keeps every button within the
# window at any size it fits is tests/app's concern; this is where the frame is.
#
# Usage: small_screen.sh PATH_TO_KELVOTH
# Exit 77 (skipped) when Xvfb, xdotool, xprop, xwininfo or openbox is not installed.
set -euo pipefail

binary="$(realpath -- "$1")"
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/x_session.sh"
x_skip_without Xvfb xdotool xprop xwininfo openbox

# "left, right, top, bottom" of the frame the window manager gave the window, once it has.
frame_extents() {
    xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | grep -o '[0-9]*, [0-9]*, [0-9]*, [0-9]*$'
}
# The window's inside on the screen, as xwininfo tells it: x y width height.
inside() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
                             /^ *Width:/ {w=$NF} /^ *Height:/ {h=$NF} END {print x, y, w, h}'
}

on_screen() {
    local size="$1" width="${1%x*}" height="${1#*x}"
    x_start_server "${size}x24"
    x_start_window_manager
    local home="$work/home-$size"
    mkdir -p "$home"
    x_start_kelvoth "$binary" "$home"
    local window
    window="$(x_find_window '^KELVOTH - To-Do List App$' 20)"
    [ -n "$window" ] || fail "the main window did not appear at $size"
    framed() { frame_extents "$window" >/dev/null; }
    wait_for "the window manager to frame the window" 10 framed

    # Fitted once the frame is known: polled, as the window moves when the program fits it.
    fits() {
        local left right top bottom x y w h
        IFS=', ' read -r left right top bottom <<<"$(frame_extents "$window")"
        read -r x y w h <<<"$(inside "$window")"
        [ $((x - left)) -ge 0 ] && [ $((y - top)) -ge 0 ] &&
            [ $((x + w + right)) -le "$width" ] && [ $((y + h + bottom)) -le "$height" ]
    }
    wait_for "the framed window to lie within the $size screen ($(inside "$window"))" 10 fits
    echo "PASS: at $size the window and its frame are on screen: $(inside "$window")," \
        "frame $(frame_extents "$window")"

    local pid
    for pid in "$app_pid" "$wm_pid" "$xvfb_pid"; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    app_pid=""
    xvfb_pid=""
}

on_screen 1024x600
on_screen 1280x720
