"""What a user and a screen reader see of the running program.

A client that is not part of the program: it reads the windows over AT-SPI (pyatspi), as
a screen reader does, looks at the pixels of the screen (Pillow), and acts through X input
(xdotool), as a user does. Used by see_kelvoth.sh, which starts the X server, the buses
and the program; each command below prints what it checked and exits non-zero at the
first thing that is not as a user should see it.

  see_kelvoth.py home DIR                  writes the saved tasks and three years of history
  see_kelvoth.py home-cjk DIR              writes a queue all in Chinese and Japanese
  see_kelvoth.py day PID HOME WORK         starts working, checks lists, history, reading and
                                           the Estimates window
  see_kelvoth.py lists PID                 starts working, checks the three lists only
  see_kelvoth.py act-day PID HOME          a day done through AT-SPI actions alone, as on a
                                           Wayland display where no input can be sent
  see_kelvoth.py within-window PID         every button, field and list of the main window
                                           lies whole in it
  see_kelvoth.py same-layout PID WORK      a second start (with Qt's options) looks the same

With SEE_KELVOTH_SHOTS set to a folder, each screen it looks at is kept there as a PNG.
"""

import datetime
import json
import math
import os
import re
import statistics
import subprocess
import sys
import time

import pyatspi
from PIL import Image, ImageChops, ImageGrab

MAIN_TITLE = "KELVOTH - To-Do List App"
HISTORY_TITLE = "Historical Data"

# Ordinary task texts: longer than the lists are wide, with accents and other scripts.
TASKS = [
    ("Write the quarterly report - with all the numbers",
     "Réunion d'équipe – 資料を読む – проверить отчёт", 45),
    ("Préparer la présentation", "slides für die Geschäftsführung, inkl. Übersicht", 30),
    ("資料を読む", "会議の前に全部の資料を読んで、質問をまとめる", 25),
    ("Проверить отчёт", "сверить цифры с бухгалтерией и отправить до пятницы", 20),
]
# A whole queue in Chinese and Japanese, whose fallback fonts need taller lines than Latin.
CJK_TASKS = [
    ("撰写季度报告", "整理所有数据并与财务部门核对后提交给经理", 45),
    ("資料を読む", "会議の前に全部の資料を読んで、質問をまとめる", 25),
    ("准备演示文稿", "为管理层准备幻灯片，包括概述和下一步计划", 30),
    ("報告書を書く", "今週の進捗をまとめて、来週の予定を確認する", 60),
]
SUMMARIES = [
    "Stand-up - daily sync Target: 15 mins, Actual: 12.5 mins",
    "Réunion d'équipe – planning Target: 60 mins, Actual: 75.25 mins",
    "資料を読む - 会議の準備 Target: 30 mins, Actual: 41.0 mins",
    "Проверить отчёт - бухгалтерия Target: 20 mins, Actual: 18.33 mins",
    "Write the quarterly report - with all the numbers, checked twice by the whole team "
    "Target: 120 mins, Actual: 131.5 mins",
]


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    if os.environ.get("SEE_KELVOTH_SHOTS"):
        screen("failed")
    sys.exit(1)


def passed(message):
    print("PASS: " + message)


def wait_for(what, seconds, probe):
    deadline = time.monotonic() + seconds
    while True:
        result = probe()
        if result:
            return result
        if time.monotonic() > deadline:
            fail("timed out waiting for " + what)
        time.sleep(0.1)


# ---- the data a user has after three years ------------------------------------------------

def write_queue(home, texts):
    tasks = []
    for number in range(21):  # a full list, and one more to start
        to_do, description, minutes = texts[number % len(texts)]
        tasks.append({"to_do": f"{to_do} ({number + 1})", "description": description,
                      "target_time": minutes})
    with open(os.path.join(home, "todo_data.json"), "w", encoding="ascii") as out:
        json.dump({"to_do_list": tasks, "completed_tasks": []}, out)


def write_home(home):
    write_queue(home, TASKS)
    history = {}
    day = datetime.date(2023, 1, 2)
    for number in range(3 * 365):
        history[(day + datetime.timedelta(days=number)).isoformat()] = [
            SUMMARIES[(number + k) % len(SUMMARIES)] for k in range(number % 4)]
    history["2026-06-01"] = ["Café\u00a0order - lunch Target: 5 mins, Actual: 3.5 mins"]
    with open(os.path.join(home, "task_history.json"), "w", encoding="ascii") as out:
        json.dump(history, out)


def history_text(home):
    """The history window's text, as the file says it should read."""
    with open(os.path.join(home, "task_history.json"), encoding="utf-8") as source:
        history = json.load(source)
    text = ""
    for date, summaries in history.items():
        text += date + ":\n" + "".join("  - " + summary + "\n" for summary in summaries) + "\n"
    return text


# ---- the screen reader's view -------------------------------------------------------------

def application(pid):
    def find():
        desktop = pyatspi.Registry.getDesktop(0)
        for index in range(desktop.childCount):
            app = desktop.getChildAtIndex(index)
            try:
                if app is not None and app.get_process_id() == pid:
                    return app
            except Exception:  # an application that just left the bus
                pass
        return None
    return wait_for("the program on the accessibility bus", 30, find)


def find(node, name, role=None):
    """The first node below `node` with the name (and role), depth first."""
    for index in range(node.childCount):
        child = node.getChildAtIndex(index)
        if child is None:
            continue
        if child.name == name and (role is None or child.getRole() == role):
            return child
        found = find(child, name, role)
        if found is not None:
            return found
    return None


def window(app, title):
    def top_level():
        for node in rows(app):
            if node is not None and node.name == title:
                return node
        return None
    return wait_for(f'the window "{title}"', 20, top_level)


def extents(node):
    box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return (box.x, box.y, box.width, box.height)


def rows(node):
    return [node.getChildAtIndex(index) for index in range(node.childCount)]


# ---- the user's view and hands ------------------------------------------------------------

def screen(name):
    """The whole screen; kept as NAME.png in $SEE_KELVOTH_SHOTS when that is set."""
    image = ImageGrab.grab(xdisplay=os.environ["DISPLAY"]).convert("RGB")
    if os.environ.get("SEE_KELVOTH_SHOTS"):
        image.save(os.path.join(os.environ["SEE_KELVOTH_SHOTS"], name + ".png"))
    return image


def click(box):
    x, y, width, height = box
    subprocess.run(["xdotool", "mousemove", "--sync", str(x + width // 2),
                    str(y + height // 2), "click", "1"], check=True)


def click_row(row):
    """A click on the row's beginning: a long row reaches beyond its list."""
    x, y, width, height = extents(row)
    click((x, y, 40, height))


def move_pointer_away():
    subprocess.run(["xdotool", "mousemove", "--sync", "1790", "990"], check=True)


def interior(list_node):
    """The area inside a list's frame, where its rows are drawn."""
    x, y, width, height = extents(list_node)
    return (x + 2, y + 2, x + width - 2, y + height - 2)


def is_background(pixel):
    return min(pixel) >= 245


def changes(line):
    """How often the brightness jumps along a line of pixels: letters make it jump at every
    stroke, a scroll bar's groove and handle seldom."""
    brightness = [sum(pixel) for pixel in line]
    return sum(1 for a, b in zip(brightness, brightness[1:]) if abs(a - b) > 120)


def bar_like(line, background_share):
    """A line across a list a scroll bar would cover: little background and few jumps of
    brightness for its length (a column through a one-line list of bold Chinese letters
    has little background too, but jumps at every stroke)."""
    return (sum(map(is_background, line)) < background_share * len(line)
            and changes(line) < max(4, len(line) // 20))


def covering_bar(image, box):
    """Where a scroll bar lies over the box: twelve or more pixel rows (or columns) in a row
    with little background and few changes of brightness. A line of text leaves background
    around its letters and changes brightness at every stroke."""
    left, top, right, bottom = box
    pixels = image.load()
    lines = {
        "pixel rows": [[pixels[x, y] for x in range(left, right)] for y in range(top, bottom)],
        "pixel columns": [[pixels[x, y] for y in range(top, bottom)]
                          for x in range(left, right)],
    }
    for kind, found in lines.items():
        run = 0
        for number, line in enumerate(found):
            run = run + 1 if bar_like(line, 0.5) else 0
            if run >= 12:
                return f"{kind} {number - 11} to {number} of {box}"
    return None


def ink(image, box):
    left, top, right, bottom = box
    pixels = image.load()
    return sum(1 for y in range(top, bottom) for x in range(left, right) if sum(pixels[x, y]) < 300)


def check_rows_shown(image, list_node, expected_rows, what):
    """Each of the list's first rows lies inside it, as high as the others, and shows letters
    in the upper and the lower half of its band, none cut at its edges; no scroll bar lies
    over any of it."""
    fx, fy, fwidth, fheight = extents(list_node)
    left, top, right, bottom = interior(list_node)
    shown = rows(list_node)
    if len(shown) != expected_rows:
        fail(f"{what}: {len(shown)} rows over AT-SPI, expected {expected_rows}")
    bar = covering_bar(image, (left, top, right, bottom))
    if bar:
        fail(f"{what}: a scroll bar covers the rows ({bar})")
    for number, row in enumerate(shown[:20]):
        x, y, width, height = extents(row)
        if y < fy or y + height > fy + fheight or abs(x - left) > 2:
            fail(f"{what}: row {number} at {extents(row)} lies outside the list at "
                 f"{extents(list_node)}")
        if height != extents(shown[0])[3]:
            fail(f"{what}: row {number} is {height} pixels high, row 0 {extents(shown[0])[3]}")
        upper = ink(image, (left, y, right, y + height // 2))
        lower = ink(image, (left, y + height // 2, right, min(bottom, y + height)))
        if upper < 20 or lower < 20:
            fail(f"{what}: row {number} shows no letters in its band "
                 f"(dark pixels above its middle {upper}, below {lower})")
        # Letters squeezed into a row too low for their font touch its first or last line.
        edges = ink(image, (left, y, right, y + 1)) + ink(image, (left, y + height - 1, right,
                                                                   y + height))
        if edges > 2:
            fail(f"{what}: row {number}'s letters are cut at its edges ({edges} dark pixels "
                 "on its first and last lines)")
    passed(f"{what}: {min(len(shown), 20)} rows show their letters, no scroll bar covers them")


# ---- the checks ---------------------------------------------------------------------------

def plain_layout(main, shot="fresh-start"):
    """Where each widget of a fresh main window is, and its pixels below the title row."""
    move_pointer_away()
    time.sleep(0.5)
    wx, wy, width, height = extents(main)
    places = {}
    for name in ("Plan action items and get started", "The Queue", "Completed Tasks",
                 "Add to Queue!", "Start Working", "Start Task", "Delete Task",
                 "Historical data", "Wrap up for today", "Current Task", "To Do"):
        node = find(main, name)
        if node is None:
            fail(f'no "{name}" in the main window')
        x, y, w, h = extents(node)
        places[name] = [x - wx, y - wy, w, h]
    title_row = extents(find(main, "Title"))
    below_title = title_row[1] + title_row[3] - wy
    image = screen(shot).crop((wx, wy + below_title, wx + width, wy + height))
    return places, image


def save_plain_layout(main, work):
    places, image = plain_layout(main)
    with open(os.path.join(work, "layout.json"), "w") as out:
        json.dump(places, out)
    image.save(os.path.join(work, "plain.png"))


def same_layout(pid, work):
    app = application(pid)
    main = window(app, MAIN_TITLE)
    places, image = plain_layout(main, "started-with-options")
    with open(os.path.join(work, "layout.json")) as source:
        expected = json.load(source)
    for name, place in expected.items():
        if places[name] != place:
            fail(f'"{name}" is at {places[name]} (x, y, width, height in the window), '
                 f"where a plain start puts it at {place}")
    plain = ImageChops.difference(image, Image.open(os.path.join(work, "plain.png")))
    if plain.getbbox() is not None:
        fail(f"the window differs from a plain start's in {plain.getbbox()}")
    passed("started with Qt's options, the window is laid out and drawn as a plain start")


def start_long_task(main):
    click(extents(find(main, "Start Working", pyatspi.ROLE_PUSH_BUTTON)))
    queue = find(main, "The Queue", pyatspi.ROLE_LIST)
    wait_for("the queue list to fill", 10, lambda: queue.childCount == 21)
    first = rows(queue)[0]
    line = first.name
    click_row(first)
    wait_for("the first row to be selected", 10,
             lambda: first.getState().contains(pyatspi.STATE_SELECTED))
    click(extents(find(main, "Start Task", pyatspi.ROLE_PUSH_BUTTON)))
    current = find(main, "Current Task", pyatspi.ROLE_LIST)
    wait_for("the current task to show", 10, lambda: current.childCount == 1)
    # The queue line less its minutes, then, to a screen reader, the target and time so far.
    shown = line[:line.rindex(" (")]
    minutes = line[line.rindex(" (") + 2:].split(" ")[0]
    expected = re.compile(re.escape(f"{shown}, target {minutes} minute") + r"s?, [0-9].* so far")
    if not expected.fullmatch(rows(current)[0].name):
        fail(f"the current task reads {rows(current)[0].name!r}, expected {expected.pattern!r}")
    return queue, current


def check_lists(main):
    queue, current = start_long_task(main)
    move_pointer_away()
    time.sleep(0.5)
    image = screen("long-task-started")
    check_rows_shown(image, current, 1, "current task line")
    check_rows_shown(image, queue, 20, "queue list")

    click(extents(find(main, "DONE!!!", pyatspi.ROLE_PUSH_BUTTON)))
    completed = find(main, "Completed Tasks", pyatspi.ROLE_LIST)
    wait_for("the completed list to show the task", 10, lambda: completed.childCount == 1)
    move_pointer_away()
    time.sleep(0.5)
    check_rows_shown(screen("long-task-done"), completed, 1, "completed list")
    return queue, image


def window_id(title):
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{title}$"],
                           capture_output=True, text=True).stdout.split()
    return int(found[0]) if found else None


def check_history_placement():
    main_id, history_id = window_id(MAIN_TITLE), window_id(HISTORY_TITLE)
    transient = subprocess.run(["xprop", "-id", str(history_id), "WM_TRANSIENT_FOR"],
                               capture_output=True, text=True).stdout
    if f"0x{main_id:x}" not in transient:
        fail(f"the history window is not transient for the main window: {transient.strip()}")

    def geometry(window_id):
        shell = subprocess.run(["xdotool", "getwindowgeometry", "--shell", str(window_id)],
                               capture_output=True, text=True, check=True).stdout
        values = dict(line.split("=") for line in shell.split())
        return [int(values[key]) for key in ("X", "Y", "WIDTH", "HEIGHT")]
    mx, my, mw, mh = geometry(main_id)
    hx, hy, hw, hh = geometry(history_id)
    if abs((hx + hw / 2) - (mx + mw / 2)) > 2 or abs((hy + hh / 2) - (my + mh / 2)) > 2:
        fail(f"the history window at {hx},{hy} {hw}x{hh} is not centred over the main window "
             f"at {mx},{my} {mw}x{mh}")
    passed("the history window opens centred over the main window, transient for it")
    return history_id


def open_history(app, main):
    click(extents(find(main, "Historical data", pyatspi.ROLE_PUSH_BUTTON)))
    history = window(app, HISTORY_TITLE)
    area = wait_for("the history's text area", 10, lambda: find(history, HISTORY_TITLE,
                                                                 pyatspi.ROLE_TEXT))
    history_id = check_history_placement()
    # Beside the main window, as a user would drag it, so that both can be seen.
    subprocess.run(["xdotool", "windowmove", "--sync", str(history_id), "1250", "100"],
                   check=True)
    time.sleep(0.5)
    return area


def check_history_text(area, home):
    text = area.queryText()
    read = text.getText(0, -1)
    expected = history_text(home)
    if "\u2028" in read or "\u2029" in read:
        fail("the history text read over AT-SPI holds line or paragraph separators")
    if read != expected:
        at = next((i for i, (a, b) in enumerate(zip(read, expected)) if a != b),
                  min(len(read), len(expected)))
        fail(f"the history text read over AT-SPI differs from the file's at {at}: "
             f"{read[at - 20:at + 20]!r} instead of {expected[at - 20:at + 20]!r}")
    passed(f"the history text read over AT-SPI is the window's text, {len(read)} characters, "
           "with \\n line breaks")


def check_history_keeps_view(area, queue):
    """Scrolled down with the wheel, the history keeps its view when a queue row is then
    selected: the same character at its top, and the same pixels."""
    x, y, width, height = extents(area)
    subprocess.run(["xdotool", "mousemove", "--sync", str(x + width // 2), str(y + height // 2)],
                   check=True)
    subprocess.run(["xdotool", "click", "--repeat", "30", "--delay", "20", "5"], check=True)
    text = area.queryText()
    top_left = (x + 10, y + 10)
    top = wait_for("the history to scroll down", 10, lambda: text.getOffsetAtPoint(
        *top_left, pyatspi.DESKTOP_COORDS) > 100 and text.getOffsetAtPoint(
        *top_left, pyatspi.DESKTOP_COORDS))
    time.sleep(0.5)
    view = (x, y, x + width, y + height)
    before = screen("history-scrolled").crop(view)

    row = rows(queue)[3]
    click_row(row)
    wait_for("a queue row to be selected", 10,
             lambda: row.getState().contains(pyatspi.STATE_SELECTED))
    time.sleep(0.5)
    after = screen("queue-row-selected").crop(view)
    now = text.getOffsetAtPoint(*top_left, pyatspi.DESKTOP_COORDS)
    if now != top:
        fail(f"selecting a queue row moved the history's view from offset {top} to {now}")
    if ImageChops.difference(before, after).getbbox() is not None:
        fail("selecting a queue row changed what the history window shows")
    passed(f"the history window keeps its view (offset {top} at its top) when a queue row "
           "is selected")
    return row, screen("queue-focused")


def frame_colour(image, list_node):
    x, y, width, height = extents(list_node)
    return image.getpixel((x, y + height // 2))


def check_focus_shown(main, queue, row, unfocused, focused):
    """A focused list shows a frame in the highlight colour; once the focus has moved on,
    neither the frame nor a screen reader says the list or its row has it."""
    highlight = (0x30, 0x8c, 0xc6)  # Fusion's, on the default palette
    if frame_colour(focused, queue) != highlight:
        fail(f"the focused queue list has no focus frame: {frame_colour(focused, queue)}")
    if frame_colour(unfocused, queue) == highlight:
        fail("the queue list shows a focus frame without the focus")
    if not row.getState().contains(pyatspi.STATE_FOCUSED):
        fail("the row clicked last does not report the focus")
    click(extents(find(main, "To Do", pyatspi.ROLE_TEXT)))
    wait_for("the focus to leave the queue", 10,
             lambda: not row.getState().contains(pyatspi.STATE_FOCUSED))
    if not row.getState().contains(pyatspi.STATE_SELECTED):
        fail("the row lost its selection with the focus")
    if frame_colour(screen("focus-moved-on"), queue) == highlight:
        fail("the queue list keeps its focus frame after the focus has left")
    passed("a focused list shows a focus frame, and its row reports the focus only while "
           "the list has it")


def check_escape_closes():
    subprocess.run(["xdotool", "windowfocus", "--sync", str(window_id(HISTORY_TITLE))],
                   check=True)
    subprocess.run(["xdotool", "key", "Escape"], check=True)
    wait_for("Escape to close the history window", 10, lambda: window_id(HISTORY_TITLE) is None)
    passed("Escape closes the history window")


def day(pid, home, work):
    app = application(pid)
    main = window(app, MAIN_TITLE)
    save_plain_layout(main, work)
    queue, unfocused = check_lists(main)
    area = open_history(app, main)
    check_history_text(area, home)
    row, focused = check_history_keeps_view(area, queue)
    check_focus_shown(main, queue, row, unfocused, focused)
    check_estimates(app, home)
    check_escape_closes()


# ---- a day through the accessibility bus alone ---------------------------------------------

def press(main, name):
    """Qt answers a press with an animated click, a moment later: wait for what it does
    before the next step."""
    button = find(main, name, pyatspi.ROLE_PUSH_BUTTON)
    if button is None:
        fail(f'no button "{name}"')
    button.queryAction().doAction(0)


def type_into(main, name, text):
    field = find(main, name, pyatspi.ROLE_TEXT)
    if field is None:
        fail(f'no field "{name}"')
    field.queryEditableText().setTextContents(text)


def saved(home):
    with open(os.path.join(home, "todo_data.json"), encoding="ascii") as source:
        return json.load(source)


def act_day(pid, home):
    """Two tasks added, the queue shown, the second cherrypicked and done, the day wrapped
    up, the history opened: what a user does, through the actions a screen reader offers."""
    app = application(pid)
    main = window(app, MAIN_TITLE)
    for to_do, description, minutes in (("Alpha", "first task", "5"),
                                        ("Bravo", "second task", "10")):
        type_into(main, "To Do", to_do)
        type_into(main, "Description", description)
        type_into(main, "Targeted Time (mins)", minutes)
        press(main, "Add to Queue!")
        field = find(main, "To Do", pyatspi.ROLE_TEXT)
        wait_for(f"{to_do} to be added", 10, lambda: field.queryText().getText(0, -1) == "")
    wait_for("two tasks saved", 10,
             lambda: os.path.exists(os.path.join(home, "todo_data.json"))
             and len(saved(home)["to_do_list"]) == 2)
    queue = find(main, "The Queue", pyatspi.ROLE_LIST)
    wait_for("the queue list to show both", 10, lambda: queue.childCount == 2)

    def selected(row):
        return rows(queue)[row].getState().contains(pyatspi.STATE_SELECTED)

    # The list already shows both rows before "Start Working" refills it, a moment after the
    # press: a row selected first tells when the refill has come, as it leaves none selected.
    queue.queryTable().addRowSelection(0)  # Qt 6.4 offers a list's selection as a table's
    wait_for("Alpha to be selected", 10, lambda: selected(0))
    press(main, "Start Working")
    wait_for("the queue list to be filled again", 10,
             lambda: queue.childCount == 2 and not selected(0))
    queue.queryTable().addRowSelection(1)
    wait_for("Bravo to be selected", 10, lambda: selected(1))
    press(main, "Start Task")
    current = find(main, "Current Task", pyatspi.ROLE_LIST)
    wait_for("Bravo to be the current task", 10,
             lambda: current.childCount == 1
             and rows(current)[0].name.startswith("Bravo - second task, target 10 minutes, "))
    press(main, "DONE!!!")
    wait_for("the completion saved", 10, lambda: len(saved(home)["completed_tasks"]) == 1)
    press(main, "Wrap up for today")
    history_file = os.path.join(home, "task_history.json")
    wait_for("the wrap-up", 10, lambda: os.path.exists(history_file)
             and not saved(home)["completed_tasks"])
    with open(history_file, encoding="ascii") as source:
        history = json.load(source)
    summaries = history.get(datetime.date.today().isoformat(), [])
    if len(summaries) != 1 or not summaries[0].startswith("Bravo - second task Target: 10 mins"):
        fail(f"the history holds {history}")
    if [task["to_do"] for task in saved(home)["to_do_list"]] != ["Alpha"]:
        fail(f"the saved queue is {saved(home)}")
    press(main, "Historical data")
    history_window = window(app, HISTORY_TITLE)
    area = find(history_window, "Historical Data", pyatspi.ROLE_TEXT)
    text = area.queryText().getText(0, -1)
    if summaries[0] not in text:
        fail(f"the history window reads {text!r}")
    passed("a day done through AT-SPI actions left the expected files and history window")


def within_window(pid):
    """Every button, field and list lies whole in the main window (in whatever units the
    screen reader is given: the shell checks the window against the screen)."""
    main = window(application(pid), MAIN_TITLE)
    x, y, w, h = extents(main)
    roles = (pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TEXT, pyatspi.ROLE_LIST)
    checked = 0

    def visit(node):
        nonlocal checked
        for child in rows(node):
            if child is None:
                continue
            if child.getRole() in roles:
                cx, cy, cw, ch = extents(child)
                if cw <= 0 or ch <= 0 or cx < x or cy < y or cx + cw > x + w or cy + ch > y + h:
                    fail(f'"{child.name}" at {(cx, cy, cw, ch)} is not whole in the window at '
                         f"{(x, y, w, h)}")
                checked += 1
            if child.getRole() != pyatspi.ROLE_LIST:
                visit(child)
    visit(main)
    if checked < 14:
        fail(f"only {checked} buttons, fields and lists found")
    passed(f"the main window's {checked} buttons, fields and lists lie whole in it")


# ---- the Estimates window -----------------------------------------------------------------

ESTIMATES_TITLE = "Estimates"
SUMMARY_FORM = re.compile(r"(.*) Target: (-?\d+) mins, Actual: (-?\d+\.\d\d?) mins", re.S)


def times(ratio):
    """A ratio as the window writes it: one decimal from 0.1 to 10, whole above."""
    if ratio >= 9.95:
        return f"{ratio:,.0f}"
    if ratio >= 0.095:
        return f"{ratio:.1f}"
    return f"{ratio:.{-math.floor(math.log10(ratio))}f}"


def filed_tasks(home):
    """(date, target, actual) of every summary in the written form, read from its end."""
    with open(os.path.join(home, "task_history.json"), encoding="utf-8") as source:
        history = json.load(source)
    tasks = []
    for date, summaries in history.items():
        for summary in summaries:
            found = SUMMARY_FORM.fullmatch(summary)
            if found:
                tasks.append((datetime.date.fromisoformat(date), int(found[2]), float(found[3])))
    return tasks


def expected_headline(tasks):
    """The headline worked out here from the file alone: medians and quartiles of actual /
    target (linear interpolation between closest ranks) over the 30 calendar days up to today,
    today included, and over all."""
    today = datetime.date.today()
    first = today - datetime.timedelta(days=29)
    days = sorted({date for date, _, _ in tasks})
    ratios = [actual / target for date, target, actual in tasks
              if first <= date <= today and target > 0 and actual > 0]
    everything = [actual / target for _, target, actual in tasks if target > 0 and actual > 0]
    if len(ratios) >= 5:
        low, middle, high = statistics.quantiles(ratios, n=4, method="inclusive")
        return (f"Tasks took {times(middle)} times their target (median of {len(ratios):,} "
                f"tasks in the last 30 days); half of them took between {times(low)} and "
                f"{times(high)} times. Over all {len(days):,} days: "
                f"{times(statistics.median(everything))} times.")
    if not ratios:
        too_few = "No task in the last 30 days has both a target and time spent."
    elif len(ratios) == 1:
        too_few = ("Only 1 task has a target and time spent in the last 30 days, too few for a "
                   "figure.")
    else:
        too_few = (f"Only {len(ratios)} tasks have a target and time spent in the last 30 days, "
                   "too few for a figure.")
    low, middle, high = statistics.quantiles(everything, n=4, method="inclusive")
    return (f"{too_few} Over all {len(days):,} days, tasks took {times(middle)} times their "
            f"target (median of {len(everything):,} tasks); half of them took between "
            f"{times(low)} and {times(high)} times.")


def expected_months(tasks):
    """The last 26 months' target and actual totals, oldest first, by their names."""
    totals = {}
    for date, target, actual in tasks:
        if target > 0 and actual > 0:
            month = totals.setdefault((date.year, date.month), [0, 0.0])
            month[0] += target
            month[1] += actual
    last = max(totals)
    months = []
    for back in range(25, -1, -1):
        index = last[0] * 12 + last[1] - 1 - back
        year, month = divmod(index, 12)
        months.append((datetime.date(year, month + 1, 1).strftime("%B %Y"),
                       *totals.get((year, month + 1), (0, 0.0))))
    return months


def check_period_description(chart, tasks):
    read = chart.description
    expected = expected_months(tasks)
    found = re.findall(r"([A-Z][a-z]+ \d{4}): (?:no tasks|target ([\d,]+) minutes?, actual "
                       r"([\d,]+) minutes?, ([\d.,]+) times)\.", read)
    if [name for name, *_ in found] != [name for name, *_ in expected]:
        fail(f"the period chart describes {[name for name, *_ in found]}, expected the months "
             f"{[name for name, *_ in expected]}: {read!r}")
    for (name, target, actual, ratio), (_, want_target, want_actual) in zip(found, expected):
        if not want_target:
            if target:
                fail(f"the period chart gives {name} a target of {target}; it holds no tasks")
            continue
        target, actual = (float(value.replace(",", "")) for value in (target, actual))
        if abs(target - want_target) > 0.5 or abs(actual - want_actual) > 0.5 or \
                ratio != times(want_actual / want_target):
            fail(f"the period chart says {name}: target {target}, actual {actual}, {ratio} "
                 f"times; the file says {want_target}, {want_actual:.2f}")
    passed(f"the period chart's description carries the {len(found)} months' totals, as the "
           "file has them")
    return [month for month in expected if month[1]]


def bar_runs(image, box, colour, row):
    """The runs of `colour` along one pixel row of the box: (first column, last column)."""
    left, top, right, bottom = box
    pixels = image.load()
    runs, start = [], None
    for x in range(left, right + 1):
        inside = x < right and pixels[x, row] == colour
        if inside and start is None:
            start = x
        if not inside and start is not None:
            runs.append((start, x - 1))
            start = None
    return runs


def bar_height(image, column, foot, colour):
    pixels = image.load()
    height = 0
    while pixels[column, foot - height] == colour:
        height += 1
    return height


def check_period_bars(image, chart, months):
    """A target bar and, right of it, an actual bar for every month with tasks, on one row,
    their heights in the proportion of the month's totals."""
    x, y, width, height = extents(chart)
    box = (x, y, x + width, y + height)
    target, actual = (0x99, 0x99, 0x99), (0x30, 0x8c, 0xc6)  # Fusion's, on the default palette
    pixels = image.load()
    foot = next((row for row in range(y + height - 1, y, -1)
                 if sum(pixels[column, row] == actual for column in range(x, x + width)) > 40),
                None)
    if foot is None:
        fail("the period chart shows no bars")
    targets, actuals = bar_runs(image, box, target, foot), bar_runs(image, box, actual, foot)
    if len(targets) != len(months) or len(actuals) != len(months):
        fail(f"the period chart shows {len(targets)} target and {len(actuals)} actual bars "
             f"for {len(months)} months")
    for (name, want_target, want_actual), planned, spent in zip(months, targets, actuals):
        if spent[0] != planned[1] + 1:
            fail(f"{name}: the actual bar does not stand right of the target bar")
        high, low = bar_height(image, spent[0], foot, actual), bar_height(image, planned[0],
                                                                          foot, target)
        # To a pixel's rounding each; a bar of a few minutes is a pixel high whatever its total.
        if abs(high - low * want_actual / want_target) > 1.5 + 0.02 * high:
            fail(f"{name}: the bars stand {high} and {low} pixels high, the totals "
                 f"{want_actual:.2f} and {want_target} minutes")
    passed(f"the period chart shows {len(months)} pairs of bars in the proportions of the "
           "totals")


def labels_below(node):
    found = []
    for child in rows(node):
        if child is None:
            continue
        if child.getRole() == pyatspi.ROLE_LABEL:
            found.append(child.name)
        found += labels_below(child)
    return found


def focused_below(node):
    """The name of the first node below `node` that has the focus, or None. A table's cells
    and a combo box's items are looked at only while their table or box has the focus: Qt
    leaves the current one marked focused after Tab has moved on (screen readers follow the
    focus events instead)."""
    for index in range(node.childCount):
        child = node.getChildAtIndex(index)
        if child is None:
            continue
        focused = child.getState().contains(pyatspi.STATE_FOCUSED)
        if focused:
            return child.name
        if child.getRole() in (pyatspi.ROLE_TABLE, pyatspi.ROLE_COMBO_BOX):
            continue
        found = focused_below(child)
        if found is not None:
            return found
    return None


def check_estimates_keyboard(window, window_xid, headline, chart_names):
    """The window opens on its headline; Tab reaches each chart, "Sort by" and the table of the
    tasks that recur, then Export and Close, and comes round to the headline."""
    subprocess.run(["xdotool", "windowfocus", "--sync", str(window_xid)], check=True)
    reached = [wait_for("the focus in the Estimates window", 10, lambda: focused_below(window))]
    for _ in range(7):
        subprocess.run(["xdotool", "key", "Tab"], check=True)
        # Each Tab moves the focus on to another widget: waited for, not given a fixed time,
        # which a loaded machine can outlast.
        reached.append(wait_for(f"the focus to move on from {reached[-1]!r}", 10,
                                lambda: (lambda now: now if now != reached[-1] else None)(
                                    focused_below(window))))
    # The choice is named by its label on some Qt versions and by its value on others; a
    # screen reader has both, through the label relation.
    expected = [headline, *chart_names, ("Sort by:", "Minutes over target"),
                "Which tasks run over", "Export CSV\u2026", "Close", headline]
    if len(reached) != len(expected) or any(
            name not in (want if isinstance(want, tuple) else (want,))
            for name, want in zip(reached, expected)):
        fail(f"Tab in the Estimates window reaches {reached}, expected {expected}")
    passed("the Estimates window opens on its headline, and Tab reaches each chart, the "
           "table, \"Export CSV\u2026\" and \"Close\"")


def check_estimates(app, home):
    """"Estimates" in the history window: a window over the main window whose headline and
    charts say what the file says, to a screen reader and on screen; Escape closes it."""
    history = window(app, HISTORY_TITLE)
    click(extents(find(history, "Estimates", pyatspi.ROLE_PUSH_BUTTON)))
    estimates = window(app, ESTIMATES_TITLE)
    main_id, estimates_id = window_id(MAIN_TITLE), window_id(ESTIMATES_TITLE)
    transient = subprocess.run(["xprop", "-id", str(estimates_id), "WM_TRANSIENT_FOR"],
                               capture_output=True, text=True).stdout
    if f"0x{main_id:x}" not in transient:
        fail(f"the Estimates window is not transient for the main window: {transient.strip()}")

    tasks = filed_tasks(home)
    expected = expected_headline(tasks)
    labels = wait_for("the Estimates window's labels", 10, lambda: labels_below(estimates))
    if expected not in labels:
        fail(f"the Estimates window's labels read {labels} over AT-SPI; the headline should "
             f"read {expected!r}")
    passed(f"the Estimates headline reads over AT-SPI as the file says: {expected!r}")
    period_chart = find(estimates, "Target and actual time per month", pyatspi.ROLE_CHART)
    scatter = find(estimates, "Target against actual minutes of each task", pyatspi.ROLE_CHART)
    if period_chart is None or scatter is None:
        fail("the Estimates window has not both charts, named, over AT-SPI")
    months = check_period_description(period_chart, tasks)
    comparable = [(target, actual) for _, target, actual in tasks if target > 0 and actual > 0]
    longer = sum(actual > target for target, actual in comparable)
    less = sum(actual < target for target, actual in comparable)
    counts = (f"Of {len(comparable):,} tasks, {longer:,} took longer than their target, "
              f"{less:,} took less and {len(comparable) - longer - less:,} took exactly their "
              "target.")
    if not scatter.description.startswith(counts):
        fail(f"the scatter is described as {scatter.description!r}, expected {counts!r} first")
    passed("the scatter's description counts the tasks on each side of actual = target")

    move_pointer_away()
    time.sleep(0.5)
    check_period_bars(screen("estimates"), period_chart, months)
    check_estimates_keyboard(estimates, estimates_id, expected,
                             [period_chart.name, scatter.name])
    subprocess.run(["xdotool", "key", "Escape"], check=True)
    wait_for("Escape to close the Estimates window", 10,
             lambda: window_id(ESTIMATES_TITLE) is None)
    if window_id(HISTORY_TITLE) is None:
        fail("closing the Estimates window closed the history window too")
    passed("Escape closes the Estimates window, and only it")


def main(arguments):
    command = arguments[0]
    if command == "home":
        write_home(arguments[1])
    elif command == "home-cjk":
        write_queue(arguments[1], CJK_TASKS)
    elif command == "day":
        day(int(arguments[1]), arguments[2], arguments[3])
    elif command == "within-window":
        within_window(int(arguments[1]))
    elif command == "act-day":
        act_day(int(arguments[1]), arguments[2])
    elif command == "lists":
        check_lists(window(application(int(arguments[1])), MAIN_TITLE))
    elif command == "same-layout":
        same_layout(int(arguments[1]), arguments[2])
    else:
        fail("unknown command " + command)


if __name__ == "__main__":
    main(sys.argv[1:])
