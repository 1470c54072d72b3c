#!/usr/bin/env bash
# A working day with the real program as a Wayland client, on a headless Weston: the window
# shows (its pixels, through weston-screenshooter), and a day done through the actions the
# accessibility bus offers (headless Weston takes no input) leaves the files it should.
#
# Usage: wayland_day.sh PATH_TO_KELVOTH
# Exit 77 (skipped) when Weston, Qt's Wayland plugin or the accessibility tools are missing.
set -euo pipefail

binary="$(realpath -- "$1")"
here="$(dirname "${BASH_SOURCE[0]}")"
python=/usr/bin/python3
skip() {
    echo "SKIP: $1"
    exit 77
}
for tool in weston weston-screenshooter dbus-daemon; do
    command -v "$tool" >/dev/null || skip "$tool is not installed"
done
compgen -G '/usr/lib/*/qt6/plugins/platforms/libqwayland-generic.so' >/dev/null ||
    skip "Qt's Wayland plugin (qt6-wayland) is not installed"
[ -x /usr/libexec/at-spi-bus-launcher ] || skip "at-spi2-core is not installed"
"$python" -c 'import pyatspi, PIL.Image' 2>/dev/null || skip "pyatspi or Pillow is missing"

source "$here/../../scripts/x_session.sh"
weston_pid=""
end_weston() {
    [ -z "$weston_pid" ] || kill "$weston_pid" 2>/dev/null || true
    x_session_end
}
trap end_weston EXIT

runtime="$(x_runtime_dir)"
# The screenshooter speaks a debugging protocol that only --debug offers.
XDG_RUNTIME_DIR="$runtime" weston --backend=headless-backend.so --use-pixman --debug \
    --socket=wayland-kelvoth --width=1400 --height=900 --idle-time=0 \
    --log="$work/weston.log" &
weston_pid=$!
for _ in $(seq 100); do
    [ -S "$runtime/wayland-kelvoth" ] && break
    sleep 0.1
done
[ -S "$runtime/wayland-kelvoth" ] || fail "Weston did not start: $(cat "$work/weston.log")"
sleep 1 # its shell is ready a moment after the socket

x_start_session_bus
home="$work/home"
mkdir -p "$home"
x_start_kelvoth "$binary" "$home" QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY=wayland-kelvoth \
    QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
client() {
    DBUS_SESSION_BUS_ADDRESS="$session_bus" XDG_RUNTIME_DIR="$runtime" \
        "$python" "$here/see_kelvoth.py" "$@" || fail "see_kelvoth.py $1"
}
client act-day "$app_pid" "$home"

# What Weston shows: the main window and the history window over it, drawn, not blank.
(cd "$work" && XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY=wayland-kelvoth weston-screenshooter) ||
    fail "weston-screenshooter failed"
shot="$(compgen -G "$work/wayland-screenshot-*.png" | head -n1)"
[ -n "$shot" ] || fail "no screenshot was written"
"$python" - "$shot" <<'CHECK' || fail "the screen does not show the windows"
import sys
from PIL import Image
image = Image.open(sys.argv[1]).convert("L")
histogram = image.histogram()
dark = sum(histogram[:100])   # letters
light = sum(histogram[200:])  # window backgrounds
total = image.width * image.height
if light < total // 10 or dark < 2000:
    sys.exit(f"light pixels {light}, dark pixels {dark} of {total}")
print(f"PASS: Weston shows the windows (light pixels {light}, dark {dark} of {total})")
CHECK
kill -0 "$app_pid" 2>/dev/null || fail "kelvoth ended during the run"
echo "PASS: a day on Wayland (Weston)"
