"""The page layout view as a user works in it, in the real program under a window manager.

Usage: page_layout_path.py PROGRAM WORKDIR. openpyxl writes a workbook saved in page layout
view; the program opens it showing its pages. With real pointer input the left margin marker
of the ruler is dragged from 0.7 to 1 inch, and a click in the first page's header band opens
the header editor, where typed text is stored when a cell is clicked; a number is typed into a
cell on the page, and arrow keys move on. The workbook is saved and
openpyxl reads the margin and the header back. Screenshots are left in WORKDIR. Exits non-zero
on the first failure."""
import os
import subprocess
import sys
import time

from cellwright_control import checker, fresh_work, frames_drawn, input_taken, open_window, wait_until

program, work = sys.argv[1], sys.argv[2]
home = fresh_work(work)
failures = []
check = checker(failures)

import openpyxl
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "Budget"
ws.append(["Item", "Cost"])
for i in range(1, 121):
    ws.append(["Item %d" % i, i * 7])
ws.sheet_view.view = "pageLayout"
book = os.path.join(work, "budget.xlsx")
wb.save(book)

env = {"HOME": home, "CELLWRIGHT_NO_NATIVE_MENU": "1", "PATH": os.environ.get("PATH", "")}
wm, errlog, proc, c, win = open_window(program, work, env)


def until(pred, timeout=15):
    deadline = time.time() + timeout
    while time.time() < deadline:
        got = pred()
        if got:
            return got
        time.sleep(0.1)
    return None


def inspect():
    return c.call("ui.inspect", {})["result"]


def xdo(*args):
    subprocess.run(["xdotool"] + [str(a) for a in args], capture_output=True)


def move(x, y):
    xdo("mousemove", "--window", win, int(round(x)), int(round(y)))
    time.sleep(0.15)


def shot(name):
    c.call("ui.screenshot", {"path": os.path.join(work, name + ".png")})


a = c.call("app.open", {"path": book})
check(a.get("ok"), "app.open: %r" % a)
# The grid the window reported before is the empty workbook's normal view: on a loaded machine
# the frames that draw the pages (with the rulers above, which move the cell area down) come
# later, and a drag aimed from the old place misses the margin marker. So the pages are the
# active sheet's view and a frame has drawn them before the cell area is read.
wait_until(lambda: c.call("ui.controls")["result"].get("view") == "pageLayout",
           "the opened workbook's page layout view", 60)
frames_drawn(c)
grid = until(lambda: inspect().get("grid"))
check(grid, "the grid reports its cell area")
shot("page-layout")
left, top = grid[0], grid[1]
# At 100 % a layout unit is 0.8 screen points and an inch of Letter paper 96 units; the first
# page starts one gap (14 units) in from the cell area's corner.
unit = 0.8
page_left, page_top = left + 14 * unit, top + 14 * unit
inch = 96 * unit
ruler_y = top - 9

# Drag the left margin marker from 0.7 inch to 1 inch, by real pointer input.
move(page_left + 0.7 * inch, ruler_y)
xdo("mousedown", 1)
time.sleep(0.2)
for step in range(1, 7):
    move(page_left + (0.7 + 0.05 * step) * inch, ruler_y)
shot("margin-drag")
xdo("mouseup", 1)
time.sleep(0.5)
check(until(lambda: inspect()["ui"]["ribbonTab"] != "Header & Footer"), "not editing yet")

# Click the middle of the first page's header band and type a header.
move(page_left + 612 / 0.75 * unit / 2, page_top + 0.375 * inch)
xdo("click", 1)
time.sleep(0.4)
check(until(lambda: inspect()["ui"]["ribbonTab"] == "Header & Footer"),
      "a click in the header band shows the Header & Footer tab")
xdo("type", "--delay", 40, "Budget 2027")
time.sleep(0.4)
shot("header-editing")
# A click on the page's cells stores it.
move(page_left + 1.2 * inch, page_top + 1.5 * inch)
xdo("click", 1)
time.sleep(0.5)
shot("header-stored")
check(until(lambda: inspect()["ui"]["ribbonTab"] != "Header & Footer"),
      "clicking a cell closes the editor and brings the tab back")

# The cells on the pages take clicks and typing as in the normal view: the control channel's
# cell click lands on the cell's place on its page, a real click selects a cell there, typed
# digits open the editor in that place and Enter stores them and moves down; arrows move on.
def active():
    return c.call("document.inspect")["result"]["activeCell"]


clicked = c.call("ui.cell.click", {"cell": "B4"})
check(clicked["ok"] and until(lambda: active() == "B4"),
      "the channel's click on B4 selects it: %r %r" % (clicked, active()))
at = c.call("ui.cell.click", {"cell": "B9"})
check(until(lambda: active() == "B9"), "the channel's click on B9 selects it: %r" % active())
c.call("ui.cell.click", {"cell": "A2"})
check(until(lambda: active() == "A2"), "the channel's click on A2 selects it: %r" % active())
if at["ok"]:
    input_taken(c)
    move(at["result"]["x"], at["result"]["y"])
    xdo("click", 1)
    check(until(lambda: active() == "B9"), "a real click on B9's place selects it: %r" % active())
    xdo("type", "--delay", 40, "999")
    time.sleep(0.3)
    shot("cell-editing")
    check(until(lambda: inspect()["editor"] is not None), "typing opens the cell editor")
    xdo("key", "Return")
    check(until(lambda: c.call("cell.get", {"cell": "B9"})["result"].get("value") == 999),
          "Enter stores the typed number: %r" % c.call("cell.get", {"cell": "B9"}))
    check(until(lambda: active() == "B10"), "Enter moves down: %r" % active())
    xdo("key", "Down")
    xdo("key", "Right")
    check(until(lambda: active() == "C11"), "arrow keys move the active cell: %r" % active())

# A loaded machine can take longer than a fixed pause to write the file: wait for the save
# to replace it before the peer reads it.
stamp = os.path.getmtime(book)
subprocess.run(["xdotool", "windowactivate", "--sync", win, "key", "--clearmodifiers", "ctrl+s"],
               capture_output=True)
check(until(lambda: os.path.getmtime(book) != stamp, 30), "Ctrl+S saved the workbook")
back = openpyxl.load_workbook(book)
bs = back.active
check(abs(bs.page_margins.left - 1.0) < 1e-6, "openpyxl reads the dragged margin: %r" % bs.page_margins.left)
check(bs.oddHeader.center.text == "Budget 2027", "openpyxl reads the header: %r" % bs.oddHeader.center.text)
check(bs.sheet_view.view == "pageLayout", "the sheet stays in page layout view: %r" % bs.sheet_view.view)
check(bs["B9"].value == 999, "openpyxl reads the number typed on the page: %r" % bs["B9"].value)

c.call("app.quit", {})
try:
    proc.wait(timeout=20)
except subprocess.TimeoutExpired:
    proc.kill()
wm.terminate()
if failures:
    print("%d failure(s)" % len(failures))
    sys.exit(1)
print("page layout path: all checks passed")
