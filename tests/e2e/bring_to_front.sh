#!/usr/bin/env bash
# A second start, as a launcher makes it, brings the running window forward from behind
# another program's window:
# - on X with a window manager (openbox): _NET_ACTIVE_WINDOW moves to KELVOTH, the second
#   start handing on the startup id a launcher gives;
# - on Wayland (sway, headless): KELVOTH's window is focused, or marked urgent as sway does by
#   default, once the second start hands on an xdg-activation token got as a launcher gets it.
# Without a token, a second start still exits at once and changes nothing on screen it may not.
#
# Usage: bring_to_front.sh PATH_TO_KELVOTH PATH_TO_OTHER_WINDOW [PATH_TO_TOKEN_TOOL]
# Each part says when it is skipped and why; exit 77 (skipped) when neither could run.
set -euo pipefail

binary="$(realpath -- "$1")"
other_window="$(realpath -- "$2")"
token_tool="${3:-}"
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/x_session.sh"
python=/usr/bin/python3
app_id=io.github.kelvoth.kelvoth
ran=0

missing() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null || {
            echo "$tool"
            return
        }
    done
}

# second_start HOME [VAR=VALUE...]: the program started again as a launcher starts it; it
# must hand over and end at once.
second_start() {
    local home="$1"
    shift
    (cd "$home" && timeout 20 env -u DBUS_SESSION_BUS_ADDRESS HOME="$home" \
        DBUS_SESSION_BUS_ADDRESS="$session_bus" "$@" "$binary") >>"$work/second.log" 2>&1 ||
        fail "the second start did not hand over and end: $(cat "$work/second.log")"
}

# ---- X, with a window manager ----------------------------------------------------------

active_window() { xprop -root _NET_ACTIVE_WINDOW | grep -o '0x[0-9a-f]*' | head -n1; }
is_active() { [ "$(($(active_window)))" -eq "$(($1))" ]; }

on_x() {
    x_start_server 1280x800x24
    local started_ms=$(($(date +%s%N) / 1000000))
    x_start_session_bus
    x_start_window_manager

    local home="$work/x-home"
    mkdir -p "$home"
    x_start_kelvoth "$binary" "$home"
    local window
    window="$(x_find_window '^KELVOTH - To-Do List App$' 20)"
    [ -n "$window" ] || fail "the main window did not appear on X"
    # The suite runs with the offscreen platform; this window must be a real one on X.
    QT_QPA_PLATFORM=xcb "$other_window" "Another program" >"$work/other-x.log" 2>&1 &
    local other_pid=$!
    local other
    other="$(x_find_window '^Another program$' 20)"
    [ -n "$other" ] || fail "the other program's window did not appear on X"
    xdotool windowactivate --sync "$other"
    wait_for "the other window to be active" 10 is_active "$other"
    sleep 1

    # The id of a launch now, with the X server's time of it: milliseconds since it started.
    local now_ms=$(($(date +%s%N) / 1000000))
    second_start "$home" QT_QPA_PLATFORM=xcb DESKTOP_STARTUP_ID="kelvoth-test-$$_TIME$((now_ms - started_ms))"
    wait_for "KELVOTH's window to become active on X" 10 is_active "$window"
    echo "PASS: on X, a second start with a startup id activates the running window"

    xdotool windowactivate --sync "$other"
    wait_for "the other window to be active again" 10 is_active "$other"
    second_start "$home" QT_QPA_PLATFORM=xcb
    wait_for "KELVOTH's window to become active without a startup id" 10 is_active "$window"
    echo "PASS: on X, a second start without one activates it too"
    kill "$app_pid" "$other_pid" "$bus_pid"
    wait "$app_pid" "$other_pid" "$bus_pid" 2>/dev/null || true
    app_pid=""
    bus_pid=""
    rm -f "$work/bus"
}

# ---- Wayland: sway, headless --------------------------------------------------------------

# "focused urgent" of the first window in sway's tree with the app id (or title), or nothing.
sway_state() {
    SWAYSOCK="$sway_socket" swaymsg -t get_tree -r | "$python" -c '
import json, sys
def nodes(node):
    yield node
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        yield from nodes(child)
for node in nodes(json.load(sys.stdin)):
    if sys.argv[1] in (node.get("app_id"), node.get("name")):
        print(node["focused"], node["urgent"])
        break
' "$1"
}
shown_on_sway() { [ -n "$(sway_state "$1")" ]; }
brought_forward() { [[ "$(sway_state "$app_id")" == *True* ]]; }
sway_ready() { compgen -G "$sway_run/wayland-[0-9]" >/dev/null && compgen -G "$sway_run/sway-ipc.*.sock" >/dev/null; }

on_sway() {
    # sway refuses to run as root: it runs as nobody, in folders of its own.
    local sway_dir="$work/sway"
    sway_run="$sway_dir/run"
    mkdir -p "$sway_run" "$sway_dir/home"
    chmod 755 "$work" "$sway_dir"
    chown nobody "$sway_run" "$sway_dir/home"
    chmod 700 "$sway_run"
    printf 'xwayland disable\noutput HEADLESS-1 resolution 1280x800\n' >"$sway_dir/config"
    chmod 644 "$sway_dir/config"
    setpriv --reuid=nobody --regid=nogroup --clear-groups env -i HOME="$sway_dir/home" \
        PATH=/usr/bin:/bin XDG_RUNTIME_DIR="$sway_run" WLR_BACKENDS=headless WLR_RENDERER=pixman \
        WLR_LIBINPUT_NO_DEVICES=1 sway -c "$sway_dir/config" >"$work/sway.log" 2>&1 &
    local sway_pid=$!
    wait_for "sway" 20 sway_ready
    sway_socket="$(compgen -G "$sway_run/sway-ipc.*.sock" | head -n1)"
    local display
    display="$(compgen -G "$sway_run/wayland-[0-9]" | head -n1)"
    local wayland=(QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY="$display")

    # A session bus of its own: the X part's program may still hold its name on the other.
    x_start_session_bus
    local home="$work/wayland-home"
    mkdir -p "$home"
    x_start_kelvoth "$binary" "$home" "${wayland[@]}"
    wait_for "KELVOTH's window on sway" 20 shown_on_sway "$app_id"
    env "${wayland[@]}" XDG_RUNTIME_DIR="$(x_runtime_dir)" "$other_window" "Another program" \
        >"$work/other-wayland.log" 2>&1 &
    local other_pid=$!
    wait_for "the other program's window on sway" 20 shown_on_sway "Another program"
    SWAYSOCK="$sway_socket" swaymsg '[title="^Another program$"] focus' >/dev/null
    sleep 0.5
    brought_forward && fail "KELVOTH's window is focused or urgent before the second start"

    # Without a token the second start hands over and ends all the same.
    second_start "$home" "${wayland[@]}"
    local token
    token="$(WAYLAND_DISPLAY="$display" XDG_RUNTIME_DIR="$(x_runtime_dir)" "$token_tool" "$app_id")" ||
        fail "no activation token from sway"
    second_start "$home" "${wayland[@]}" XDG_ACTIVATION_TOKEN="$token"
    wait_for "KELVOTH's window to be focused or urgent on sway" 10 brought_forward
    echo "PASS: on Wayland (sway), a second start with a launcher's token brings the window" \
        "forward ($(sway_state "$app_id" | sed 's/\(.*\) \(.*\)/focused \1, urgent \2/'))"
    kill "$other_pid" "$sway_pid" 2>/dev/null || true
    wait "$other_pid" "$sway_pid" 2>/dev/null || true
}

if [ -n "$(missing Xvfb xdotool xprop openbox dbus-daemon)" ]; then
    echo "SKIP (X): $(missing Xvfb xdotool xprop openbox dbus-daemon) is not installed"
else
    on_x
    ran=1
fi

qt_wayland="$(compgen -G '/usr/lib/*/qt6/plugins/platforms/libqwayland-generic.so' || true)"
if [ -n "$(missing sway swaymsg setpriv dbus-daemon)" ]; then
    echo "SKIP (Wayland): $(missing sway swaymsg setpriv dbus-daemon) is not installed"
elif [ -z "$qt_wayland" ]; then
    echo "SKIP (Wayland): Qt's Wayland plugin (qt6-wayland) is not installed"
elif [ -z "$token_tool" ] || [ ! -x "$token_tool" ]; then
    echo "SKIP (Wayland): the token tool was not built (libwayland-dev, wayland-protocols)"
else
    on_sway
    ran=1
fi

[ "$ran" -eq 1 ] || exit 77
