#!/usr/bin/env bash
# The real program as a user and a screen reader see it, under a real X server, on a
# private session bus with the accessibility bus a desktop has, with the texts people
# write: task lines longer than the lists, accented and non-Latin letters, three years of
# history, a whole queue in Chinese and Japanese. A client outside the program (see_kelvoth.py: AT-SPI, the screen's pixels, X
# input) checks that long rows show their letters with no scroll bar over them, that a
# scrolled history keeps its view when a queue row is selected, that the history reads
# over AT-SPI exactly as the window shows it, and that Qt's own command-line options
# (-reverse, -style) change nothing on screen.
#
# Usage: see_kelvoth.sh PATH_TO_KELVOTH
# SEE_KELVOTH_SHOTS=FOLDER keeps the screens it looked at there, to be looked at by a person.
# Exit 77 (skipped) when a tool it needs is not installed.
set -euo pipefail

binary="$(realpath -- "$1")"
here="$(dirname "${BASH_SOURCE[0]}")"
# Debian's Python, which the python3-pyatspi and python3-pil packages serve.
python=/usr/bin/python3
skip() {
    echo "SKIP: $1"
    exit 77
}
for tool in Xvfb xdotool xprop dbus-daemon; do
    command -v "$tool" >/dev/null || skip "$tool is not installed"
done
[ -x /usr/libexec/at-spi-bus-launcher ] || skip "at-spi2-core is not installed"
"$python" -c 'import pyatspi, PIL.ImageGrab' 2>/dev/null || skip "pyatspi or Pillow is missing"

source "$here/../../scripts/x_session.sh"

x_start_server 1800x1000x24
x_start_session_bus
client() {
    DBUS_SESSION_BUS_ADDRESS="$session_bus" XDG_RUNTIME_DIR="$(x_runtime_dir)" \
        "$python" "$here/see_kelvoth.py" "$@" || fail "see_kelvoth.py $1"
}
# Qt talks to assistive technologies only when a screen reader says it runs, or when told
# to always.
accessible=QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1

mkdir -p "$work/home" "$work/home-with-options" "$work/home-cjk"
client home "$work/home"
client home-cjk "$work/home-cjk"
cp "$work/home/"*.json "$work/home-with-options/"

x_start_kelvoth "$binary" "$work/home" "$accessible"
client day "$app_pid" "$work/home" "$work"
kill -0 "$app_pid" 2>/dev/null || fail "kelvoth ended during the run"
kill "$app_pid"
wait "$app_pid" 2>/dev/null || true

x_start_kelvoth "$binary" "$work/home-with-options" "$accessible" -- -reverse -style windows
client same-layout "$app_pid" "$work"
kill "$app_pid"
wait "$app_pid" 2>/dev/null || true

# A queue all in Chinese and Japanese: every row whole, as many as the lists' heights say.
x_start_kelvoth "$binary" "$work/home-cjk" "$accessible"
client lists "$app_pid"
kill "$app_pid"
wait "$app_pid" 2>/dev/null || true

# At twice the size on a screen of 1800 by 1000 pixels (900 by 500 at that scale), smaller
# than the window would like: it fits, and all of it can be reached.
x_start_kelvoth "$binary" "$work/home-cjk" "$accessible" QT_SCALE_FACTOR=2
window="$(x_find_window '^KELVOTH - To-Do List App$' 20)"
[ -n "$window" ] || fail "the main window did not appear at scale 2"
eval "$(xdotool getwindowgeometry --shell "$window")"
[ "$((X + WIDTH))" -le 1800 ] && [ "$((Y + HEIGHT))" -le 1000 ] ||
    fail "at scale 2 the main window (${WIDTH}x${HEIGHT} at $X,$Y) reaches beyond the screen"
client within-window "$app_pid"
echo "PASS: at scale 2 the main window (${WIDTH}x${HEIGHT}) fits the 1800x1000 screen"
echo "PASS: what a user and a screen reader see"
