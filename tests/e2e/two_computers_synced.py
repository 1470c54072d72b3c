#!/usr/bin/env python3
"""Two computers that both filed a day while apart, with a real sync tool between them.

Two Syncthing instances on this machine's loopback stand for two computers, each with its own
home whose two files are links into its synced folder. With the link between them paused,
each side files a different day through the file service (kelvoth_file_day); resumed,
Syncthing keeps one side's version of each file as a conflict copy. After a start on each
side both hold the same history with both days, each summary once, and no conflict copy.

Usage: two_computers_synced.py PATH_TO_KELVOTH_FILE_DAY
Exit 77 (skipped) when syncthing is not installed. Ports: KELVOTH_SYNC_PORT_BASE and the three
above it, or the first free set of 22870-22873, 22880-22883, ...
"""
import json
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import urllib.error
import urllib.request
import xml.etree.ElementTree as ET

SKIP = 77
FOLDER = "kelvoth"
WAIT = 90  # seconds for any one wait; the test's whole time is bounded by CTest's timeout


def fail(message):
    raise SystemExit(f"FAIL: {message}")


class Side:
    """One computer: a Syncthing home, a synced folder, and a KELVOTH home linked into it."""

    def __init__(self, work, name, gui_port, listen_port):
        self.name = name
        self.gui_port = gui_port
        self.listen_port = listen_port
        self.config = os.path.join(work, name, "syncthing")
        self.sync = os.path.join(work, name, "Sync")
        self.home = os.path.join(work, name, "home")
        self.log = os.path.join(work, name, "syncthing.log")
        self.process = None
        self.key = None
        self.id = None
        os.makedirs(os.path.join(self.sync, ".stfolder"))
        os.makedirs(self.home)
        for file in ("todo_data.json", "task_history.json"):
            os.symlink(os.path.join(self.sync, file), os.path.join(self.home, file))

    def generate(self, syncthing):
        help_text = run([syncthing, "generate", "--help"]).stdout
        command = [syncthing, "generate", f"--home={self.config}"]
        if "--no-default-folder" in help_text:
            command.append("--no-default-folder")
        if "--skip-port-probing" in help_text:
            command.append("--skip-port-probing")
        result = run(command, env=syncthing_environment())
        if result.returncode != 0:
            fail(f"syncthing generate failed: {result.stdout}{result.stderr}")
        # Nothing leaves the loopback, not even before the first call to the REST API: no
        # discovery, relays, NAT traversal, reports or upgrades, and a fixed listen address.
        path = os.path.join(self.config, "config.xml")
        tree = ET.parse(path)
        root = tree.getroot()
        for folder in root.findall("folder"):
            root.remove(folder)
        options = root.find("options")
        for old in options.findall("listenAddress"):
            options.remove(old)
        ET.SubElement(options, "listenAddress").text = f"tcp://127.0.0.1:{self.listen_port}"
        for name, value in (("globalAnnounceEnabled", "false"),
                            ("localAnnounceEnabled", "false"),
                            ("relaysEnabled", "false"),
                            ("natEnabled", "false"),
                            ("urAccepted", "-1"),
                            ("crashReportingEnabled", "false"),
                            ("autoUpgradeIntervalH", "0"),
                            ("startBrowser", "false")):
            element = options.find(name)
            if element is None:
                element = ET.SubElement(options, name)
            element.text = value
        gui = root.find("gui")
        gui.set("tls", "false")
        gui.find("address").text = f"127.0.0.1:{self.gui_port}"
        self.key = gui.find("apikey").text
        tree.write(path)

    def serve(self, syncthing):
        help_text = run([syncthing, "serve", "--help"]).stdout
        command = [syncthing, "serve", f"--home={self.config}", "--no-browser",
                   f"--gui-address=127.0.0.1:{self.gui_port}"]
        for flag in ("--no-restart", "--no-upgrade"):
            if flag in help_text:
                command.append(flag)
        with open(self.log, "wb") as log:
            self.process = subprocess.Popen(command, stdout=log, stderr=subprocess.STDOUT,
                                            env=syncthing_environment(),
                                            start_new_session=True)

    def stop(self):
        if self.process is None or self.process.poll() is not None:
            return
        for sig, grace in ((signal.SIGTERM, 10), (signal.SIGKILL, 5)):
            try:
                os.killpg(self.process.pid, sig)
            except ProcessLookupError:
                return
            try:
                self.process.wait(grace)
                return
            except subprocess.TimeoutExpired:
                pass

    def api(self, method, path, body=None):
        data = json.dumps(body).encode() if body is not None else None
        request = urllib.request.Request(f"http://127.0.0.1:{self.gui_port}{path}", data=data,
                                         method=method,
                                         headers={"X-API-Key": self.key,
                                                  "Content-Type": "application/json"})
        with urllib.request.urlopen(request, timeout=10) as response:
            text = response.read()
        return json.loads(text) if text.strip() else None

    def files(self):
        """The synced folder's files by name, with their bytes; Syncthing's own left out."""
        found = {}
        for name in os.listdir(self.sync):
            path = os.path.join(self.sync, name)
            if name.startswith((".stfolder", ".stversions", ".syncthing.", "~syncthing~")):
                continue
            if os.path.isfile(path) and not os.path.islink(path):
                with open(path, "rb") as file:
                    found[name] = file.read()
        return found

    def kelvoth(self, file_day, *arguments):
        result = run([file_day, self.home, *arguments])
        print(f"{self.name}: kelvoth_file_day {' '.join(arguments)}\n{result.stdout}{result.stderr}",
              end="")
        if result.returncode != 0:
            fail(f"{self.name}: kelvoth_file_day {' '.join(arguments)} failed")
        return result.stdout


def run(command, env=None):
    return subprocess.run(command, capture_output=True, text=True, timeout=60, env=env)


def syncthing_environment():
    env = dict(os.environ)
    env.update(STNOUPGRADE="1", STNORESTART="1", STNODEFAULTFOLDER="1")
    return env


def wait_for(what, check, seconds=WAIT, sides=()):
    deadline = time.monotonic() + seconds
    next_scan = 0.0
    while True:
        try:
            if check():
                return
        except (urllib.error.URLError, ConnectionError, OSError, KeyError):
            pass
        for side in sides:
            if side.process.poll() is not None:
                fail(f"{side.name}'s syncthing exited while waiting for {what}")
        if time.monotonic() > deadline:
            fail(f"timed out waiting for {what}")
        # A rescan now and then, so that a change the folder watcher missed is seen.
        if time.monotonic() > next_scan:
            for side in sides:
                try:
                    side.api("POST", f"/rest/db/scan?folder={FOLDER}")
                except (urllib.error.URLError, OSError):
                    pass
            next_scan = time.monotonic() + 3
        time.sleep(0.3)


def connected(a, b):
    connections = a.api("GET", "/rest/system/connections")["connections"]
    return connections.get(b.id, {}).get("connected", False)


def in_sync(a, b):
    """Both folders idle, neither needing anything from the other, and the same files."""
    for side, other in ((a, b), (b, a)):
        status = side.api("GET", f"/rest/db/status?folder={FOLDER}")
        if status.get("state") != "idle" or status.get("needTotalItems", 0) != 0:
            return False
        completion = side.api("GET", f"/rest/db/completion?folder={FOLDER}&device={other.id}")
        if completion.get("completion") != 100 or completion.get("needItems", 0) != 0:
            return False
    return a.files() == b.files()


def conflict_copies(side):
    return sorted(name for name in side.files() if ".sync-conflict-" in name)


def free(port):
    with socket.socket() as probe:
        # As Syncthing listens: a port a closed connection still holds for a while is free.
        probe.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        try:
            probe.bind(("127.0.0.1", port))
            return True
        except OSError:
            return False


def main():
    if len(sys.argv) != 2:
        raise SystemExit("usage: two_computers_synced.py PATH_TO_KELVOTH_FILE_DAY")
    file_day = os.path.realpath(sys.argv[1])
    syncthing = shutil.which("syncthing")
    if not syncthing:
        print("SKIP: syncthing is not installed (Debian's syncthing package)")
        return SKIP
    # Fixed ports, the first four of a few fixed sets that are all free: another run of this
    # test on the same machine takes the next set.
    given = os.environ.get("KELVOTH_SYNC_PORT_BASE")
    bases = [int(given)] if given else range(22870, 22930, 10)
    ports = next(([base + i for i in range(4)] for base in bases
                  if all(free(base + i) for i in range(4))), None)
    if ports is None:
        fail(f"no four free ports from {list(bases)}; set KELVOTH_SYNC_PORT_BASE to free ones")

    work = tempfile.mkdtemp(prefix="kelvoth-sync-")
    a = Side(work, "first", ports[0], ports[2])
    b = Side(work, "second", ports[1], ports[3])
    sides = (a, b)
    # Every way out stops both instances: an error, a failed check, CTest's timeout (SIGTERM).
    signal.signal(signal.SIGTERM, lambda *_: sys.exit("FAIL: terminated"))
    try:
        for side in sides:
            side.generate(syncthing)
            side.serve(syncthing)
        for side in sides:
            wait_for(f"{side.name}'s syncthing to answer",
                     lambda side=side: side.api("GET", "/rest/system/status") is not None,
                     sides=())
            side.id = side.api("GET", "/rest/system/status")["myID"]
        for side, other in ((a, b), (b, a)):
            side.api("POST", "/rest/config/devices",
                     {"deviceID": other.id, "name": other.name,
                      "addresses": [f"tcp://127.0.0.1:{other.listen_port}"],
                      "autoAcceptFolders": False})
            side.api("POST", "/rest/config/folders",
                     {"id": FOLDER, "label": FOLDER, "path": side.sync, "type": "sendreceive",
                      "devices": [{"deviceID": side.id}, {"deviceID": other.id}],
                      "rescanIntervalS": 2, "fsWatcherEnabled": True, "fsWatcherDelayS": 1,
                      "maxConflicts": 10, "markerName": ".stfolder", "paused": False})

        # The day both computers start from, made on the first and synced to the second.
        with open(os.path.join(a.sync, "task_history.json"), "w") as file:
            file.write('{"2026-12-14": ["shared"]}')
        with open(os.path.join(a.sync, "todo_data.json"), "w") as file:
            file.write('{"to_do_list": [], "completed_tasks": []}')
        wait_for("the two instances to connect", lambda: connected(a, b) and connected(b, a),
                 sides=sides)
        wait_for("the first day to reach the second computer",
                 lambda: len(b.files()) == 2 and in_sync(a, b), sides=sides)

        # Apart: each pauses the other, and each files a day of its own.
        for side, other in ((a, b), (b, a)):
            side.api("POST", f"/rest/system/pause?device={other.id}")
        wait_for("the link to be paused",
                 lambda: not connected(a, b) and not connected(b, a), sides=sides)
        a.kelvoth(file_day, "file", "2026-12-15", "Task A", "A1", "A2")
        time.sleep(1.1)  # the second's versions the newer, as two computers' seldom tie
        b.kelvoth(file_day, "file", "2026-12-16", "Task B", "B1")

        # Together again: Syncthing keeps the older versions as conflict copies, on both sides.
        for side, other in ((a, b), (b, a)):
            side.api("POST", f"/rest/system/resume?device={other.id}")
        wait_for("the conflict copies on both computers",
                 lambda: conflict_copies(a) and in_sync(a, b), sides=sides)
        print(f"conflict copies: {conflict_copies(a)}")
        if len(conflict_copies(a)) != 2:
            fail(f"expected a conflict copy of each file, found {conflict_copies(a)}")

        # A start on each computer, the second once the first's merge has reached it.
        merged = a.kelvoth(file_day, "start")
        if merged.count("outcome 0") != 2:
            fail("the first computer did not merge both copies")
        wait_for("the merge to reach the second computer",
                 lambda: not conflict_copies(b) and in_sync(a, b), sides=sides)
        b.kelvoth(file_day, "start")
        wait_for("both computers to agree", lambda: in_sync(a, b), sides=sides)

        expected_history = {"2026-12-14": ["shared"], "2026-12-15": ["A1", "A2"],
                            "2026-12-16": ["B1"]}
        for side in sides:
            files = side.files()
            if sorted(files) != ["task_history.json", "todo_data.json"]:
                fail(f"{side.name} holds {sorted(files)}")
            history = json.loads(files["task_history.json"])
            if history != expected_history or list(history) != list(expected_history):
                fail(f"{side.name}'s history is {files['task_history.json']!r}")
            state = json.loads(files["todo_data.json"])
            queue = sorted(task["to_do"] for task in state["to_do_list"])
            if queue != ["Task A", "Task B"] or state["completed_tasks"]:
                fail(f"{side.name}'s saved state is {files['todo_data.json']!r}")
            for file in ("todo_data.json", "task_history.json"):
                if not os.path.islink(os.path.join(side.home, file)):
                    fail(f"{side.name}'s {file} is no longer a link")
        print("PASS: both computers hold one history with both days, each summary once, "
              "and no conflict copy")
        return 0
    except SystemExit as exit:
        for side in sides:
            if os.path.exists(side.log):
                with open(side.log, errors="replace") as log:
                    tail = log.readlines()[-15:]
                print(f"--- {side.name}'s syncthing log, last lines:\n{''.join(tail)}",
                      file=sys.stderr)
        raise exit
    finally:
        for side in sides:
            side.stop()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
