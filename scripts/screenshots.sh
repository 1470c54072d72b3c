#!/usr/bin/env bash
# Installs what is missing, builds the program and takes the screenshots in docs/ from the
# real program under Xvfb, driven through X input with sample files in a temporary home:
#   docs/main-window.png          the main window during a working day
#   docs/history-window.png       the history window after the day's wrap-up
#   docs/main-window-scale2.png   the main window at QT_SCALE_FACTOR=2
#   docs/main-window-dark.png     the main window with a dark palette (GTK's Adwaita dark,
#                                 through Qt's GTK platform theme)
# KELVOTH_BUILD_DIR chooses the build folder (default: build/release, as scripts/run.sh).
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

kelvoth_install "${KELVOTH_BUILD_PACKAGES[@]}" xvfb xdotool imagemagick fonts-dejavu-core \
    qt6-gtk-platformtheme
build="${KELVOTH_BUILD_DIR:-$KELVOTH_ROOT/build/release}"
kelvoth_build "$build" -DCMAKE_BUILD_TYPE=Release -DKELVOTH_BUILD_TESTS=OFF
binary="$build/app/kelvoth"
docs="$KELVOTH_ROOT/docs"
mkdir -p "$docs"

source "$KELVOTH_ROOT/scripts/x_session.sh"

# Big enough for the main window at scale 2 beside nothing, or at scale 1 beside the
# history window; no window manager runs, so windows stand where they are put.
x_start_server 2600x1500x24

# The two files as the program writes them: one line, ", " and ": " between items, ASCII
# with \u escapes, no final line break.
write_sample_files() {
    local home="$1"
    printf '%s' '{"to_do_list": [{"to_do": "Write report", "description": "quarterly numbers", "target_time": 45}, {"to_do": "Review PR", "description": "queue refactor", "target_time": 20}, {"to_do": "Plan sprint", "description": "pick the next goals", "target_time": 30}, {"to_do": "Caf\u00e9 order", "description": "lunch for the team", "target_time": 10}, {"to_do": "Inbox", "description": "answer mail", "target_time": 15}, {"to_do": "Fix login bug", "description": "session expires early", "target_time": 60}], "completed_tasks": ["Stand-up - daily sync Target: 15 mins, Actual: 12.5 mins"]}' \
        >"$home/todo_data.json"
    printf '{"%s": [%s], "%s": [%s], "%s": [%s]}' \
        "$(date -d '3 days ago' +%F)" \
        '"Write tests - queue edge cases Target: 40 mins, Actual: 52.25 mins", "Stand-up - daily sync Target: 15 mins, Actual: 14.0 mins"' \
        "$(date -d '2 days ago' +%F)" \
        '"Deploy - release 0.9 Target: 30 mins, Actual: 27.5 mins"' \
        "$(date -d 'yesterday' +%F)" \
        '"Read paper - scheduling heuristics Target: 25 mins, Actual: 31.08 mins", "Caf\u00e9 order - coffee beans Target: 5 mins, Actual: 3.5 mins"' \
        >"$home/task_history.json"
}

press() { xdotool key --delay 40 "$@"; }
# A click on the empty bottom-left corner gives the main window itself the focus; from
# there the Nth Tab reaches: 1 To Do ... 5 Start Working, 6 queue list, 7 Start Task,
# 11 DONE!!! (10 Cancel Task; both only while a task is active), 13 Wrap up for today
# while a task is active, and "Historical data" last.
tab_to() {
    eval "$(xdotool getwindowgeometry --shell "$window")"
    xdotool mousemove --window "$window" 4 $((HEIGHT - 4)) click 1
    local i
    for ((i = 0; i < $1; i++)); do press Tab; done
}
# Starts the queue's top task by cherrypick and works on it for a few seconds.
work_on_top_task() {
    tab_to 6
    press Home space # Home alone selects nothing when the top row is already current
    tab_to 7
    press space
    sleep "$1"
}

# session NAME [VAR=VALUE...]: one run of the program in a fresh home with the sample
# files, up to a main window showing the queue, two completions and a running task; it
# writes docs/NAME.png of it. The run is left open for more; end_session ends it.
session() {
    local name="$1"
    shift
    local home="$work/home-$name"
    mkdir -p "$home"
    write_sample_files "$home"
    x_start_kelvoth "$binary" "$home" "$@"
    window="$(x_find_window '^KELVOTH - To-Do List App$' 20)"
    [ -n "$window" ] || fail "the main window did not appear"
    xdotool windowfocus --sync "$window"

    tab_to 5 # Start Working
    press space
    work_on_top_task 3
    tab_to 11 # DONE!!!
    press space
    work_on_top_task 5
    tab_to 11
    press space
    work_on_top_task 2
    # Take the focus off the buttons, so that none shows a focus frame.
    tab_to 0
    sleep 1.5
    import -window "$window" "$docs/$name.png"
    echo "wrote docs/$name.png"
}

end_session() {
    kill "$app_pid"
    wait "$app_pid" 2>/dev/null || true
    app_pid=""
}

session main-window
tab_to 13 # Wrap up for today (a task is active)
press space
tab_to 14 # Historical data
press space
history_window="$(x_find_window '^Historical Data$' 10)"
[ -n "$history_window" ] || fail "the history window did not appear"
eval "$(xdotool getwindowgeometry --shell "$window")"
xdotool windowmove --sync "$history_window" $((WIDTH + 40)) 0
sleep 1
import -window "$history_window" "$docs/history-window.png"
echo "wrote docs/history-window.png"
end_session

session main-window-scale2 QT_SCALE_FACTOR=2
end_session

session main-window-dark QT_QPA_PLATFORMTHEME=gtk3 GTK_THEME=Adwaita:dark
end_session
