# The X session that the end-to-end test and the screenshots drive KELVOTH in: Xvfb on a
# free display, no window manager, the program started in a home of the caller's choosing,
# and all of it ended, with the work folder, when the sourcing script exits. Sourced; the
# caller defines fail MESSAGE before calling anything here.
#
#   $work                                   a fresh folder; $work/app.log gets the program's output
#   x_start_server SCREEN [OPTION...]       Xvfb with SCREEN ("WIDTHxHEIGHTxDEPTH") and any further
#                                           Xvfb options; exports DISPLAY
#   x_start_kelvoth BINARY HOME [VAR=VALUE...]
#                                           the program in HOME, started from there; pid in $app_pid
#   x_find_window TITLE_REGEX SECONDS       a visible window's id, or nothing when none shows in time

work="$(mktemp -d)"
xvfb_pid=""
app_pid=""

x_session_end() {
    [ -z "$app_pid" ] || kill "$app_pid" 2>/dev/null || true
    [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap x_session_end EXIT

x_start_server() {
    # Xvfb picks a free display itself and writes its number once it accepts clients.
    Xvfb -displayfd 3 -screen 0 "$1" -nolisten tcp "${@:2}" 3>"$work/display" 2>"$work/xvfb.log" &
    xvfb_pid=$!
    local _
    for _ in $(seq 100); do
        [ -s "$work/display" ] && break
        sleep 0.1
    done
    [ -s "$work/display" ] || fail "Xvfb did not start"
    export DISPLAY=":$(head -n1 "$work/display")"
}

x_start_kelvoth() {
    local binary="$1" home="$2"
    shift 2
    mkdir -p "$work/runtime"
    chmod 700 "$work/runtime"
    # No session bus and no style override from the caller's desktop: the same program in
    # every run.
    (cd "$home" && exec env -u DBUS_SESSION_BUS_ADDRESS -u QT_STYLE_OVERRIDE HOME="$home" \
        XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=xcb "$@" "$binary") \
        >"$work/app.log" 2>&1 &
    app_pid=$!
}

x_find_window() {
    timeout "$2" xdotool search --sync --onlyvisible --name "$1" 2>/dev/null | head -n1 || true
}
