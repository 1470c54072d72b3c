#!/usr/bin/env bash
# A sleep while a task runs, with the real program under X and a stand-in logind on a system
# bus of the test's own: the started task holds logind's delay lock on sleep,
# PrepareForSleep(true) lets it go, PrepareForSleep(false) a minute later takes it again and
# asks in a "Time Away" box whether the time counts; "Leave It Out" keeps it out of the
# minutes "DONE!!!" saves, and the lock goes with the task. The minute is waited for: the
# program's clock is the system's.
#
# Usage: sleep_away.sh PATH_TO_KELVOTH
# Exit 77 (skipped) when Xvfb, xdotool, dbus-daemon or python3-dbusmock is not installed.
set -euo pipefail

binary="$(realpath -- "$1")"
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/x_session.sh"
source "$(dirname "${BASH_SOURCE[0]}")/stand_in_logind.sh"
x_skip_without Xvfb xdotool dbus-daemon
home="$work/home"
mkdir -p "$home"

fail() {
    echo "FAIL: $*" >&2
    [ ! -f "$home/todo_data.json" ] || echo "  todo_data.json: $(cat "$home/todo_data.json")" >&2
    [ ! -s "$work/logind.log" ] || sed 's/^/  logind: /' "$work/logind.log" >&2
    [ ! -s "$work/app.log" ] || sed 's/^/  kelvoth: /' "$work/app.log" >&2
    exit 1
}

if ! logind_start; then
    echo "SKIP: python3-dbusmock is not installed"
    exit 77
fi
lock_held() { [ "$(logind inhibitors)" == "sleep KELVOTH delay" ]; }
no_lock() { [ -z "$(logind inhibitors)" ]; }

x_start_server 1600x1000x24
x_start_main_window "$binary" "$home"
window_height="$HEIGHT"

press() { xdotool key --delay 20 "$@"; }
type_text() { xdotool type --delay 15 -- "$1"; }
# Gives the focus to the Nth widget of the main window's Tab order (see drive_kelvoth.sh).
tab_to() {
    xdotool windowfocus --sync "$window"
    xdotool mousemove --window "$window" 4 $((window_height - 4)) click 1
    local i
    for ((i = 0; i < $1; i++)); do press Tab; done
}

tab_to 1
type_text Report
press Tab
type_text outline
press Tab
type_text 5
press Tab space
no_lock || fail "the lock was taken before a task started"
# "Start Task" draws the only task.
tab_to 7
press space
wait_for "the task to take the lock" 15 lock_held

logind sleep
wait_for "the lock to be let go for the sleep" 15 no_lock
sleep 61
logind wake
question="$(x_find_window '^Time Away$' 15)"
[ -n "$question" ] || fail "no \"Time Away\" question after a sleep of a minute"
wait_for "the lock to be taken again on waking" 15 lock_held

# The box opens on "Count It", its default; Tab goes to "Leave It Out".
xdotool windowfocus --sync "$question"
press Tab space
question_gone() { ! xdotool search --onlyvisible --name '^Time Away$' >/dev/null 2>&1; }
wait_for "the question to close" 15 question_gone

tab_to 11
press space
left_out() {
    grep -Eq '"Report - outline Target: 5 mins, Actual: 0\.[0-9]+ mins"' "$home/todo_data.json" \
        2>/dev/null
}
wait_for "DONE!!! to save the minutes without the sleep" 15 left_out
wait_for "the lock to go with the task" 15 no_lock
kill -0 "$app_pid" 2>/dev/null || fail "kelvoth ended during the run"
echo "PASS: a sleep left out of the minutes, the lock held only while the task ran"
