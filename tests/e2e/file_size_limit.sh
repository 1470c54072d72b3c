#!/usr/bin/env bash
# The real program under a file-size limit (ulimit -f), as a shell or a system might set it:
# the first save past the limit must show "Save Failed" and leave the program running and the
# saved file as it was, not kill the program on the spot.
#
# Usage: file_size_limit.sh PATH_TO_KELVOTH
# Exit 77 (skipped) when Xvfb or xdotool is not installed.
set -euo pipefail

binary="$(realpath -- "$1")"
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/x_session.sh"
x_skip_without Xvfb xdotool
home="$work/home"
mkdir -p "$home"

# A saved queue of about 4 KiB: saving it again, one task longer, goes past a 4 KiB limit.
task='{"to_do": "Long", "description": "'"$(printf 'x%.0s' $(seq 4000))"'", "target_time": 5}'
saved="{\"to_do_list\": [$task], \"completed_tasks\": []}"
printf '%s' "$saved" >"$home/todo_data.json"

# Only the program is limited, not the X server.
cat >"$work/limited" <<LIMITED
#!/usr/bin/env bash
ulimit -f 4
exec "$binary"
LIMITED
chmod +x "$work/limited"

x_start_server 1600x1000x24
x_start_main_window "$work/limited" "$home"

# To the "To Do" field from the window itself, then the minutes and "Add to Queue!".
xdotool mousemove --window "$window" 4 $((HEIGHT - 4)) click 1
xdotool key --delay 20 Tab
xdotool type --delay 15 -- "Mail the report"
xdotool key --delay 20 Tab Tab
xdotool type --delay 15 -- "5"
xdotool key --delay 20 Tab space

box="$(x_find_window '^Save Failed$' 15)"
[ -n "$box" ] || fail "no \"Save Failed\" box appeared"
kill -0 "$app_pid" 2>/dev/null || fail "kelvoth was killed by the file-size limit"
[ "$(cat "$home/todo_data.json")" == "$saved" ] || fail "the saved file changed"
# The folders that libraries and desktops make in a home (the session bus's autolaunch makes
# .dbus) are theirs, not leftovers of the program.
for entry in "$home"/.[!.]* "$home"/*; do
    [ -e "$entry" ] || continue
    name="${entry##*/}"
    case "$name" in
    todo_data.json | .kelvoth.lock) ;;
    .dbus | .cache | .config | .local) [ -d "$entry" ] || fail "a file was left beside the saved one: $name" ;;
    *) fail "a file was left beside the saved one: $name" ;;
    esac
done
echo "PASS: a save past the file-size limit failed with a box; the program and its file stayed"
