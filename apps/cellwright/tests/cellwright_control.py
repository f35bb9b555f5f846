"""Starting plotvane-data with its control channel, and a client of that channel.

The window tests and scripts/cellwright-shot share this: the program is started with the
channel on port 0 and the bound port is read from its log; the client writes one JSON request
a line and reads the answer line with the same id. Also the few pixels tools the tests need:
the window's id from xdotool and the pixels of a PNG screenshot."""
import json
import os
import re
import shutil
import socket
import struct
import subprocess
import sys
import time
import zlib



def fresh_work(work):
    """Empties WORK and makes its home folder, so every run starts from nothing; gives the home."""
    shutil.rmtree(work, ignore_errors=True)
    home = os.path.join(work, "home")
    os.makedirs(home)
    return home


def checker(failures):
    """A check that records each failed condition in FAILURES and prints it at once, so a script
    goes on to its last check and exits non-zero afterwards."""

    def check(cond, what):
        if not cond:
            failures.append(what)
            print("FAIL:", what, flush=True)

    return check

def until(pred, timeout=10, step=0.05):
    """Calls PRED until it answers something true or TIMEOUT seconds pass; answers that, or None."""
    deadline = time.time() + timeout
    while time.time() < deadline:
        got = pred()
        if got:
            return got
        time.sleep(step)
    return None


# The program, window manager and log `open_window` started, which `stop` ends.
_opened = {}


def stop(why):
    """Ends the script at once with WHY: prints it and the end of the program's log, ends the
    program and the window manager and exits non-zero. For a step the rest of a script stands
    on: going on without it would only fail later, somewhere that does not say why."""
    print("STOPPED:", why, flush=True)
    log, proc, wm = _opened.get("log"), _opened.get("proc"), _opened.get("wm")
    if log:
        log.flush()
        log.seek(0)
        print(log.read()[-4000:], flush=True)
    for p in (proc, wm):
        if p and p.poll() is None:
            p.kill()
            p.wait()
    raise SystemExit("stopped: " + why)


def wait_until(pred, what, timeout=10, step=0.05):
    """Calls PRED until it answers something true and answers that; when TIMEOUT seconds pass
    first, the script stops at once, naming WHAT it waited for."""
    got = until(pred, timeout, step)
    if not got:
        stop("waited %g s for %s" % (timeout, what))
    return got


def input_taken(c, timeout=20):
    """Waits until the window has taken all the input the channel queued: the queue read empty
    and two frames drawn since, as a click's press and release land a frame apart (at once
    when the client asked for no such input since it last waited). Real input sent before
    then would meet the queued clicks halfway and be applied before some asked for earlier;
    the script stops when the window has not taken them in TIMEOUT seconds."""
    if not getattr(c, "queued", True):
        return
    empty_at = None
    deadline = time.time() + timeout
    while True:
        got = c.call("ui.inspect")["result"]
        frames = got.get("perf", {}).get("frames", 0)
        if got.get("queuedInput") != 0:
            empty_at = None
        elif empty_at is None:
            empty_at = frames
        elif frames >= empty_at + 2:
            c.queued = False
            return
        if time.time() > deadline:
            stop("waited %g s for the window to take the input queued over the channel: %r"
                 % (timeout, got.get("queuedInput")))
        time.sleep(0.02)


def frames_drawn(c, count=2, timeout=60):
    """Waits until the window has drawn COUNT frames since this was asked: a frame drawn whole
    after the state a script just set or read, so that what the window reports of its picture
    (the grid's place, the controls) is of that state and not of the one before."""
    def frames():
        return c.call("ui.inspect")["result"].get("perf", {}).get("frames", 0)

    start = frames()
    wait_until(lambda: frames() >= start + count, "%d frames drawn" % count, timeout)


def quiet_capture(capture, quiet, timeout, step=0.02):
    """Calls CAPTURE until the window's picture has not changed for QUIET seconds or TIMEOUT
    seconds pass; answers the last picture."""
    last = capture()
    still = time.perf_counter()
    deadline = still + timeout
    while time.perf_counter() < deadline:
        time.sleep(step)
        now = capture()
        if now != last:
            last, still = now, time.perf_counter()
        elif time.perf_counter() - still >= quiet:
            break
    return last


def wait_for(what, pred, seconds=10, step=0.05):
    """Calls WHAT until PRED holds for its answer or SECONDS pass; answers the last answer."""
    end = time.time() + seconds
    while time.time() < end:
        v = what()
        if pred(v):
            return v
        time.sleep(step)
    return what()


def start(program, env=None, log=None, timeout=60):
    """Starts PROGRAM with the control channel on a free port. ENV entries override the
    environment (None removes one); LOG is the open text file its standard error goes to.
    Answers (process, port); raises SystemExit with the log when no port is reported."""
    full = dict(os.environ)
    full.update({"CELLWRIGHT_CONTROL_PORT": "0", "LANG": "C.UTF-8",
                 "CELLWRIGHT_LOG": "warn,plotvane_data::control_server=info"})
    for k, v in (env or {}).items():
        if v is None:
            full.pop(k, None)
        else:
            full[k] = v
    proc = subprocess.Popen([program], env=full, stdout=subprocess.DEVNULL, stderr=log)
    port = None
    deadline = time.time() + timeout
    while time.time() < deadline and port is None:
        log.flush()
        log.seek(0)
        m = re.search(r"bound to port (\d+)", log.read())
        if m:
            port = int(m.group(1))
        elif proc.poll() is not None:
            break
        else:
            time.sleep(0.05)
    log.seek(0)
    if port is None:
        print(log.read())
        proc.kill()
        raise SystemExit("the program did not report its control port")
    return proc, port


class Client:
    """One connection to the control channel. It notes when it asked for input the window
    queues and takes over the next frames (`queued`), which `input_taken` waits out."""

    QUEUES_INPUT = ("ui.click", "ui.cell.click", "ui.move", "ui.drag", "ui.cell.drag", "ui.key",
                    "ui.text")

    def __init__(self, port, timeout=70):
        self.s = socket.create_connection(("127.0.0.1", port))
        self.s.settimeout(timeout)
        self.buf = b""
        self.n = 0
        self.queued = False

    def line(self):
        """The next answer line, or None once the program closed the connection."""
        while b"\n" not in self.buf:
            chunk = self.s.recv(1 << 20)
            if not chunk:
                return None
            self.buf += chunk
        l, self.buf = self.buf.split(b"\n", 1)
        return json.loads(l)

    def call(self, method, params=None):
        """Sends one request and answers its answer, which must carry the request's id."""
        self.n += 1
        self.queued = self.queued or method in self.QUEUES_INPUT
        req = {"method": method, "id": self.n}
        if params is not None:
            req["params"] = params
        self.s.sendall(json.dumps(req).encode() + b"\n")
        a = self.line()
        if a is None or a.get("id") != self.n:
            raise SystemExit("%s: the answer %r is not the request's" % (method, a))
        return a


def finish(c, proc, wm, failures, errlog):
    """Quits the program (killing it after 20 s), ends the window manager and exits non-zero
    with the end of the program's log when any check failed."""
    c.call("app.quit")
    try:
        proc.wait(20)
    except subprocess.TimeoutExpired:
        proc.kill()
    wm.terminate()
    wm.wait()
    if failures:
        errlog.seek(0)
        print(errlog.read()[-4000:])
        raise SystemExit("%d failures" % len(failures))
    print("ok")


def click_centre(c, a1, selects=False):
    """Where the view shows cell A1's centre, as the channel's own click there answers it. The
    click is queued behind the window's frames, so this answers once the window has taken it
    (`input_taken`). With SELECTS (a cell no object covers) the centre is trusted only once
    the click made A1 the active cell: on a busy machine the first frames after an open may
    still be the old workbook's; the script stops when twenty clicks never did."""
    r = None
    for _ in range(20):
        r = c.call("ui.cell.click", {"cell": a1})["result"]
        input_taken(c)
        if not selects or c.call("document.inspect")["result"].get("activeCell") == a1:
            break
    else:
        if selects:
            stop("the channel's click on %s to select it: %r"
                 % (a1, c.call("document.inspect")["result"].get("activeCell")))
    return r


def col_row(a1):
    """The zero-based column and row of a cell named A1."""
    letters = "".join(ch for ch in a1 if ch.isalpha())
    col = 0
    for ch in letters:
        col = col * 26 + ord(ch.upper()) - 64
    return col - 1, int(a1[len(letters):]) - 1


def window_of(pid, timeout=20):
    """The X window id of the program's visible window, from xdotool."""
    deadline = time.time() + timeout
    while time.time() < deadline:
        out = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)],
                             capture_output=True, text=True)
        ids = out.stdout.split()
        if ids:
            return ids[-1]
        time.sleep(0.1)
    raise SystemExit("no window of the program")


def open_window(program, work, env, client_timeout=70):
    """Starts a window manager (openbox), then PROGRAM with ENV and its standard error in
    WORK/stderr.txt; answers (window manager, log, process, client, X window id). When the
    program reports no control port the window manager is ended before the SystemExit."""
    import xinput  # here, so scripts/cellwright-shot, which shares this file, does without it

    wm = subprocess.Popen(["openbox"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _opened.update(wm=wm)
    # The program's window is mapped only once the window manager has taken over the screen:
    # one it took over later would be framed and moved after the script measured it.
    display = xinput.Display()
    wait_until(lambda: display.window_manager() or wm.poll() is not None, "the window manager", 30)
    if wm.poll() is not None:
        stop("the window manager ended at its start: %r" % wm.returncode)
    log = open(os.path.join(work, "stderr.txt"), "w+")
    _opened.update(log=log)
    try:
        proc, port = start(program, env, log)
    except SystemExit:
        wm.terminate()
        raise
    _opened.update(proc=proc)
    return wm, log, proc, Client(port, client_timeout), window_of(proc.pid)


def open_person(program, work, home, check, settle=0.4):
    """The window as a person meets it: PROGRAM opened by `open_window` with HOME and no
    native menu, brought to the front, with real X input on it; answers (window manager, log,
    process, client, X window id, xinput display, Window). It answers once the keys go to the
    window and it has drawn its grid, so a script's first click and key land on a window
    that takes them; the script stops when it does not come to that."""
    import xinput

    wm, log, proc, c, win = open_window(program, work, {"HOME": home, "CELLWRIGHT_NO_NATIVE_MENU": "1"})
    x = xinput.Display()

    def focused():
        if x.focus() == int(win):
            return True
        # The window manager may take a moment over a new window: asked again until it has.
        try:
            subprocess.run(["xdotool", "windowactivate", "--sync", win], capture_output=True, timeout=30)
        except subprocess.TimeoutExpired:
            return False
        return x.focus() == int(win)

    wait_until(focused, "the keyboard focus on the window", 30, 0.2)
    wait_until(lambda: c.call("ui.inspect")["result"].get("grid"), "the window's grid drawn", 60)
    return wm, log, proc, c, win, x, Window(c, x, win, work, check, settle)


def person_walk(settle=0.4):
    """The start of a walk through the window as a person: PROGRAM and WORKDIR from the command
    line, WORKDIR emptied, a checker, and the window opened by `open_person` and measured.
    Answers (WORKDIR, check, client, xinput display, Window); `end_walk` ends it."""
    program, work = sys.argv[1], sys.argv[2]
    home = fresh_work(work)
    failures = []
    check = checker(failures)
    wm, log, proc, c, win, x, ui = open_person(program, work, home, check, settle)
    ui.measure()
    ui.ending = (proc, wm, log, failures)
    return work, check, c, x, ui


def end_walk(ui):
    """Quits the program of a `person_walk` as `quit_checked` does."""
    proc, wm, log, failures = ui.ending
    quit_checked(ui.c, proc, wm, log, ui.check, failures)


class Window:
    """The open window as a script with real input meets it: the control channel's reads and
    commands, and clicks and captures through an xinput.Display. `measure` once the grid
    shows; captures and clicks are in the window's own pixels. Its real input waits until the
    window has taken what the channel queued before (`input_taken`), so that it lands after
    the channel's clicks asked for before it, as it was sent."""

    def __init__(self, c, x, win, work, check, settle=0.4):
        self.c, self.x, self.win, self.work, self.check, self.settle = c, x, win, work, check, settle
        self.W = self.H = self.ox = self.oy = 0

    def inspect(self):
        return self.c.call("ui.inspect")["result"]

    def doc(self):
        return self.c.call("document.inspect")["result"]

    def controls(self):
        a = self.c.call("ui.controls")
        if "result" not in a:
            raise SystemExit("ui.controls: %r" % a)
        return a["result"]

    def run(self, command, params):
        return self.c.call("engine.execute", {"command": command, "params": params})

    def must(self, command, params):
        """Runs an engine command that must succeed (a failed check otherwise) and answers its
        result, or {}."""
        a = self.run(command, params)
        self.check(a.get("ok"), "%s: %r" % (command, a.get("error")))
        return a.get("result") or {}

    def keys(self, *keys):
        """Real key presses by xdotool (names as `xdotool key` takes them), other modifiers
        held cleared; then a short wait for the window to take them."""
        input_taken(self.c)
        subprocess.run(["xdotool", "key", "--clearmodifiers"] + list(keys), capture_output=True)
        time.sleep(0.4)

    def tap(self, name, *mods):
        """A real key tap with the modifier keys (X key names) held around it."""
        input_taken(self.c)
        self.x.tap(name, *mods)

    def value(self, a1):
        """The value of cell A1 as the engine reads it, "(unread)" when the read fails."""
        a = self.c.call("cell.get", {"cell": a1})
        return a.get("result", {}).get("value") if a.get("ok") else "(unread)"

    def measure(self):
        self.W, self.H = (int(v) for v in self.inspect()["window"])
        self.ox, self.oy = self.x.origin(self.win)
        return self.W, self.H, self.ox, self.oy

    def capture(self):
        return self.x.capture(self.win, self.W, self.H)

    def shot(self, name):
        import xinput
        time.sleep(0.3)
        xinput.write_png(os.path.join(self.work, name), self.capture(), self.W, self.H)

    def click_at(self, px, py):
        input_taken(self.c)
        self.x.move(int(self.ox + px), int(self.oy + py))
        time.sleep(0.05)
        self.x.button(True)
        self.x.button(False)
        time.sleep(self.settle)

    def button(self, label):
        found = [k["rect"] for k in self.controls()["controls"] if k["label"] == label]
        return found[0] if found else None

    def drag(self, a, b, steps=8, settle=0.3):
        """A press at A, a move in STEPS to B and a release there, in the window's pixels."""
        input_taken(self.c)
        self.x.move(self.ox + a[0], self.oy + a[1])
        time.sleep(0.1)
        self.x.button(True)
        time.sleep(0.15)
        for k in range(1, steps + 1):
            self.x.move(self.ox + a[0] + (b[0] - a[0]) * k / steps, self.oy + a[1] + (b[1] - a[1]) * k / steps)
            time.sleep(0.04)
        self.x.button(False)
        time.sleep(settle)

    def ribbon_buttons(self):
        """The controls drawn in the ribbon's body, below its tab row."""
        return [k for k in self.controls()["controls"] if 60 <= k["rect"][1] < 150]

    def show_tab(self, tab):
        """Clicks the ribbon tab TAB unless it is already shown with its buttons; answers
        whether the ribbon then shows it, a failed check where the tab is not drawn."""
        if self.inspect()["ui"].get("ribbonTab") == tab and self.ribbon_buttons():
            return True
        rect = until(lambda: next((k["rect"] for k in self.controls()["controls"]
                                   if k["label"] == tab and k["rect"][1] < 60), None), 5)
        self.check(rect, "the tab %s is shown" % tab)
        if not rect:
            return False
        self.click_at(rect[0] + rect[2] / 2, rect[1] + rect[3] / 2)
        return until(lambda: self.inspect()["ui"].get("ribbonTab") == tab and self.ribbon_buttons(), 5)

    def click_button(self, label):
        rect = until(lambda: self.button(label), 5)
        self.check(rect, "a button %r is shown" % label)
        if rect:
            self.click_at(rect[0] + rect[2] / 2, rect[1] + rect[3] / 2)


def quit_checked(c, proc, wm, errlog, check, failures):
    """Quits the program (a failure when it has not ended 20 s later), ends the window manager,
    fails on a sanitizer report or an internal error in its log, and exits non-zero after the
    last check when any failed."""
    c.call("app.quit")
    try:
        proc.wait(20)
    except subprocess.TimeoutExpired:
        proc.kill()
        check(False, "the program quits")
    wm.terminate()
    errlog.seek(0)
    err = errlog.read()
    check("ERROR: AddressSanitizer" not in err and "runtime error:" not in err,
          "no sanitizer report: %s" % err[-3000:])
    check("internal error" not in err, "no internal error: %s" % err[-2000:])
    if failures:
        print("%d failure(s)" % len(failures))
        raise SystemExit(1)
    print("ok")


def open_book(program, work, home, check, book, away):
    """PROGRAM's window (`open_window`, with HOME and no native menu) once its grid is drawn,
    with BOOK opened and the cell AWAY selected, so that the active cell's frame stands over
    none of the cells a script reads; answers what `open_window` answers."""
    wm, errlog, proc, c, win = open_window(program, work, {"HOME": home, "CELLWRIGHT_NO_NATIVE_MENU": "1"})
    wait_until(lambda: c.call("ui.inspect")["result"].get("grid"), "the window's grid drawn", 60)
    opened = c.call("app.open", {"path": book})
    check(opened.get("ok"), "the workbook opens: %s" % str(opened)[:300])
    c.call("engine.execute", {"command": "selection.set", "params": {"range": away}})
    return wm, errlog, proc, c, win


def saved_rules(c, work, check, line):
    """Saves the workbook as WORK/saved.xlsx and answers what openpyxl reads of its first
    sheet's conditional formats: for each rule, ranges in order, a line of the values LINE
    gives (a Python expression of the range `rng` and the rule `r` giving a tuple), and what
    it wrote to standard error."""
    saved = os.path.join(work, "saved.xlsx")
    a = c.call("engine.execute", {"command": "file.saveAs", "params": {"path": saved}})
    check(a.get("ok"), "Save As saved.xlsx: %r" % a)
    back = subprocess.run(["/usr/bin/python3", "-c", """
import sys
from openpyxl import load_workbook
ws = load_workbook(sys.argv[1]).active
for rng, rules in sorted(ws.conditional_formatting._cf_rules.items(), key=lambda kv: str(kv[0].sqref)):
    for r in rules:
        print(*(%s))
""" % line, saved], capture_output=True, text=True)
    return back.stdout.splitlines(), back.stderr


def settled_grid(c, work, check, scale=0.8):
    """The rows of the window's screenshot once two in a row are the same (the frames that
    fetch fonts and rules have run), and the screen point of cell A1's top-left corner with
    the grid drawn at SCALE pixels a sheet point: (rows, left, top)."""
    last = None
    for n in range(40):
        shot = os.path.join(work, "grid-%d.png" % (n % 2))
        a = c.call("ui.screenshot", {"path": shot})
        check(a.get("ok"), "ui.screenshot: %r" % a)
        data = open(shot, "rb").read()
        if data == last:
            break
        last = data
        time.sleep(0.3)
    ins = c.call("ui.inspect")["result"]
    _, _, rows = png_pixels(last)
    return rows, ins["grid"][0] - ins["scroll"][0] * scale, ins["grid"][1] - ins["scroll"][1] * scale


def printed_page(pdf, work, dpi=144):
    """The first page of PDF as pdftoppm draws it at DPI, and where its words stand on it:
    (rows, {text: [x0, y0, x1, y1] in the drawing's pixels}) from pdftotext -bbox."""
    subprocess.run(["pdftoppm", "-r", str(dpi), "-f", "1", "-l", "1", "-png", pdf,
                    os.path.join(work, "page")], check=True)
    page = [f for f in os.listdir(work) if f.startswith("page") and f.endswith(".png")][0]
    _, _, rows = png_pixels(open(os.path.join(work, page), "rb").read())
    bbox = subprocess.run(["pdftotext", "-f", "1", "-l", "1", "-bbox", pdf, "-"],
                          capture_output=True, text=True).stdout
    words = {}
    for m in re.finditer(r'xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)<',
                         bbox):
        words[m.group(5)] = [float(m.group(i)) * dpi / 72 for i in range(1, 5)]
    return rows, words


def png_of(width, height, rgb):
    """An RGB PNG of one colour, for a picture to insert."""
    raw = b"".join(b"\x00" + bytes(rgb) * width for _ in range(height))

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def png_size(data):
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    return int.from_bytes(data[16:20], "big"), int.from_bytes(data[20:24], "big")


def png_pixels(data, max_rows=None):
    """The (width, height, rows) of an 8-bit RGB or RGBA PNG as the screenshots write it;
    each row is a list of (r, g, b) tuples. With MAX_ROWS only the top rows are decoded."""
    w, h = png_size(data)
    depth, kind, interlace = data[24], data[25], data[28]
    assert depth == 8 and kind in (2, 6) and interlace == 0, (depth, kind, interlace)
    at, idat = 8, b""
    while at < len(data):
        n = int.from_bytes(data[at:at + 4], "big")
        if data[at + 4:at + 8] == b"IDAT":
            idat += data[at + 8:at + 8 + n]
        at += 12 + n
    raw = zlib.decompress(idat)
    bpp = 4 if kind == 6 else 3
    stride = w * bpp
    rows, prev = [], bytearray(stride)
    for y in range(h if max_rows is None else min(h, max_rows)):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([tuple(line[x * bpp:x * bpp + 3]) for x in range(w)])
        prev = line
    return w, h, rows


def region_table(must):
    """A1:B6 made a table of regions and sales, East twice, through the engine command MUST."""
    rows = [("Region", "Sales"), ("East", 5), ("West", 8), ("North", 3), ("South", 6), ("East", 2)]
    for r, (a, b) in enumerate(rows, start=1):
        must("cell.set", {"cell": "A%d" % r, "input": a})
        must("cell.set", {"cell": "B%d" % r, "input": str(b)})
    must("insert.table", {"range": "A1:B6", "headers": True})
