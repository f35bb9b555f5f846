"""plotvane-data in data-sheet mode, driven over real named pipes by a python peer standing in
for the add-in's helper, under a virtual display with a window manager (openbox).

Usage: datasheet_pipes.py PROGRAM WORKDIR. Each case makes the two pipes (mode 600), starts the
program with "--pptx-host BASE", opens the pipes from two threads as the helper does, and checks
the messages on the wire. Exits non-zero on the first failure."""
import json
import os
import select
import shutil
import stat
import subprocess
import sys
import threading
import time

program, work = sys.argv[1], sys.argv[2]
shutil.rmtree(work, ignore_errors=True)
os.makedirs(work)
failures = []
# A window manager gives the window its frame, focus and stacking, as on a desktop.
wm = subprocess.Popen(["openbox"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
time.sleep(0.5)


def check(cond, what):
    if not cond:
        failures.append(what)
        print("FAIL:", what, flush=True)
    return cond


def env(extra=None):
    e = dict(os.environ)
    e.update({"LANG": "C.UTF-8", "CELLWRIGHT_LOG": "warn"})
    e.update(extra or {})
    return e


class Peer:
    """The helper's end of the link: writes lines to -to-helper, reads lines from -to-addin."""

    def __init__(self, name, open_addin=True, mode=0o600, extra_env=None):
        self.base = os.path.join(work, name)
        self.to_helper = self.base + "-to-helper"
        self.to_addin = self.base + "-to-addin"
        os.mkfifo(self.to_helper, 0o600)
        os.mkfifo(self.to_addin, 0o600)
        os.chmod(self.to_helper, mode)
        self.err = open(self.base + "-stderr.txt", "w+")
        self.proc = subprocess.Popen([program, "--pptx-host", self.base], env=env(extra_env),
                                     stdout=subprocess.DEVNULL, stderr=self.err)
        self.w = None
        self.r = None
        self.buf = b""
        opened = {}

        def open_w():
            opened["w"] = open(self.to_helper, "wb", buffering=0)

        def open_r():
            opened["r"] = os.open(self.to_addin, os.O_RDONLY)

        threads = [threading.Thread(target=open_w, daemon=True)]
        if open_addin:
            threads.append(threading.Thread(target=open_r, daemon=True))
        for t in threads:
            t.start()
        for t in threads:
            t.join(20)
        self.w = opened.get("w")
        self.r = opened.get("r")

    def send(self, obj_or_text):
        line = obj_or_text if isinstance(obj_or_text, str) else json.dumps(obj_or_text)
        self.w.write(line.encode() + b"\n")

    def recv(self, timeout=10):
        deadline = time.time() + timeout
        while b"\n" not in self.buf:
            left = deadline - time.time()
            if left <= 0:
                return None
            ready, _, _ = select.select([self.r], [], [], left)
            if not ready:
                return None
            chunk = os.read(self.r, 1 << 16)
            if not chunk:
                return None
            self.buf += chunk
        line, self.buf = self.buf.split(b"\n", 1)
        return json.loads(line)

    def recv_type(self, kind, timeout=10):
        """The next message of that type; the ones before it are kept in `skipped`."""
        self.skipped = []
        deadline = time.time() + timeout
        while time.time() < deadline:
            m = self.recv(deadline - time.time())
            if m is None:
                return None
            if m.get("type") == kind:
                return m
            self.skipped.append(m)
        return None

    def wait(self, timeout=20):
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            return None

    def stderr(self):
        self.err.flush()
        self.err.seek(0)
        return self.err.read()

    def finish(self):
        if self.w:
            self.w.close()
        code = self.wait()
        if self.r is not None:
            os.close(self.r)
        return code


def window_ids(name="Chart data", wait=0):
    """The visible windows of that name; with `wait`, waits that long for one to appear."""
    deadline = time.time() + wait
    while True:
        out = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", name], capture_output=True,
                             text=True)
        ids = out.stdout.split()
        if ids or time.time() >= deadline:
            return ids
        time.sleep(0.1)


def state_until(p, pred, timeout=5):
    """Queries until the state answers `pred` (the window stores what it shows once a frame)."""
    deadline = time.time() + timeout
    m = None
    n = 100
    while time.time() < deadline:
        n += 1
        p.send({"v": 4, "type": "query", "id": n})
        m = p.recv_type("state")
        if m and pred(m):
            return m
        time.sleep(0.05)
    return m


def key(keys, window=None):
    cmd = ["xdotool"]
    if window:
        cmd += ["windowactivate", "--sync", window]
    cmd += ["key", "--clearmodifiers", keys]
    subprocess.run(cmd, capture_output=True)


KEPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "pictures")


def grab(window, name):
    """A picture of the window's inside, taken again when a capture comes back cut short."""
    shot = os.path.join(work, name)
    for _ in range(5):
        subprocess.run(["import", "-window", window, shot], stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        if subprocess.run(["identify", shot], capture_output=True).returncode == 0:
            break
        time.sleep(0.2)
    return shot


def differing_pixels(a, b):
    """Pixels of two pictures a channel of which is off by more than 40 of 255."""
    out = subprocess.run(["compare", "-metric", "AE", "-fuzz", "15.7%", a, b, "null:"],
                         capture_output=True, text=True)
    try:
        return float(out.stderr.split()[0])
    except (IndexError, ValueError):
        return None


def colour_count(path):
    out = subprocess.run(["identify", "-format", "%k", path], capture_output=True, text=True)
    try:
        return int(out.stdout.strip())
    except ValueError:
        return 0


def compare_with_kept(window, name):
    """The window's inside against the picture kept under tests/pictures (written there instead
    when CW_UPDATE_PICTURES is set): a pixel differs when a channel is off by more than 40 of
    255, and at most half a percent of them may (font hinting, line ends)."""
    shot = grab(window, name)
    kept = os.path.join(KEPT, name)
    if os.environ.get("CW_UPDATE_PICTURES"):
        os.makedirs(KEPT, exist_ok=True)
        shutil.copyfile(shot, kept)
        return
    if not check(os.path.exists(kept), "no kept picture %s" % kept):
        return
    size = subprocess.run(["identify", "-format", "%w %h", kept], capture_output=True,
                          text=True).stdout.split()
    differing = differing_pixels(shot, kept)
    if not check(differing is not None, "%s: compare failed" % name):
        return
    allowed = 0.005 * int(size[0]) * int(size[1])
    check(differing <= allowed, "%s: %d pixels differ (at most %d)" % (name, differing, allowed))


BAR = {"chartType": "bar", "seriesData": [["", "A", "B"], ["S1", 1, 2]]}


def case_wire():
    p = Peer("wire")
    ready = p.recv(30)
    check(ready is not None and ready["type"] == "ready", "ready comes first: %r" % ready)
    check(ready and ready["v"] == 4 and ready["pid"] == p.proc.pid and ready["hwnd"] in (0, 1),
          "ready names the process: %r" % ready)
    for line, error in [('{"v":"4","type":"quit"}', "not a message: no protocol version"),
                        ('{"v":5,"type":"quit"}', "protocol version 5; this side speaks 4"),
                        ('{"v":4}', "not a message: no type"),
                        ('{"v":4,"type":"follow","shown":"yes"}', "shown is missing"),
                        ('{"v":4,"type":"open","chartRef":"c","place":[1,2,3]}', None)]:
        p.send("   ")
        p.send(line)
        m = p.recv()
        check(m and m["type"] == "error", "%s is answered by an error: %r" % (line, m))
        if m and error:
            check(m["message"] == error, "%s: %r" % (line, m["message"]))
        if m and not error:
            check(m["message"].startswith("place is not [left, top, width, height]: "), repr(m))
    p.send({"v": 4, "type": "query", "id": 3})
    m = p.recv()
    check(m == {"cells": None, "chartRef": None, "id": 3, "notice": None, "type": "state", "v": 4,
                "visible": False}, "state before any chart: %r" % m)
    check(window_ids() == [], "no window is shown before an open")
    p.send({"v": 4, "type": "open", "chartRef": "c1", "document": BAR, "title": "Sales",
            "place": [100, 80, 700, 500]})
    m = p.recv_type("opened", 20)
    check(m is not None and m["chartRef"] == "c1" and isinstance(m["ms"], float), "opened with ms: %r" % m)
    check(len(window_ids("Sales", wait=5)) == 1, "the window is shown with the chart's title")
    p.send({"v": 4, "type": "query", "id": 4})
    m = p.recv_type("state")
    check(m and m["chartRef"] == "c1" and m["visible"] is True and m["cells"] == [[None, "S1"], ["A", 1.0], ["B", 2.0]],
          "state with the shown cells: %r" % m)
    # A picture of the shown window, for people to look at, and of its inside, compared with
    # the kept one.
    time.sleep(0.5)
    subprocess.run(["import", "-window", "root", os.path.join(work, "datasheet_shown.png")],
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    wins = window_ids("Sales")
    if check(len(wins) == 1, "one window to picture: %r" % wins):
        compare_with_kept(wins[0], "datasheet_window.png")
    # A failed change of the shown chart becomes its notice.
    p.send({"v": 4, "type": "failed", "chartRef": "c1", "seq": 1, "message": "locked slide"})
    m = state_until(p, lambda m: m["notice"] is not None)
    check(m and m["notice"] == "This change did not reach the chart: locked slide", "failure notice: %r" % m)
    p.send({"v": 4, "type": "close"})
    m = p.recv_type("closed")
    check(m == {"chartRef": "c1", "type": "closed", "v": 4, "why": "close"}, "closed on close: %r" % m)
    time.sleep(0.3)
    check(window_ids("Sales") == [], "the window hides on close")
    p.send({"v": 4, "type": "switch", "chartRef": "c2", "document": BAR})
    m = p.recv()
    check(m and m["type"] == "error" and m["message"] == "window: switch to c2 after the window closed; ignored",
          "switch after close is reported: %r" % m)
    m = p.recv()
    check(m == {"chartRef": "c2", "type": "closed", "v": 4, "why": "switch-after-close"}, repr(m))
    p.send({"v": 4, "type": "quit"})
    check(p.finish() == 0, "quit ends with status 0")
    check("sheet: end_process(0)" in p.stderr(), "the end is printed")
    # A normal end prints no backtrace: nothing of the program's frames follows the line.
    tail = p.stderr().split("sheet: end_process(0)", 1)[-1]
    check("plotvane-data(" not in tail and "[0x" not in tail, "no backtrace at the end: %r" % tail[:400])


def case_stale_formula_and_excel():
    p = Peer("stale")
    p.recv(30)
    doc = dict(BAR)
    doc["isDataTransposed"] = False
    doc["sheetCells"] = {"version": 1, "cells": {"B2": {"formula": "=1+1", "value": 7.0}}}
    p.send({"v": 4, "type": "open", "chartRef": "s1", "document": doc})
    m = p.recv_type("changed", 20)
    check(m is not None and m["seq"] == 1 and m["chartRef"] == "s1" and m["seriesData"] == [["", "A", "B"], ["S1", 1, 2]]
          and "transposed" not in m, "a stale formula sends changed seq 1 unprompted: %r" % m)
    m = state_until(p, lambda m: m["notice"] is not None)
    check(m and m["notice"] == "1 formula(s) were removed because the chart's data was changed elsewhere; "
          "the values were kept.", "formulas-removed notice: %r" % m)
    # Control-Shift-D closes with the key, and the d reaches no cell.
    wins = window_ids(wait=5)
    check(len(wins) == 1, "one data-sheet window: %r" % wins)
    if wins:
        key("ctrl+shift+d", wins[0])
    m = p.recv_type("closed", 10)
    check(m == {"chartRef": "s1", "type": "closed", "v": 4, "why": "key"}, "closed by the key: %r" % m)
    # An Excel-linked chart offers Open in Excel.
    excel = dict(BAR)
    excel["origin"] = {"type": "excel"}
    p.send({"v": 4, "type": "open", "chartRef": "x1", "document": excel})
    p.recv_type("opened", 20)
    m = state_until(p, lambda m: m["notice"] is not None)
    check(m and m["notice"] and m["notice"].startswith("This chart's data comes from Excel"), "excel notice: %r" % m)
    # The close button asks the window manager to close; the data sheet hides instead.
    wins = window_ids(wait=5)
    if wins:
        key("alt+F4", wins[0])
    m = p.recv_type("closed", 10)
    check(m == {"chartRef": "x1", "type": "closed", "v": 4, "why": "user"}, "closed by the close button: %r" % m)
    check(p.proc.poll() is None, "closing the window keeps the process")
    # The end of the pipe ends the process with status 0.
    check(p.finish() == 0, "end of file ends with status 0")


def recv_until(p, until, timeout=10):
    """Every message up to the first that answers `until` (included)."""
    got = []
    deadline = time.time() + timeout
    while time.time() < deadline:
        m = p.recv(deadline - time.time())
        if m is None:
            break
        got.append(m)
        if until(m):
            break
    return got


def enter(text, window):
    """Types text into the window and commits it with Return (xdotool types a line feed as a
    key no keyboard has, so Return is pressed as a key of its own)."""
    subprocess.run(["xdotool", "windowactivate", "--sync", window, "type", "--delay", "30", text],
                   capture_output=True)
    key("Return", window)


def changed_with(values):
    return lambda m: m.get("type") == "changed" and m["seriesData"] == [["", "A", "B"], ["S1"] + values]


LAYOUT = "This cell is part of the chart's layout and can't be changed here."


def case_typed_edits():
    p = Peer("edits")
    p.recv(30)
    p.send({"v": 4, "type": "open", "chartRef": "e1", "document": BAR, "title": "Edits",
            "place": [100, 80, 700, 500]})
    p.recv_type("opened", 20)
    wins = window_ids("Edits", wait=5)
    if not check(len(wins) == 1, "the edited chart's window: %r" % wins):
        p.finish()
        return
    w = wins[0]
    # Series in columns: B2 holds S1's value for A. One typed value, one changed with seq 1.
    key("Down", w)
    key("Right", w)
    enter("5", w)
    got = recv_until(p, changed_with([5, 2]))
    changed = [m for m in got if m["type"] == "changed"]
    check(changed and changed[-1]["seq"] == 1 and changed[-1]["chartRef"] == "e1"
          and "transposed" not in changed[-1], "a typed value is sent with seq 1: %r" % got)
    # Two more entries: the changes go out with seq rising by one, the last with both values.
    enter("6", w)
    key("Up", w)
    key("Up", w)
    enter("8", w)
    got = recv_until(p, changed_with([8, 6]))
    seqs = [m["seq"] for m in got if m["type"] == "changed"]
    check(seqs and seqs == list(range(2, 2 + len(seqs))) and changed_with([8, 6])(got[-1]),
          "later edits rise in seq and end with every value: %r" % got)
    last_seq = seqs[-1] if seqs else 1
    # The corner cell belongs to the layout: undone, the notice says so, and the undo goes out
    # as a change carrying the data as it was.
    key("ctrl+Home", w)
    enter("x", w)
    got = recv_until(p, lambda m: m.get("type") == "changed")
    check(got and changed_with([8, 6])(got[-1]) and got[-1]["seq"] == last_seq + 1,
          "the corner's undo is sent with the data as before: %r" % got)
    m = state_until(p, lambda m: m["notice"] == LAYOUT)
    check(m and m["notice"] == LAYOUT and m["cells"][0][0] is None, "the layout notice: %r" % m)
    subprocess.run(["import", "-window", "root", os.path.join(work, "datasheet_layout_notice.png")],
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    # Control-Shift-D closes; its d reaches no cell, so nothing changed goes before closed.
    key("ctrl+shift+d", w)
    got = recv_until(p, lambda m: m.get("type") == "closed")
    check(got and got[-1] == {"chartRef": "e1", "type": "closed", "v": 4, "why": "key"}
          and not [m for m in got if m["type"] == "changed"], "closed by the key, no d: %r" % got)
    p.send({"v": 4, "type": "quit"})
    check(p.finish() == 0, "quit after the edits")


def case_cold_start():
    """A cold start as the helper makes one, the open written as soon as the pipes connect: the
    window shows the chart's grid at "opened" (its first frames are drawn on the CPU while the
    OpenGL context is made beside them), OpenGL then draws the same picture, and typed input
    still reaches the sheet and the screen."""
    p = Peer("cold", extra_env={"CELLWRIGHT_PROFILE": "1"})
    p.send({"v": 4, "type": "open", "chartRef": "k1", "document": BAR, "title": "Cold",
            "place": [100, 80, 700, 500]})
    opened = p.recv_type("opened", 30)
    wins = window_ids("Cold", wait=5)
    if not check(opened and len(wins) == 1, "a cold open is shown: %r %r" % (opened, wins)):
        p.finish()
        return
    w = wins[0]
    first = grab(w, "datasheet_cold_first.png")
    handed = "start drawn by OpenGL" in p.stderr()
    print("first picture drawn by", "OpenGL" if handed else "the CPU", flush=True)
    check(colour_count(first) > 30, "the first picture shows the grid, not a cleared window")
    deadline = time.time() + 20
    while "start drawn by OpenGL" not in p.stderr() and time.time() < deadline:
        time.sleep(0.05)
    trace = p.stderr()
    check("start drawn by OpenGL" in trace, "OpenGL takes over the drawing")
    # The context is started only once the first frame is on the window: that frame, the one
    # that loaded the chart, was drawn on the CPU.
    check(0 <= trace.find("frame 1 present") < trace.find("start drawn by OpenGL"),
          "the first frame is presented before OpenGL draws: %r" % trace[-2000:])
    time.sleep(0.3)
    second = grab(w, "datasheet_cold_gl.png")
    size = subprocess.run(["identify", "-format", "%w %h", second], capture_output=True,
                          text=True).stdout.split()
    area = int(size[0]) * int(size[1]) if len(size) == 2 else 0
    differing = differing_pixels(first, second)
    check(differing is not None and differing <= 0.01 * area,
          "OpenGL draws the picture the CPU drew: %r of %d pixels differ" % (differing, area))
    # Series in columns: B2 holds S1's value for A.
    key("Down", w)
    key("Right", w)
    enter("5", w)
    got = recv_until(p, changed_with([5, 2]))
    check(got and changed_with([5, 2])(got[-1]), "a typed value after the hand-over: %r" % got)
    time.sleep(0.3)
    third = grab(w, "datasheet_cold_typed.png")
    differing = differing_pixels(second, third)
    check(differing is not None and differing > 20, "the typed value shows: %r" % differing)
    p.send({"v": 4, "type": "quit"})
    check(p.finish() == 0, "quit after the cold start")


def case_excel_linked_edits():
    p = Peer("linked")
    p.recv(30)
    excel = dict(BAR)
    excel["origin"] = {"type": "excel"}
    p.send({"v": 4, "type": "open", "chartRef": "x2", "document": excel, "title": "Linked",
            "place": [100, 80, 700, 500]})
    p.recv_type("opened", 20)
    wins = window_ids("Linked", wait=5)
    if not check(len(wins) == 1, "the linked chart's window: %r" % wins):
        p.finish()
        return
    w = wins[0]
    key("Down", w)
    key("Right", w)
    enter("9", w)
    m = state_until(p, lambda m: m["cells"] == [[None, "S1"], ["A", 1.0], ["B", 2.0]]
                    and m["notice"] and m["notice"].startswith("This chart's data comes from Excel"))
    check(m and m["cells"][1][1] == 1.0, "an edit of linked data is undone: %r" % m)
    check(not [x for x in p.skipped if x.get("type") == "changed"], "nothing is sent: %r" % p.skipped)
    # The notice's button sits at the right end of the bar under the ribbon (98 points high in
    # this mode), left of its close box.
    geometry = subprocess.run(["xdotool", "getwindowgeometry", "--shell", w], capture_output=True,
                              text=True).stdout
    width = int(dict(l.split("=") for l in geometry.split())["WIDTH"])
    subprocess.run(["xdotool", "mousemove", "--window", w, str(width - 72), "105", "click", "1"],
                   capture_output=True)
    got = recv_until(p, lambda m: m.get("type") == "openSource")
    check(got and got[-1] == {"chartRef": "x2", "type": "openSource", "v": 4}
          and not [m for m in got if m["type"] == "changed"], "Open in Excel: %r" % got)
    p.send({"v": 4, "type": "quit"})
    check(p.finish() == 0, "quit after the linked chart")


def case_shown_again_takes_the_keyboard():
    p = Peer("refocus")
    p.recv(30)
    opening = {"v": 4, "type": "open", "chartRef": "k1", "document": BAR, "title": "Refocus",
               "place": [100, 80, 700, 500]}
    p.send(opening)
    p.recv_type("opened", 20)
    wins = window_ids("Refocus", wait=5)
    if not check(len(wins) == 1, "the chart's window: %r" % wins):
        p.finish()
        return
    # The font size box's field holds the keyboard when the helper switches to another chart.
    subprocess.run(["xdotool", "mousemove", "--window", wins[0], "318", "19", "click", "1"],
                   capture_output=True)
    time.sleep(0.5)
    p.send(dict(opening, type="switch", chartRef="k2"))
    p.recv_type("opened", 20)
    # Shown for it, typing goes to the sheet: B2's new value is sent, no font size is changed.
    wins = window_ids("Refocus", wait=5)
    if not check(len(wins) == 1, "the chart's window again: %r" % wins):
        p.finish()
        return
    key("Down", wins[0])
    key("Right", wins[0])
    enter("7", wins[0])
    got = recv_until(p, lambda m: m.get("type") == "changed")
    check(got and changed_with([7, 2])(got[-1]) and got[-1]["chartRef"] == "k2",
          "typing after the show reaches the sheet: %r" % got)
    p.send({"v": 4, "type": "quit"})
    check(p.finish() == 0, "quit after showing again")


def case_pipes_checked():
    # Only one pipe opened by the helper: the data sheet waits in the second open, no window.
    p = Peer("half", open_addin=False)
    time.sleep(2)
    check(p.proc.poll() is None and window_ids() == [], "one pipe opened: no window")
    p.proc.kill()
    p.wait()
    if p.w:
        p.w.close()
    # A pipe that others may open is refused.
    p = Peer("loose", mode=0o644)
    code = p.wait()
    check(code == 0, "a loose pipe ends with status 0: %r" % code)
    check("cannot open the add-in's pipes" in p.stderr() and "others may open" in p.stderr(), p.stderr())
    if p.r is not None:
        os.close(p.r)
    # A plain file where a pipe belongs is refused.
    base = os.path.join(work, "file")
    with open(base + "-to-helper", "w") as f:
        f.write("{}\n")
    os.chmod(base + "-to-helper", 0o600)
    os.mkfifo(base + "-to-addin", 0o600)
    proc = subprocess.Popen([program, "--pptx-host", base], env=env(), stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE)
    fd = os.open(base + "-to-addin", os.O_RDONLY)
    _, err = proc.communicate(timeout=20)
    os.close(fd)
    check(proc.returncode == 0 and b"not a named pipe" in err, "a file is refused: %r" % err)


def threads_and_rss(pid):
    threads = rss = 0
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("Threads:"):
                threads = int(line.split()[1])
            if line.startswith("VmRSS:"):
                rss = int(line.split()[1])
    return threads, rss


def settled_threads(pid, timeout=10):
    """The process's threads once its start-up is over: the OpenGL driver's own threads come
    with the context, which is made after the first frames; the count is taken once it has
    stayed the same for half a second."""
    deadline = time.time() + timeout
    last, since = threads_and_rss(pid)[0], time.time()
    while time.time() < deadline:
        time.sleep(0.05)
        now = threads_and_rss(pid)[0]
        if now != last:
            last, since = now, time.time()
        elif time.time() - since >= 0.5:
            break
    return last


def case_floods():
    p = Peer("flood")
    p.recv(30)
    base_threads = settled_threads(p.proc.pid)
    # A line of 100 MiB is refused with an error and skipped to its end.
    chunk = b"x" * (1 << 20)
    p.w.write(b'{"v":4,"type":"query","id":1,"pad":"')
    for _ in range(100):
        p.w.write(chunk)
    p.w.write(b'"}\n')
    m = p.recv(60)
    check(m and m["type"] == "error" and "skipped" in m["message"], "a 100 MiB line is skipped: %r" % m)
    # Ten thousand opens: one load shown, bounded threads and memory.
    line = (json.dumps({"v": 4, "type": "open", "chartRef": "f", "document": BAR}) + "\n").encode()
    p.w.write(line * 10000)
    p.send({"v": 4, "type": "query", "id": 2})
    m = p.recv_type("state", 60)
    check(m is not None and m["id"] == 2, "the query after the flood is answered: %r" % m)
    threads, rss = threads_and_rss(p.proc.pid)
    check(threads <= base_threads + 4, "threads stay bounded: %d then %d" % (base_threads, threads))
    check(rss < 1_500_000, "memory stays bounded: %d kB" % rss)
    p.send({"v": 4, "type": "quit"})
    check(p.finish() == 0, "quit after the flood")


for case in [case_wire, case_stale_formula_and_excel, case_typed_edits, case_cold_start,
             case_excel_linked_edits,
             case_shown_again_takes_the_keyboard, case_pipes_checked, case_floods]:
    print("case", case.__name__, flush=True)
    try:
        case()
    except Exception as e:  # a case that breaks is a failure, the others still run
        check(False, "%s raised %r" % (case.__name__, e))

wm.terminate()
wm.wait()
if failures:
    print("%d failure(s)" % len(failures))
    sys.exit(1)
print("all data-sheet pipe cases passed")
