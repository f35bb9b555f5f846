"""The window as a person uses it: real X input (XTest), and the time to the first changed pixel.

Usage: person_input.py PROGRAM WORKDIR. Starts a window manager (openbox) and the program, then
with real pointer and key events: still clicks on cells, quick drags (press, two moves and
the release within a tenth of a second), typing into a cell, a click on a ribbon tab, three
Ctrl+wheel zooms to levels not shown before, and a click on another sheet's tab. After each
action the window is captured again and again until it has changed and settled; the time from
the input to the first changed capture is printed for each, and every capture is checked: none
may be black or half drawn (text as black blocks). The control channel only reads state back.

The times depend on the machine: under a load, and in a sanitizer build, the software renderer
alone can take hundreds of milliseconds a frame, and a loaded machine can take seconds. So the
times are printed for a person to read (on a quiet machine every one is well under 50 ms to the
first change) and none is checked: what is checked is what the input did (the cell selected,
the range dragged, the value typed, the tab shown), that every try changed the window and that
no capture is black. Each check waits for the state it reads, never for a time; its time-out
only ends a wait for a window that will never get there. Exits non-zero after the last check
when any failed."""
import os
import subprocess
import sys
import time

from cellwright_control import (checker, fresh_work, frames_drawn, open_person, quiet_capture,
                                quit_checked, until, wait_until)
import xinput

program, work = sys.argv[1], sys.argv[2]
home = fresh_work(work)
failures = []
check = checker(failures)


# The window has the keyboard focus and has drawn its grid before the first input.
wm, errlog, proc, c, win, x, _ = open_person(program, work, home, check)
# A wait for the state an input leads to: long enough for a loaded machine's frames, ended only
# for a window that will never get there.
STATE = 60


def inspect():
    return c.call("ui.inspect")["result"]


def doc():
    return c.call("document.inspect")["result"]


ins = inspect()
W, H = int(ins["window"][0]), int(ins["window"][1])
grid_left, grid_top = ins["grid"][0], ins["grid"][1]
ox, oy = x.origin(win)
# At 100 % a column is 64 sheet points and a row 20, drawn at 0.8 points each.
COL, ROW = 64 * 0.8, 20 * 0.8


def cell_at(a1):
    col = ord(a1[0]) - ord("A")
    row = int(a1[1:]) - 1
    return ox + grid_left + col * COL + COL / 2, oy + grid_top + row * ROW + ROW / 2


def capture():
    return x.capture(win, W, H)


baseline_dark = xinput.dark_share(capture())
times = {}
done = {}
saved = [0]


def settle(quiet=0.25, timeout=5):
    """Waits until the window has not changed for QUIET seconds; answers the last capture."""
    return quiet_capture(capture, quiet, timeout, 0.02)


def timed(kind, action, watch=0.8):
    """Runs ACTION (real input) and captures until the window has changed and settled and WATCH
    seconds have passed; records the times to the first and the last change and checks every
    capture."""
    before = settle()
    t0 = time.perf_counter()
    action()
    first = last_change = None
    prev = before
    frames = 0
    while True:
        cap = capture()
        t = time.perf_counter() - t0
        frames += 1
        dark = xinput.dark_share(cap)
        if dark > baseline_dark + 0.15:
            check(False, "%s: a capture %.0f ms after the input is black or half drawn (%.0f %% dark)"
                  % (kind, t * 1000, dark * 100))
            saved[0] += 1
            xinput.write_png(os.path.join(work, "dark-%d.png" % saved[0]), cap, W, H)
        if first is None and cap != before:
            first = t
        if cap != prev:
            last_change, prev = t, cap
        # Until the window has changed and then stayed still for a while (a glide ends); a
        # window that never changes is given up on at the state wait's end.
        quiet = first is not None and t - last_change >= 0.3
        if (quiet and t >= watch) or t > STATE:
            break
    times.setdefault(kind, []).append(first)
    done.setdefault(kind, []).append(last_change)
    print("%-22s %s, settled at %s (%d captures)"
          % (kind, "no change" if first is None else "%.0f ms" % (first * 1000),
             "-" if last_change is None else "%.0f ms" % (last_change * 1000), frames), flush=True)
    return first


def click(px, py):
    x.button(True)
    x.button(False)


# Still clicks: the pointer is put on the cell first and stays there.
for a1 in ("C5", "E8", "G3", "B10", "D12"):
    px, py = cell_at(a1)
    x.move(px, py)
    timed("still click", lambda: click(px, py))
    check(until(lambda: doc()["selection"] == a1, STATE), "a still click selects %s: %s" % (a1, doc()["selection"]))

# Quick drags: press, two moves and the release within a tenth of a second.
for a, mid, b in (("B3", "C4", "D6"), ("F2", "G4", "H7"), ("C9", "D10", "E12")):
    (ax, ay), (mx, my), (bx, by) = cell_at(a), cell_at(mid), cell_at(b)
    x.move(ax, ay)

    def drag():
        x.button(True)
        x.move(mx, my)
        x.move(bx, by)
        x.button(False)
    timed("quick drag", drag)
    check(until(lambda: doc()["selection"] == "%s:%s" % (a, b), STATE),
          "a quick drag selects %s:%s: %s" % (a, b, doc()["selection"]))

# Typing into a cell.
px, py = cell_at("B2")
x.move(px, py)
click(px, py)
wait_until(lambda: doc()["selection"] == "B2", "B2 selected by the click on it", STATE)
for key in ("7", "4"):
    timed("typing", lambda: x.tap(key))
x.tap("Return")
check(until(lambda: c.call("cell.get", {"cell": "B2"})["result"].get("value") == 74, STATE),
      "typing 74 and Enter enters it in B2: %r" % c.call("cell.get", {"cell": "B2"})["result"])

# A click on the ribbon's Data tab, then back on Home.
for tab, tx in (("Data", 253), ("Home", 89)):
    x.move(ox + tx, oy + 42)
    timed("ribbon click", lambda: click(0, 0))
    check(until(lambda: inspect()["ui"].get("ribbonTab") == tab, STATE),
          "the %s tab is shown: %r" % (tab, inspect()["ui"].get("ribbonTab")))

# Ctrl+wheel over the grid: three zoom levels the window has not drawn before.
px, py = cell_at("F10")
x.move(px, py)
zooms = []
for _ in range(3):
    # As a hand does it: Ctrl goes down a moment before the wheel turns.
    x.key("Control_L", True)
    time.sleep(0.05)

    def wheel():
        x.button(True, 4)
        x.button(False, 4)
    # Ctrl is let go only once the zoom has been seen, so the time to the first change is
    # the wheel's own and not a hand's pause after it.
    timed("ctrl+wheel zoom", wheel, watch=1.5)
    x.key("Control_L", False)
    zooms.append(doc()["sheets"][0].get("zoom"))
print("zoom levels:", zooms, flush=True)

# A second sheet, then a click on the first one's tab and back.
c.call("engine.execute", {"command": "home.insertSheet", "params": {}})
settle()
names = [s["name"] for s in doc().get("sheets", [])]
print("sheets:", names, flush=True)
tabs_y = oy + H - 44
for tx, want in ((123, 0), (210, 1)):
    x.move(ox + tx, tabs_y)
    timed("tab switch", lambda: click(0, 0))
    check(until(lambda: doc()["activeSheet"] == want, STATE),
          "the tab click shows sheet %d: %r" % (want, doc()["activeSheet"]))

x.move(ox + 5, oy + H - 5)
xinput.write_png(os.path.join(work, "last.png"), settle(), W, H)
print("first change (ms):", {k: [None if t is None else round(t * 1000) for t in v] for k, v in times.items()},
      flush=True)
print("settled (ms):", {k: [None if t is None else round(t * 1000) for t in v] for k, v in done.items()},
      flush=True)
for kind, ts in times.items():
    check(all(t is not None for t in ts), "%s: every try changed the window: %r" % (kind, ts))

# The keys and focus of text fields, with real keys; each case waits for its outcome.
def xdo(*keys):
    subprocess.run(["xdotool", "key", "--clearmodifiers"] + list(keys), capture_output=True)


def waited(pred):
    """PRED's answer once it holds, or its last answer when the state wait ends."""
    return until(pred, STATE) or pred()


c.call("engine.execute", {"command": "view.zoom", "params": {"percent": 100}})
c.call("ui.dialog", {"name": "find"})
# The click below aims at the dialog's field: a frame has drawn the dialog where it stands.
frames_drawn(c)
settle()
# "Find what": the field right of its label in the centred dialog.
x.move(ox + W / 2 + 3, oy + H / 2 - 174)
click(0, 0)
xdo("a", "b", "c")
what = lambda: inspect()["dialog"]["values"].get("what")
check(waited(lambda: what() == "abc"), "typed into Find what: %r" % what())
xdo("ctrl+a", "BackSpace")
check(waited(lambda: what() == ""), "Ctrl+A then BackSpace empties Find what: %r" % what())
c.call("ui.dialog.cancel")
settle()
# A click into the name box selects the address: typing replaces it.
c.call("engine.execute", {"command": "selection.set", "params": {"cell": "G6"}})
settle()
x.move(ox + 60, oy + 164)
click(0, 0)
xdo("B", "5", "Return")
waited(lambda: doc()["selection"] == "B5")
check(doc()["selection"] == "B5" and doc()["names"] == [],
      "name box: B5 goes to B5 and names nothing: %r %r" % (doc()["selection"], doc()["names"]))
# Renaming a sheet tab: the Enter that ends it does not move the active cell. The click that
# shows the first sheet is on another part of its tab than the double-click after it, so that
# however soon the double-click comes, its first press is not taken as that click's second.
x.move(ox + 105, tabs_y)
click(0, 0)
wait_until(lambda: doc()["activeSheet"] == 0, "the first sheet shown by a click on its tab", STATE)
settle()
before_rename = doc()["activeCell"]
x.move(ox + 135, tabs_y)
x.button(True)
x.button(False)
x.button(True)
x.button(False)
# Typed at once, as a person does: the keys may come before the field the double-click opens
# has the focus, and are kept for it. The sync only has the X server take the buttons before
# the keys, which another connection sends.
x.sync()
xdo("R", "e", "n", "Return")
check(waited(lambda: doc()["sheets"][0]["name"] == "Ren"),
      "the tab was renamed: %r" % doc()["sheets"][0]["name"])
check(doc()["activeCell"] == before_rename,
      "the rename's Enter left the active cell at %s: %r" % (before_rename, doc()["activeCell"]))
# The File view is left by Escape.
x.move(ox + 40, oy + 42)
click(0, 0)
check(until(lambda: inspect()["backstage"], STATE), "the File button opens the File view")
xdo("Escape")
check(until(lambda: inspect()["backstage"] is None, STATE), "Escape leaves the File view")

quit_checked(c, proc, wm, errlog, check, failures)
