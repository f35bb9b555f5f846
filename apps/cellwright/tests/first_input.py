"""The first real input a script sends to a freshly opened window, and real input sent right
after clicks asked of the control channel, under a window manager.

Usage: first_input.py PROGRAM WORKDIR. The window `open_person` answers takes a real key at
once: Right, sent before anything else, moves the active cell from A1 to B1. A burst of the
channel's clicks down column D is asked for and, without waiting for it, a person's real
click on B5 and a real Down key: the click and the key land after every one of those clicks, as
they were sent, so B6 ends active; a second burst, then a real drag from B8 to C10, selects
B8:C10. Last, a script whose wait times out stops there, naming what it waited for, without
running what follows the wait. Exits non-zero after the last check when any failed."""
import os
import subprocess
import sys
import tempfile

from cellwright_control import (checker, click_centre, fresh_work, input_taken, open_person,
                                quit_checked, until)

program, work = sys.argv[1], sys.argv[2]
home = fresh_work(work)
failures = []
check = checker(failures)

wm, errlog, proc, c, win, x, ui = open_person(program, work, home, check, settle=0.3)
doc = ui.doc
check(doc().get("activeCell") == "A1", "a new workbook starts at A1: %r" % doc().get("activeCell"))
# The key goes straight to the display, past every helper: the window must take it as it is.
x.tap("Right")
check(until(lambda: doc().get("activeCell") == "B1", 10), "the first real key moves to B1: %r"
      % doc().get("activeCell"))
W, H, ox, oy = ui.measure()

b2, c3 = click_centre(c, "B2", True), click_centre(c, "C3", True)
cw, rh = c3["x"] - b2["x"], c3["y"] - b2["y"]


def centre(a1):
    col, row = ord(a1[0]) - ord("A"), int(a1[1:]) - 1
    return b2["x"] + (col - 1) * cw, b2["y"] + (row - 1) * rh


def burst():
    """Thirty clicks queued over the channel, down D2:D31, none of them waited for: the window
    takes one batch a frame, so they are still being taken when the next real input is sent."""
    for r in range(2, 32):
        c.call("ui.cell.click", {"cell": "D%d" % r})


burst()
ui.click_at(*centre("B5"))
ui.tap("Down")
input_taken(c)
check(until(lambda: doc().get("activeCell") == "B6", 10),
      "the real click on B5 and Down after the channel's clicks end at B6: %r" % doc().get("activeCell"))
ui.shot("after-burst-click.png")

burst()
ui.drag(centre("B8"), centre("C10"))
input_taken(c)
check(until(lambda: doc().get("selection") == "B8:C10", 10),
      "the real drag after the channel's clicks selects B8:C10: %r" % doc().get("selection"))
ui.shot("after-burst-drag.png")

# A wait that times out ends its script there, naming what it waited for.
with tempfile.TemporaryDirectory() as tmp:
    marker = os.path.join(tmp, "went-on")
    child = subprocess.run(
        [sys.executable, "-c",
         "import sys; sys.path.insert(0, sys.argv[1]); import cellwright_control as cc\n"
         "cc.wait_until(lambda: False, 'the window to turn blue', 0.3)\n"
         "open(sys.argv[2], 'w').close()\n",
         os.path.dirname(os.path.abspath(__file__)), marker],
        capture_output=True, text=True, timeout=60)
    said = child.stdout + child.stderr
    check(child.returncode != 0, "a timed-out wait fails its script: %r" % child.returncode)
    check("the window to turn blue" in said, "the stop names what was waited for: %r" % said)
    check(not os.path.exists(marker), "the script goes no further than the wait that timed out")

quit_checked(c, proc, wm, errlog, check, failures)
