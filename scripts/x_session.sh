# The X session that the end-to-end test and the screenshots drive KELVOTH in: Xvfb on a
# free display, no window manager, the program started in a home of the caller's choosing,
# and all of it ended, with the work folder, when the sourcing script exits. Sourced.
#
#   $work                                   a fresh folder; $work/app.log gets the program's output
#   x_skip_without TOOL...                  exits 77 (a skipped test) when a tool is not installed
#   fail MESSAGE                            says what failed and what the program wrote, exits 1;
#                                           a caller may define its own after sourcing this
#   x_start_server SCREEN [OPTION...]       Xvfb with SCREEN ("WIDTHxHEIGHTxDEPTH") and any further
#                                           Xvfb options; exports DISPLAY
#   x_start_session_bus                     a private session bus, as a desktop has, in $session_bus;
#                                           the accessibility bus starts on it when asked for
#   x_start_kelvoth BINARY HOME [VAR=VALUE...] [-- ARGUMENT...]
#                                           the program in HOME, started from there, on the session
#                                           bus if one was started; pid in $app_pid
#   x_start_window_manager                  openbox on the server, waited for until it manages
#                                           windows; pid in $wm_pid
#   x_find_window TITLE_REGEX SECONDS       a visible window's id, or nothing when none shows in time
#   x_start_main_window BINARY HOME [VAR=VALUE...] [-- ARGUMENT...]
#                                           x_start_kelvoth, then its main window found and given
#                                           the keyboard; its id in $window, its size in $WIDTH
#                                           and $HEIGHT; fails when it does not show

work="$(mktemp -d)"
xvfb_pid=""
app_pid=""
bus_pid=""
wm_pid=""
session_bus=""

x_session_end() {
    [ -z "$app_pid" ] || kill "$app_pid" 2>/dev/null || true
    # The accessibility bus and its registry end with the session bus they were started on.
    [ -z "$bus_pid" ] || kill "$bus_pid" 2>/dev/null || true
    [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
    # Whatever else the caller started in the background ends too: a failing test must end,
    # not wait for a window that never showed.
    local others
    others="$(jobs -p)"
    [ -z "$others" ] || kill $others 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap x_session_end EXIT

x_skip_without() {
    local tool
    for tool in "$@"; do
        if ! command -v "$tool" >/dev/null; then
            echo "SKIP: $tool is not installed"
            exit 77
        fi
    done
}

fail() {
    echo "FAIL: $*" >&2
    [ ! -s "$work/app.log" ] || sed 's/^/  kelvoth: /' "$work/app.log" >&2
    exit 1
}

# wait_for DESCRIPTION SECONDS COMMAND...: polls COMMAND until it succeeds; fails (with the
# caller's fail, where it has its own) when the time is up.
wait_for() {
    local what="$1" deadline=$((SECONDS + $2))
    shift 2
    until "$@"; do
        [ "$SECONDS" -lt "$deadline" ] || fail "timed out waiting for $what"
        sleep 0.1
    done
}

x_start_server() {
    # Xvfb picks a free display itself and writes its number once it accepts clients; with
    # -noreset it keeps its state when the last client leaves, as a desktop's server does.
    Xvfb -displayfd 3 -screen 0 "$1" -nolisten tcp -noreset "${@:2}" 3>"$work/display" \
        2>"$work/xvfb.log" &
    xvfb_pid=$!
    x_wait_for_line "$work/display" || fail "Xvfb did not start"
    export DISPLAY=":$(head -n1 "$work/display")"
}

# x_wait_for_line FILE: waits up to ten seconds for a server to write its first line there.
x_wait_for_line() {
    local _
    for _ in $(seq 100); do
        [ -s "$1" ] && return 0
        sleep 0.1
    done
    return 1
}

x_runtime_dir() {
    mkdir -p "$work/runtime"
    chmod 700 "$work/runtime"
    echo "$work/runtime"
}

x_start_session_bus() {
    local runtime
    runtime="$(x_runtime_dir)"
    mkdir -p "$work/bus-home"
    HOME="$work/bus-home" XDG_RUNTIME_DIR="$runtime" \
        dbus-daemon --session --nofork --print-address=3 3>"$work/bus" 2>"$work/bus.log" &
    bus_pid=$!
    x_wait_for_line "$work/bus" || fail "the session bus did not start"
    session_bus="$(head -n1 "$work/bus")"
}

x_start_kelvoth() {
    local binary="$1" home="$2" runtime
    shift 2
    local settings=() arguments=()
    while [ $# -gt 0 ] && [ "$1" != "--" ]; do
        settings+=("$1")
        shift
    done
    [ $# -eq 0 ] || arguments=("${@:2}")
    runtime="$(x_runtime_dir)"
    # No session bus but our own and no style override from the caller's desktop: the same
    # program in every run.
    (cd "$home" && exec env -u DBUS_SESSION_BUS_ADDRESS -u QT_STYLE_OVERRIDE HOME="$home" \
        XDG_RUNTIME_DIR="$runtime" QT_QPA_PLATFORM=xcb \
        ${session_bus:+DBUS_SESSION_BUS_ADDRESS="$session_bus"} "${settings[@]}" \
        "$binary" "${arguments[@]}") >"$work/app.log" 2>&1 &
    app_pid=$!
}

x_start_window_manager() {
    openbox --sm-disable >"$work/openbox.log" 2>&1 &
    wm_pid=$!
    wait_for "the window manager" 10 x_window_manager_ready
}
x_window_manager_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }

x_find_window() {
    timeout "$2" xdotool search --sync --onlyvisible --name "$1" 2>/dev/null | head -n1 || true
}

x_start_main_window() {
    x_start_kelvoth "$@"
    window="$(x_find_window '^KELVOTH - To-Do List App$' 20)"
    [ -n "$window" ] || fail "the main window did not appear"
    # No window manager runs here: give the window the keyboard ourselves.
    xdotool windowfocus --sync "$window"
    eval "$(xdotool getwindowgeometry --shell "$window")"
}
