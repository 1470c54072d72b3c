#!/usr/bin/env bash
# What a blind user hears: the real program with the screen reader Orca, under a real X server
# with a window manager (Orca ignores a window that never becomes active), on a private
# session bus with the accessibility bus a desktop has, driven by the keyboard alone (X input).
# Orca speaks to speech-dispatcher's dummy output and writes every utterance to its debug log
# as a "SPEECH OUTPUT:" line; each step waits until the words it expects are among them.
#
# The day: the focus in the first field at start, Tab through every widget Tab reaches (each is
# named), a minutes field that is not a number (the box, then the focus back in that field with
# its text whole), "Add to Queue!" (the result, then the focus back in the first field), "Start
# Working", the arrow keys in the queue (each row with its position), a cherrypick with "Start
# Task", a minute's sleep (the question on waking, then the focus back where it was), the
# current-task line with its target and time, "DONE!!!" (the minutes, then the focus on "Start
# Task"), Shift+Tab back to the row that "Start Task" then starts, the completed list, "Wrap up
# for today", "Historical data" read from its top line by line, and "Estimates" from its
# headline to each chart's figures.
#
# Usage: orca_kelvoth.sh PATH_TO_KELVOTH
# Exit 77 (skipped) when a tool it needs is not installed, or when another Orca runs as this
# user (Orca refuses to run beside it).
set -euo pipefail

binary="$(realpath -- "$1")"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
skip() {
    echo "SKIP: $1"
    exit 77
}
for tool in Xvfb xdotool dbus-daemon openbox orca speech-dispatcher pgrep flock; do
    command -v "$tool" >/dev/null || skip "$tool is not installed"
done
[ -x /usr/libexec/at-spi-bus-launcher ] || skip "at-spi2-core is not installed"

# One Orca per user: runs of this test wait for each other, and one beside a user's own Orca
# is not possible.
exec 9>"${TMPDIR:-/tmp}/kelvoth-orca-$(id -u).lock"
flock -w 240 9 || skip "another run of this test held the Orca lock for four minutes"
! pgrep -u "$(id -u)" -x orca >/dev/null || skip "another Orca runs as this user"

source "$here/../../scripts/x_session.sh"
source "$here/stand_in_logind.sh"
orca_pid=""
wm_pid=""
orca_end() {
    # Orca first, while the buses it talks to are still there; then what the session began.
    [ -z "$orca_pid" ] || { kill "$orca_pid" 2>/dev/null && wait "$orca_pid" 2>/dev/null; } || true
    local speechd
    speechd="$(cat "$work/runtime/speech-dispatcher/pid/speech-dispatcher.pid" 2>/dev/null)" &&
        kill "$speechd" 2>/dev/null || true
    [ -z "$wm_pid" ] || kill "$wm_pid" 2>/dev/null || true
    x_session_end
}
trap orca_end EXIT

debug_log="$work/orca-debug.out"
speech="$work/speech.log" # what Orca said, an utterance a line, as its debug log has it
: >"$speech"
heard=0 # lines of $speech that steps have already waited for

# The text of each "SPEECH OUTPUT: 'TEXT'" line, without the voice that Orca 43 and 48 add
# after it, each in its own way ("'TEXT'{...}", "'TEXT' {...}", "'TEXT' voice=uppercase{...}").
read_speech() {
    grep -a "SPEECH OUTPUT: '" "$debug_log" 2>/dev/null |
        sed -E "s/^.*SPEECH OUTPUT: '//; s/'( voice=[^{ ]*)? ?(\{.*)?\$//" >"$speech" || true
}

fail() {
    echo "FAIL: $*" >&2
    echo "  Orca said, from the step before:" >&2
    tail -n +"$((heard + 1))" "$speech" | sed 's/^/    /' >&2
    [ ! -s "$work/app.log" ] || sed 's/^/  kelvoth: /' "$work/app.log" >&2
    [ ! -s "$work/orca.log" ] || tail -n 20 "$work/orca.log" | sed 's/^/  orca: /' >&2
    exit 1
}

# hear WHAT PATTERN...: waits up to 20 seconds until Orca has said, since the last thing heard,
# a line matching each extended regular expression PATTERN, in any order; what is heard
# then ends with the last of them.
hear() {
    local what="$1" deadline=$((SECONDS + 20)) pattern line last
    shift
    while true; do
        read_speech
        last=0
        for pattern in "$@"; do
            line="$(tail -n +"$((heard + 1))" "$speech" | grep -n -m1 -E -- "$pattern" | cut -d: -f1 || true)"
            if [ -z "$line" ]; then
                last=-1
                break
            fi
            [ "$line" -le "$last" ] || last="$line"
        done
        if [ "$last" -gt 0 ]; then
            heard=$((heard + last))
            echo "heard $what"
            return 0
        fi
        [ "$SECONDS" -lt "$deadline" ] || fail "Orca did not say $what"
        sleep 0.1
    done
}

# quiet: waits, up to 10 seconds, until Orca has said nothing new for a second, as a user
# lets it finish before the next key. After the program moves the focus itself, a key pressed
# while Orca 43 still handles that move can go unspoken when the program runs slowly (as under
# the sanitizers).
quiet() {
    local said before deadline=$((SECONDS + 10)) still_since=$SECONDS
    read_speech
    before="$(wc -l <"$speech")"
    while [ "$SECONDS" -lt "$deadline" ]; do
        sleep 0.2
        read_speech
        said="$(wc -l <"$speech")"
        if [ "$said" != "$before" ]; then
            before="$said"
            still_since=$SECONDS
        elif [ $((SECONDS - still_since)) -ge 1 ]; then
            return 0
        fi
    done
}

press() { xdotool key --delay 50 "$@"; }
type_text() { xdotool type --delay 30 -- "$1"; }

# Three waiting tasks and a day already filed.
home="$work/home"
mkdir -p "$home"
task_json() { printf '{"to_do": "%s", "description": "%s", "target_time": %s}' "$@"; }
printf '{"to_do_list": [%s, %s, %s], "completed_tasks": []}' \
    "$(task_json Alpha 'first task' 5)" "$(task_json Bravo 'second task' 10)" \
    "$(task_json Charlie 'third task' 15)" >"$home/todo_data.json"
# "Mail" done three times: a name the Estimates window's table lists.
printf '{"2025-01-06": ["%s", "%s"], "2025-01-13": ["%s", "%s"]}' \
    'Plan - week Target: 15 mins, Actual: 12.5 mins' 'Mail -  Target: 5 mins, Actual: 3.0 mins' \
    'Mail -  Target: 5 mins, Actual: 6.0 mins' 'Mail -  Target: 5 mins, Actual: 9.0 mins' \
    >"$home/task_history.json"

x_start_server 1280x1024x24
x_start_session_bus
runtime="$(x_runtime_dir)"
orca_home="$work/orca-home"
mkdir -p "$orca_home/prefs" "$orca_home/.config/speech-dispatcher"
cp "$here/orca_debug_log_at_once.py" "$orca_home/prefs/orca-customizations.py"
# speech-dispatcher, which Orca starts, on its dummy output: nothing is played.
printf '%s\n' 'AddModule "dummy" "sd_dummy" ""' 'DefaultModule dummy' 'AudioOutputMethod "alsa"' \
    'AudioALSADevice "null"' >"$orca_home/.config/speech-dispatcher/speechd.conf"
session=(env -u SESSION_MANAGER HOME="$orca_home" XDG_RUNTIME_DIR="$runtime"
    XDG_CONFIG_HOME="$orca_home/.config" XDG_DATA_HOME="$orca_home/.local/share"
    XDG_CACHE_HOME="$orca_home/.cache" GSETTINGS_BACKEND=memory
    DBUS_SESSION_BUS_ADDRESS="$session_bus")

"${session[@]}" openbox --sm-disable >"$work/openbox.log" 2>&1 &
wm_pid=$!
# Key echo off, so that what is heard is what the program says; a row's position on, as a
# user who wants to know where in a list they are sets it.
"${session[@]}" orca -u "$orca_home/prefs" -d key-echo -e position-speaking \
    --debug-file "$debug_log" >"$work/orca.log" 2>&1 &
orca_pid=$!
hear "that it started" 'Screen reader on'
echo "Orca $(orca --version 2>/dev/null | head -n1 | grep -oE '[0-9]+(\.[0-9]+)*' | head -n1)"

# logind's stand-in for the program alone, where python3-dbusmock is installed; without it
# the sleep below is left out.
sleep_watched=""
if logind_start; then sleep_watched=1; fi
x_start_kelvoth "$binary" "$home"
hear "the main window" 'KELVOTH - To-Do List App'

# The keyboard starts in the first field.
hear 'the first field with the focus' 'To Do: text'

# Every widget Tab reaches with no task active, by its name; then round to the first field,
# which is in a group that Orca names as a panel, never as a window.
# A button is a "push button" to Orca 43 and a "button" to Orca 48; a field is "text" to both.
button=' (push )?button'
tab_reaches() {
    local step
    for step in "$@"; do
        press Tab
        hear "\"$step\"" "$step"
    done
}
tab_reaches 'Description: text' 'Targeted Time \(mins\): text' "Add to Queue!$button" \
    "Start Working$button" 'The Queue' "Start Task$button" "Delete Task$button" 'Current Task' \
    'Completed Tasks' "Wrap up for today$button" "Historical data$button"
press Tab
hear 'the first field again, in its group' 'New task panel' 'To Do: text'

# A task with minutes that are not a number: the box, and the focus back in the minutes field.
type_text 'Report'
press Tab
type_text 'outline'
press Tab
type_text 'soon'
press Tab
hear '"Add to Queue!"' 'Add to Queue!'
press space
hear 'the box about the minutes' 'Input Error' 'Targeted time must be a number'
press Return
# Its text whole, as Qt 6.4 would not tell it ("soo").
hear 'the minutes field again, with its text whole' 'Targeted Time \(mins\)' '^soon\b'
press ctrl+a
type_text '30'
press Tab space
hear 'the task added, and the focus back in the first field' \
    'Added Report\. 4 tasks in the queue\.' 'To Do: text'
quiet

tab_reaches 'Description: text' 'Targeted Time \(mins\): text' 'Add to Queue!' 'Start Working'
press space
hear 'the queue shown' 'Showing the queue: 4 tasks\.'

# The queue's rows, each with its position.
press Tab
hear 'the first row of the queue' 'The Queue' 'List with 4 items' \
    'Alpha - first task \(5 mins\)' '1 of 4'
press Down
hear 'the second row' 'Bravo - second task \(10 mins\)' '2 of 4'
press Down
hear 'the third row' 'Charlie - third task \(15 mins\)' '3 of 4'
press Up
hear 'the second row again' 'Bravo - second task \(10 mins\)' '2 of 4'

# "Start Task" cherrypicks the row heard.
press Tab
hear '"Start Task"' 'Start Task'
press space
hear 'the task started' 'Started Bravo, your cherrypick\. 2 cherrypicks left\.'

# The computer sleeps a minute while Bravo runs: on waking the question is read, Escape counts
# the time, and the focus is back on "Start Task".
if [ -n "$sleep_watched" ]; then
    logind sleep
    sleep 61
    logind wake
    hear 'the question about the time away' 'Time Away' \
        'The computer slept for 1 minute while "Bravo" was running\. Count that time as work on it\?'
    press Escape
    hear '"Start Task" again' "Start Task$button"
fi

tab_reaches 'Delete Task'
press Tab
# The current task with its target and the time it has run.
hear 'the current task, its target and time' 'Current Task' 'List with 1 item' \
    'Bravo - second task, target 10 minutes, [0-9]+ (second|minute)s?( [0-9]+ seconds?)? so far' '1 of 1'
tab_reaches "Cancel Task$button" "DONE!!!$button"
press space
hear 'the task completed, and "Start Task" with the focus' \
    'Completed Bravo in [0-9]+\.[0-9]{1,2} minutes; the target was 10\.' "Start Task$button"

# Shift+Tab back into the queue: the row heard is the one "Start Task" starts.
press shift+Tab
hear 'the queue, at its first row' 'The Queue' 'Alpha - first task \(5 mins\)' '1 of 3'
press Tab
hear '"Start Task"' 'Start Task'
press space
hear 'the row heard started' 'Started Alpha, your cherrypick\. 1 cherrypick left\.'
tab_reaches 'Delete Task' 'Current Task' "Cancel Task$button" "DONE!!!$button"
press space
hear 'the second task completed' 'Completed Alpha in [0-9]+\.[0-9]{1,2} minutes; the target was 5\.' \
    "Start Task$button"

# With no task active, "Cancel Task" and "DONE!!!" are skipped.
tab_reaches 'Delete Task' 'Current Task'
press Tab
hear 'the completed list' 'Completed Tasks' 'List with 2 items' \
    'Bravo - second task Target: 10 mins, Actual: [0-9.]+ mins' '1 of 2'
tab_reaches 'Wrap up for today'
press space
hear 'the day wrapped up' 'Wrapped up the day: 2 summaries filed\.'

# The history, from its top line down, and Tab out of the text to "Close".
tab_reaches 'Historical data'
press space
hear 'the history window at its first line' '^Historical Data frame' '^2025-01-06:'
press Down
hear 'the second line' '^ *- Plan - week Target: 15 mins, Actual: 12\.5 mins'
press Down
hear 'the third line' '^ *- Mail -  Target: 5 mins, Actual: 3\.0 mins'
press Tab
hear '"Close"' 'Close'

# Estimates: its headline as it opens, then each chart with its figures.
tab_reaches "Estimates$button"
press space
hear 'the Estimates window at its headline' '^Estimates' '(times their target|time spent)'
press Tab
hear 'the chart of periods, with its figures' 'Target and actual time per (week|month)' \
    '(target [0-9]+ minutes|no tasks)'
press Tab
hear 'the chart of tasks, with its figures' 'Target against actual minutes of each task' \
    '(took longer|[Nn]o task)'
# The table of names that recur: its sort order, the table with its size, then its one row
# with every figure (3 times, median 1.2, 3 minutes over) as an arrow key moves along it. Qt
# 6.4 names a combo box by its value.
press Tab
hear 'the table'"'"'s order' '(Sort by|Minutes over target)'
press Tab
hear 'the table' 'Which tasks run over' 'table with 1 row 4 columns'
quiet
press Right
hear 'its row, with its figures' '\<Mail\>' '^3\>' '\<1\.2\>' '\+3\>'
press Escape
hear 'the history window again' 'Historical Data|Estimates'
press Escape
hear 'the main window again' 'KELVOTH - To-Do List App|Historical data'

kill -0 "$app_pid" 2>/dev/null || fail "kelvoth ended during the run"
read_speech
# Only the three windows are windows ("frame" to Orca); a group inside one is a panel.
heard=0
! grep -E '\<frame\.?$' "$speech" | grep -vqE '^(KELVOTH - To-Do List App|Historical Data|Estimates) frame' ||
    fail "Orca took a part of a window for a window: $(grep -E '\<frame\.?$' "$speech" | sort -u | tr '\n' ' ')"
echo "Orca said:"
sed 's/^/  /' "$speech"
echo "PASS: Orca said every widget, row and result of the day"
