#!/usr/bin/env bash
# Installs what is missing, builds the program and takes the screenshots in docs/ from the
# real program under Xvfb, driven through X input with sample files in a temporary home:
#   docs/main-window.png          the main window during a working day
#   docs/history-window.png       the history window after the day's wrap-up
#   docs/main-window-scale2.png   the main window at QT_SCALE_FACTOR=2
#   docs/main-window-dark.png     the main window with a dark palette (GTK's Adwaita dark,
#                                 through Qt's GTK platform theme)
#   docs/estimates-window.png     the Estimates window on nine months of working days
# KELVOTH_BUILD_DIR chooses the build folder (default: build/release, as scripts/run.sh).
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

kelvoth_install "${KELVOTH_BUILD_PACKAGES[@]}" xvfb xdotool imagemagick fonts-dejavu-core \
    qt6-gtk-platformtheme python3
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

# Nine months of working days up to yesterday, two to six tasks a day from a realistic mix,
# each taking its target times a spread that narrows as the months go by, the short tasks
# overrunning most; written as the program writes it (ASCII with \u escapes).
write_months_of_history() {
    /usr/bin/python3 - "$1/task_history.json" <<'EOF'
import datetime, json, random, sys
random.seed(22)
tasks = [("Write report", "quarterly numbers", 45), ("Review PR", "queue refactor", 20),
         ("Plan sprint", "pick the next goals", 30), ("Inbox", "answer mail", 15),
         ("Fix login bug", "session expires early", 60), ("Stand-up", "daily sync", 15),
         ("Read paper", "scheduling heuristics", 25), ("Deploy", "release", 30),
         ("Write tests", "queue edge cases", 40), ("Caf\u00e9 order", "coffee beans", 5),
         ("Design review", "new settings page", 90), ("Refactor storage", "file access", 120)]
days = 270
today = datetime.date.today()
history = {}
for back in range(days, 0, -1):
    day = today - datetime.timedelta(days=back)
    if day.weekday() >= 5:
        continue
    drift = 1.5 - 0.4 * (days - back) / days
    summaries = []
    for _ in range(random.randint(2, 6)):
        name, description, target = random.choice(tasks)
        actual = target * drift * random.lognormvariate(0, 0.35) * (1.3 if target <= 20 else 1)
        # As the program writes minutes: two decimals, a final zero dropped ("41.5", "3.0").
        minutes = f"{actual:.2f}"
        if minutes.endswith("0"):
            minutes = minutes[:-1]
        summaries.append(f"{name} - {description} Target: {target} mins, Actual: {minutes} mins")
    history[day.isoformat()] = summaries
with open(sys.argv[1], "w", encoding="ascii") as out:
    json.dump(history, out)
EOF
}

# The Estimates window as a user opens it: "Historical data", then "Estimates", which Tab
# reaches from the history's text after "Close".
home="$work/home-estimates"
mkdir -p "$home"
write_sample_files "$home"
write_months_of_history "$home"
x_start_kelvoth "$binary" "$home"
window="$(x_find_window '^KELVOTH - To-Do List App$' 20)"
[ -n "$window" ] || fail "the main window did not appear"
xdotool windowfocus --sync "$window"
tab_to 12 # Historical data, with no task running
press space
history_window="$(x_find_window '^Historical Data$' 10)"
[ -n "$history_window" ] || fail "the history window did not appear"
xdotool windowfocus --sync "$history_window"
press Tab Tab space
estimates_window="$(x_find_window '^Estimates$' 10)"
[ -n "$estimates_window" ] || fail "the Estimates window did not appear"
xdotool windowmove --sync "$estimates_window" 40 40
# Take the focus off the buttons, so that none shows a focus frame.
xdotool mousemove --window "$estimates_window" 20 20 click 1
sleep 1
import -window "$estimates_window" "$docs/estimates-window.png"
echo "wrote docs/estimates-window.png"
end_session
