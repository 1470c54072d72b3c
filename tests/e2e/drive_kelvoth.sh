#!/usr/bin/env bash
# A working day with the real program, under a real X server and through real X input:
# add four tasks, show the queue, cherrypick the last one and finish it, start one at
# random and cancel it, wrap up, open the history and its Estimates window and close them.
# Then the two files must hold exactly what that day leaves behind.
#
# Usage: drive_kelvoth.sh PATH_TO_KELVOTH
# Exit 77 (skipped) when Xvfb or xdotool is not installed.
#
# Widgets are reached with the keyboard: a click on the empty bottom-left corner of the
# main window gives the window itself the focus, and from there Tab visits the widgets in
# this order, skipping disabled ones:
#   1 To Do  2 Description  3 Targeted Time  4 Add to Queue!  5 Start Working
#   6 queue list  7 Start Task  8 Delete Task  9 current task  10 Cancel Task  11 DONE!!!
#   12 completed list  13 Wrap up for today  14 Historical data
# ("Cancel Task" and "DONE!!!" are enabled only while a task is active, so with none
# active the completed list is the 10th, "Wrap up for today" the 11th and "Historical
# data" the 12th.)
set -euo pipefail

binary="$(realpath -- "$1")"
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/x_session.sh"
x_skip_without Xvfb xdotool
home="$work/home"
mkdir -p "$home"

fail() {
    echo "FAIL: $*" >&2
    for file in todo_data.json task_history.json; do
        [ ! -f "$home/$file" ] || echo "  $file: $(cat "$home/$file")" >&2
    done
    [ ! -s "$work/app.log" ] || sed 's/^/  kelvoth: /' "$work/app.log" >&2
    exit 1
}

# A file's exact bytes, a final line break included.
bytes() {
    local content
    content="$(cat "$1" 2>/dev/null; printf x)"
    printf '%s' "${content%x}"
}

file_is() { [ "$(bytes "$home/$1")" == "$2" ]; }
file_ends_with() { [[ "$(bytes "$home/$1")" == *"$2" ]]; }
# file_with_minutes FILE BEFORE AFTER: the file is BEFORE, minutes with one or two
# decimals, then AFTER.
file_with_minutes() {
    local content minutes
    content="$(bytes "$home/$1")"
    [[ "$content" == "$2"*"$3" ]] || return 1
    minutes="${content#"$2"}"
    minutes="${minutes%"$3"}"
    [[ "$minutes" =~ ^[0-9]+\.[0-9]{1,2}$ ]]
}

x_start_server 1600x1000x24
x_start_main_window "$binary" "$home"
window_height="$HEIGHT"

press() { xdotool key --delay 20 "$@"; }
type_text() { xdotool type --delay 15 -- "$1"; }
# Gives the focus to the Nth widget of the Tab order above.
tab_to() {
    xdotool mousemove --window "$window" 4 $((window_height - 4)) click 1
    local i
    for ((i = 0; i < $1; i++)); do press Tab; done
}

task_json() { printf '{"to_do": "%s", "description": "%s", "target_time": %s}' "$@"; }
alpha="$(task_json Alpha 'first task' 5)"
bravo="$(task_json Bravo 'second task' 10)"
charlie="$(task_json Charlie 'draft the \"intro\"' 15)"
delta="$(task_json Delta 'fourth task' 20)"

add_task() {
    tab_to 1
    type_text "$1"
    press Tab
    type_text "$2"
    press Tab
    type_text "$3"
    press Tab space
}
add_task Alpha 'first task' 5
add_task Bravo 'second task' 10
add_task Charlie 'draft the "intro"' 15
add_task Delta 'fourth task' 20
queue_of_four="{\"to_do_list\": [$alpha, $bravo, $charlie, $delta], \"completed_tasks\": []}"
wait_for "the fourth task to be saved" 15 file_is todo_data.json "$queue_of_four"

# "Start Working", then End in the queue list selects its last row, Delta.
tab_to 5
press space Tab End
# "Start Task" cherrypicks Delta; "DONE!!!" finishes it.
tab_to 7
press space
tab_to 11
press space
summary_start='"Delta - fourth task Target: 20 mins, Actual: '
wait_for "the completion to be saved" 15 file_with_minutes todo_data.json \
    "{\"to_do_list\": [$alpha, $bravo, $charlie], \"completed_tasks\": [$summary_start" \
    ' mins"]}'

# No row is selected now: "Start Task" draws one of the three left; "Cancel Task" puts it
# back at the end of the queue, and saves.
tab_to 7
press space
tab_to 10
press space
tab_to 11
press space
today="$(date +%F)"
wait_for "the wrap-up to write the history" 15 test -f "$home/task_history.json"
wait_for "the wrap-up to save the queue" 15 \
    file_ends_with todo_data.json '"completed_tasks": []}'
file_with_minutes task_history.json "{\"$today\": [$summary_start" ' mins"]}' ||
    fail "task_history.json does not hold today's one summary"

saved="$(bytes "$home/todo_data.json")"
case "$saved" in
"{\"to_do_list\": [$bravo, $charlie, $alpha], \"completed_tasks\": []}" | \
"{\"to_do_list\": [$alpha, $charlie, $bravo], \"completed_tasks\": []}" | \
"{\"to_do_list\": [$alpha, $bravo, $charlie], \"completed_tasks\": []}") ;;
*) fail "todo_data.json does not hold the two waiting tasks and the cancelled one last: $saved" ;;
esac

# "Historical data" opens its window; in it Tab leaves the text area for "Close", and
# then reaches "Estimates", which opens the Estimates window; Escape closes that alone.
tab_to 12
press space
history_window="$(x_find_window '^Historical Data$' 15)"
[ -n "$history_window" ] || fail "the history window did not appear"
xdotool windowfocus --sync "$history_window"
press Tab Tab space
estimates_window="$(x_find_window '^Estimates$' 15)"
[ -n "$estimates_window" ] || fail "\"Estimates\" did not open the Estimates window"
xdotool windowfocus --sync "$estimates_window"
press Escape
estimates_closed() { ! xdotool search --onlyvisible --name '^Estimates$' >/dev/null 2>&1; }
wait_for "Escape to close the Estimates window" 15 estimates_closed
xdotool search --onlyvisible --name '^Historical Data$' >/dev/null ||
    fail "the history window closed with the Estimates window"
# Back in the history window, "Estimates" still has the focus; "Close" is before it.
xdotool windowfocus --sync "$history_window"
press shift+Tab space
history_closed() { ! xdotool search --onlyvisible --name '^Historical Data$' >/dev/null 2>&1; }
wait_for "Close to close the history window" 15 history_closed

kill -0 "$app_pid" 2>/dev/null || fail "kelvoth ended during the run"
xdotool search --onlyvisible --name '^KELVOTH - To-Do List App$' >/dev/null ||
    fail "the main window closed with the history window"
echo "PASS: a day driven through X input left the expected files"
