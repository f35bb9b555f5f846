"""The Solver as a user runs it in the real program, with real X input under a window manager.

Usage: solver_path.py PROGRAM WORKDIR. On a workbook written by openpyxl: Data › Solver by a
real click, the page filled in (objective, variable cells and a constraint typed into its
boxes, the method picked over the control channel), Solve by a click; Solver Results tells the
optimum, OK keeps it and B1 holds it; the page opened again shows the model the sheet saved.
Then a long Evolutionary run: while it searches the window keeps answering and painting (the
interface snapshot, a screenshot, a cell read), an edit is refused, and Stop by a click ends
it with the best point found, which the results page shows and keeps in one undo step.
Screenshots are left in WORKDIR to be looked at. Exits non-zero after the last check when
any failed."""
import base64
import os
import subprocess
import sys
import time

import openpyxl

from cellwright_control import checker, fresh_work, png_pixels, until, wait_until, open_window
import xinput

program, work = sys.argv[1], sys.argv[2]
home = fresh_work(work)
failures = []
check = checker(failures)

# B1 is the variable; B2 = B1 * (10 - B1) peaks at B1 = 5. The long model: D1 and D2 feed a
# chain of 3,000 formulas, so that every evaluation recalculates them all.
book = os.path.join(work, "book.xlsx")
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "Sheet1"
ws["A1"] = "Units"
ws["B1"] = 0
ws["A2"] = "Profit"
ws["B2"] = "=B1*(10-B1)"
ws["D1"] = 1
ws["D2"] = 1
ws["F1"] = "=SIN(D1)*COS(D2)+D1/10"
for r in range(2, 3001):
    ws["F%d" % r] = "=F%d+SIN(D1+%d)/1000" % (r - 1, r)
ws["E1"] = "=F3000"
wb.save(book)

x = xinput.Display()
wm, log, proc, c, win = open_window(program, work, {"HOME": home, "CELLWRIGHT_NO_NATIVE_MENU": "1"}, 120)
subprocess.run(["xdotool", "windowactivate", "--sync", win], capture_output=True)
check(c.call("app.open", {"path": book}).get("ok"), "open the workbook")


def inspect():
    return c.call("ui.inspect")["result"]


wait_until(lambda: inspect().get("grid"), "the window's grid drawn", 30)
W, H = (int(v) for v in inspect()["window"])
ox, oy = x.origin(win)


def controls():
    return c.call("ui.controls")["result"]["controls"]


def control(label):
    found = [k for k in controls() if k["label"] == label]
    return found[0]["rect"] if found else None


def click_at(px, py):
    x.move(int(ox + px), int(oy + py))
    time.sleep(0.05)
    x.button(True)
    x.button(False)
    time.sleep(0.3)


def click(label):
    """A real click at the middle of the button of that name, once the window shows it."""
    rect = until(lambda: control(label), 20)
    check(rect, "a button %r is shown" % label)
    if rect:
        click_at(rect[0] + rect[2] / 2, rect[1] + rect[3] / 2)


def solver_button():
    """Where the Data tab's Solver button is: the last of the tab's buttons, whose dark "fx"
    is the right-most dark ink of the ribbon's icon row."""
    a = c.call("ui.screenshot", {})
    w, h, rows = png_pixels(base64.b64decode(a["result"]["base64"]), max_rows=110)
    right = None
    for px in range(w - 1, 0, -1):
        if any(max(rows[py][px]) < 90 for py in range(70, 100)):
            right = px
            break
    check(right is not None, "the Solver button is on screen")
    return (right - 8, 100) if right else (0, 0)


def dialog():
    d = inspect().get("dialog")
    return d["name"] if d else None


def values():
    d = inspect().get("dialog")
    return d["values"] if d else {}


def shot(name):
    time.sleep(0.3)
    xinput.write_png(os.path.join(work, name), x.capture(win, W, H), W, H)


def value(cell):
    return c.call("cell.get", {"cell": cell})["result"].get("value")


def type_text(text):
    subprocess.run(["xdotool", "type", "--delay", "40", text], capture_output=True)
    time.sleep(0.3)


def replace_in_box(at, text):
    """Clicks a box of the page (a point of its rectangle), selects what it holds and types."""
    click_at(*at)
    x.tap("a", "Control_L")
    x.tap("BackSpace")
    type_text(text)


# ---- Data › Solver on the small model, filled in through the page's own boxes.
c.call("ui.ribbon", {"tab": "Data"})
time.sleep(0.5)
c.call("command", {"command": "selection.set", "params": {"cell": "B2"}})
time.sleep(0.3)
SOLVER = solver_button()
click_at(*SOLVER)
check(until(lambda: dialog() == "solver", 10), "Data › Solver opens the Solver Parameters page")
v = values()
check(v.get("objective") == "B2" and v.get("method") == "grg",
      "the page opens on the active cell with GRG: %r" % v)
# The boxes, from the dialog's top-left corner (the window centres dialogs 40 points above
# the middle and makes them 420 points tall when their page is shorter).
DX, DY = W / 2 - 230, H / 2 - 40 - 210
for at, text in (((175, 53), "B2"), ((221, 121), "B1"), ((67, 271), "B1"), ((248, 271), "100")):
    replace_in_box((DX + at[0], DY + at[1]), text)
click("Add")
v = values()
check(v.get("constraints") == ["B1 <= 100"], "Add puts the constraint in the list: %r" % v)
shot("solver-page.png")
click("Solve")
check(until(lambda: dialog() == "solverResults", 30), "Solve ends on the Solver Results page")
shot("solver-results.png")
v = values()
check(v.get("status") == "converged", "GRG converges: %r" % v.get("message"))
click("OK")
check(until(lambda: dialog() is None, 10), "OK closes the results")
b1 = value("B1")
check(isinstance(b1, (int, float)) and abs(b1 - 5) < 1e-3, "B1 holds the optimum 5: %r" % b1)
check(abs(value("B2") - 25) < 1e-5, "B2 is 25: %r" % value("B2"))
# Elsewhere, so that the page cannot take its objective from the active cell.
c.call("command", {"command": "selection.set", "params": {"cell": "H9"}})
time.sleep(0.3)
click_at(*SOLVER)
check(until(lambda: dialog() == "solver", 10), "the page opens again")
v = values()


def plain(ref):
    return (ref or "").replace("$", "")


check(plain(v.get("objective")) == "B2", "the saved objective comes back: %r" % v.get("objective"))
check(plain(v.get("variables")) == "B1",
      "the saved variable cells come back: %r" % v.get("variables"))
check([plain(k) for k in v.get("constraints") or []] == ["B1 <= 100"],
      "the saved constraint comes back: %r" % v.get("constraints"))
check(v.get("method") == "grg" and v.get("goal") == "max", "and its goal and method: %r" % v)
shot("solver-reopened.png")

# ---- A long run: Evolutionary over D1:D2, every evaluation recalculating the chain, with a
# budget of 200,000 evaluations that nothing but Stop cuts short.
model = {"objective": "E1", "variables": "D1:D2", "constraints": ["D1:D2 <= 100", "D1:D2 >= 0"],
         "method": "evolutionary", "convergence": 0, "generationsWithoutImprovement": 100000,
         "maxEvaluations": 200000}
for field, val in model.items():
    c.call("ui.dialog.set", {"field": field, "value": val})
click("Solve")
check(until(lambda: control("Stop"), 20), "Solve turns into Stop while the model is solved")
shot("solver-running.png")
# The window answers and paints meanwhile: the snapshot, a cell, a tab switch on screen.
snap = inspect()
check(snap["dialog"]["name"] == "solver", "the page stays open while solving: %r" % snap["dialog"])
check(value("D1") == 1, "the document is untouched while the search runs: %r" % value("D1"))
edit = c.call("command", {"command": "cell.set", "params": {"cell": "H1", "input": "5"}})
check(not edit.get("ok") and "Solver is running" in edit.get("error", ""),
      "an edit waits for the run: %r" % edit)
check(value("H1") is None, "H1 stays empty: %r" % value("H1"))
c.call("ui.ribbon", {"tab": "Home"})
check(until(lambda: inspect()["ui"]["ribbonTab"] == "Home", 10), "the tab changes while solving")
shot("solver-running-home.png")
c.call("ui.ribbon", {"tab": "Data"})
check(control("Stop") is not None, "still solving after the tab switches")
click("Stop")
check(until(lambda: dialog() == "solverResults", 60), "Stop ends on the Solver Results page")
shot("solver-stopped.png")
v = values()
check(v.get("status") == "iterationLimit", "a stopped run is at its limit: %r" % v.get("status"))
check(v.get("message") == "Solver stopped at its evaluation limit; the best solution found "
      "satisfies the constraints.", "with the message of a feasible best point: %r" % v.get("message"))
check(0 < (v.get("evaluations") or 0) < 200000, "the run ended early: %r" % v.get("evaluations"))
best = (v.get("values") or {}).get("D1")
click("OK")
check(until(lambda: dialog() is None, 10), "OK keeps the best point")
check(best is not None and value("D1") == best, "D1 holds the best point: %r, %r" % (value("D1"), best))
check(0 <= value("D2") <= 100, "D2 within its bounds: %r" % value("D2"))
c.call("command", {"command": "edit.undo", "params": {}})
check(value("D1") == 1 and value("D2") == 1, "one undo step takes the run back: %r" % value("D1"))

print("failures:", failures)
c.call("app.quit", {})
try:
    proc.wait(timeout=20)
except subprocess.TimeoutExpired:
    proc.kill()
wm.terminate()
sys.exit(1 if failures else 0)
