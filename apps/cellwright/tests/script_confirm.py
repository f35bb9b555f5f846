"""A script that comes with a workbook, run in the real program: the window asks first.

Usage: script_confirm.py PROGRAM WORKDIR. openpyxl writes a workbook whose hidden name
"_cw_scripts" keeps a two-step script, as another person's copy of the program would have
saved it. Running it answers that it waits for a confirmation and changes nothing; the window
shows the Run Script page; Cancel (a real click) runs nothing, and a second run confirmed with
OK (a real click) runs both steps in one undo step. Screenshots are left in WORKDIR to be
looked at. Exits non-zero after the last check when any failed."""
import json
import os
import subprocess
import sys
import time

import openpyxl
from openpyxl.workbook.defined_name import DefinedName

from cellwright_control import checker, fresh_work, until, wait_until, open_window
import xinput

program, work = sys.argv[1], sys.argv[2]
home = fresh_work(work)
failures = []
check = checker(failures)

book = os.path.join(work, "book.xlsx")
wb = openpyxl.Workbook()
wb.active["B1"] = "kept"
steps = [{"command": "cell.set", "params": {"cell": "A1", "input": "from the file"}},
         {"command": "cell.set", "params": {"cell": "A2", "input": "42"}}]
text = json.dumps({"Fill": steps}, separators=(",", ":"))
wb.defined_names.append(
    DefinedName("_cw_scripts", attr_text='"' + text.replace('"', '""') + '"', hidden=True))
wb.save(book)

x = xinput.Display()
wm, log, proc, c, win = open_window(program, work, {"HOME": home, "CELLWRIGHT_NO_NATIVE_MENU": "1"})
subprocess.run(["xdotool", "windowactivate", "--sync", win], capture_output=True)
check(c.call("app.open", {"path": book}).get("ok"), "open the workbook")


def inspect():
    return c.call("ui.inspect")["result"]


wait_until(lambda: inspect().get("grid"), "the window's grid drawn", 30)
W, H = (int(v) for v in inspect()["window"])
ox, oy = x.origin(win)


def dialog():
    d = inspect().get("dialog")
    return d["name"] if d else None


def control(label):
    found = [k for k in c.call("ui.controls")["result"]["controls"] if k["label"] == label]
    return found[0]["rect"] if found else None


def click(label):
    rect = until(lambda: control(label), 20)
    check(rect, "a button %r is shown" % label)
    if rect:
        x.move(int(ox + rect[0] + rect[2] / 2), int(oy + rect[1] + rect[3] / 2))
        time.sleep(0.05)
        x.button(True)
        x.button(False)
        time.sleep(0.3)


def shot(name):
    time.sleep(0.3)
    xinput.write_png(os.path.join(work, name), x.capture(win, W, H), W, H)


def value(cell):
    return c.call("cell.get", {"cell": cell})["result"].get("value")


listed = c.call("command", {"command": "view.macros", "params": {}})["result"]
check(listed == [{"name": "Fill", "steps": 2}], "the file's script is listed: %r" % listed)
for confirm in (False, True):
    asked = c.call("command", {"command": "automate.runScript", "params": {"name": "Fill"}})
    check(asked.get("result") == {"ran": 0, "confirm": True},
          "the run waits for a yes: %r" % asked)
    check(until(lambda: dialog() == "confirmScript", 10), "the window asks before running")
    check(value("A1") is None, "nothing ran before the answer: %r" % value("A1"))
    d = inspect()["dialog"]
    check(d["title"] == "Run Script" and d["values"].get("name") == "Fill",
          "the page names the script: %r" % d)
    shot("confirm-script.png" if confirm else "confirm-script-before-cancel.png")
    click("OK" if confirm else "Cancel")
    check(until(lambda: dialog() is None, 10), "the answer closes the page")
    if not confirm:
        check(value("A1") is None and value("A2") is None, "Cancel runs nothing")
check(value("A1") == "from the file" and value("A2") == 42,
      "OK runs both steps: %r %r" % (value("A1"), value("A2")))
shot("confirm-script-ran.png")
c.call("command", {"command": "edit.undo", "params": {}})
check(value("A1") is None and value("A2") is None and value("B1") == "kept",
      "one undo step takes the whole run back")

c.call("app.quit", {})
try:
    proc.wait(timeout=20)
except subprocess.TimeoutExpired:
    proc.kill()
wm.terminate()
sys.exit(1 if failures else 0)
