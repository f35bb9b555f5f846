"""The dialog pages of their own in the real program, with real X input under a window manager.

Usage: dialog_pages_person.py PROGRAM WORKDIR. Opens a workbook written by openpyxl and, with
real key tips, shortcuts and clicks: Review › Spelling changes the two misspelt cells to the
picked suggestions; the Name Manager (Ctrl+F3) creates a name, edits another's scope and
deletes a third, and openpyxl reads the saved names back; closing the changed workbook with
Ctrl+F4 and Save writes a file openpyxl opens, and Don't Save closes it unsaved; the error
checking, accessibility and evaluate-formula views and About open from the keyboard and are
left as screenshots in WORKDIR to be looked at. The control channel only opens the file, saves
it and reads state back. Exits non-zero after the last check when any failed."""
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
ws = wb.active
ws.title = "Sheet1"
ws["A1"] = "teh"
ws["A2"] = "recieve"
ws["B1"] = 125
ws["C1"] = "=1/0"
wb.defined_names.append(DefinedName("Rate", attr_text="Sheet1!$B$1"))
wb.defined_names.append(DefinedName("Old", attr_text="Sheet1!$A$2"))
wb.save(book)

x = xinput.Display()
wm, log, proc, c, win = open_window(program, work, {"HOME": home, "CELLWRIGHT_NO_NATIVE_MENU": "1"})
subprocess.run(["xdotool", "windowactivate", "--sync", win], capture_output=True)
check(c.call("app.open", {"path": book}).get("ok"), "open the workbook")


def inspect():
    return c.call("ui.inspect")["result"]


wait_until(lambda: inspect().get("grid"), "the window's grid drawn", 10)
W, H = (int(v) for v in inspect()["window"])
ox, oy = x.origin(win)


def click(px, py):
    x.move(ox + px, oy + py)
    time.sleep(0.05)
    x.button(True)
    x.button(False)
    time.sleep(0.25)


def dialog_click(width, at):
    """A place on a dialog, from its top-left corner: the window centres dialogs 40 points
    above the middle and makes them 420 points tall when their page is shorter."""
    click(W / 2 - width / 2 + at[0], H / 2 - 40 - 210 + at[1])


def dialog():
    d = inspect().get("dialog")
    return d["name"] if d else None


def shot(name):
    time.sleep(0.3)
    xinput.write_png(os.path.join(work, name), x.capture(win, W, H), W, H)


def keytips(*keys):
    x.tap("Alt_L")
    time.sleep(0.3)
    for k in keys:
        x.tap(k)
        time.sleep(0.2)


def value(cell):
    return c.call("cell.get", {"cell": cell})["result"].get("value")


# ---- Review › Spelling: the first entry gets "tea" (the third suggestion), the second its
# first suggestion, each by a click on the suggestion and one on Change.
issues = c.call("review.spelling")["result"]["issues"]
check([i["cell"] for i in issues] == ["A1", "A2"], "the check finds A1 and A2: %r" % issues)
keytips("r", "s")
check(until(lambda: dialog() == "spelling", 5), "Alt, R, S opens Spelling")
shot("spelling.png")
# Suggestions are lines 23.3 points apart from y 102; the buttons come on the line after them.


def suggestion_y(i):
    return 102 + 23.3 * i


def change(entry, pick):
    dialog_click(380, (24, suggestion_y(pick)))
    dialog_click(380, (202, suggestion_y(len(entry["suggestions"]))))


third = issues[0]["suggestions"][2]
change(issues[0], 2)
first = issues[1]["suggestions"][0]
change(issues[1], 0)
shot("spelling-done.png")
check(value("A1") == third, "A1 changed to %r: %r" % (third, value("A1")))
check(value("A2") == first, "A2 changed to %r: %r" % (first, value("A2")))
dialog_click(380, (24, 73))  # the OK under the completion message
check(until(lambda: dialog() is None, 3), "OK closes the finished check")

# ---- the Name Manager (Ctrl+F3): New…, Edit… on Rate's scope, Delete on Old.
NAME_ROW_Y = 98
ROW_STEP = 23


def names():
    return c.call("formulas.nameManager")["result"]


def manager_row(name):
    order = [n["name"] for n in names()]
    return NAME_ROW_Y + ROW_STEP * order.index(name)


def replace_in_box(at, text):
    dialog_click(380, at)
    x.tap("a", "Control_L")
    x.tap("BackSpace")
    # xdotool types through the same XTest keys, with Shift where a character needs it.
    subprocess.run(["xdotool", "type", "--delay", "30", text], capture_output=True)
    time.sleep(0.2)


x.tap("F3", "Control_L")
check(until(lambda: dialog() == "nameManager", 5), "Ctrl+F3 opens the Name Manager")
shot("name-manager.png")
dialog_click(520, (32, 53))  # New…
check(until(lambda: dialog() == "defineName", 3), "New… opens Define Name")
replace_in_box((60, 66), "Growth")
replace_in_box((60, 194), "=Sheet1!$B$1")
dialog_click(380, (350, 233))  # OK
check(until(lambda: dialog() == "nameManager", 3), "the Name Manager comes back after OK")
check("Growth" in [n["name"] for n in names()], "Growth was created: %r" % names())
dialog_click(520, (28, manager_row("Rate")))
dialog_click(520, (76, 53))  # Edit…
check(until(lambda: dialog() == "defineName", 3), "Edit… opens Define Name")
replace_in_box((60, 108), "Sheet1")
dialog_click(380, (350, 233))
check(until(lambda: dialog() == "nameManager", 3), "the Name Manager comes back after the edit")
dialog_click(520, (28, manager_row("Old")))
dialog_click(520, (120, 53))  # Delete
check("Old" not in [n["name"] for n in names()], "Old was deleted: %r" % names())
shot("name-manager-after.png")
# Close sits under the list: 33 points below its last row.
dialog_click(520, (488, NAME_ROW_Y + ROW_STEP * (len(names()) - 1) + 33))
check(until(lambda: dialog() is None, 3), "Close closes the Name Manager")

# ---- the result views and About, from the keyboard.
for keys, name in ((("m", "k", "k"), "errorChecking"), (("r", "a", "1"), "accessibility"),
                   (("m", "v"), "evaluateFormula")):
    keytips(*keys)
    check(until(lambda: dialog() == name, 5), "key tips %r open %s" % (keys, name))
    shot(name + ".png")
    x.tap("Escape")
    wait_until(lambda: dialog() is None, "Escape closing the %s dialog" % name, 3)
c.call("ui.dialog", {"name": "about"})
wait_until(lambda: dialog() == "about", "the About box", 3)
shot("about.png")
x.tap("Escape")
wait_until(lambda: dialog() is None, "Escape closing the About box", 3)

# ---- Ctrl+F4 on the changed workbook: Save writes the file, then openpyxl reads it.
# The page's buttons, from the window's centre (its height follows its text).
SAVE_PAGE = {"Don't Save": -150, "Cancel": -94, "Save": -51}


def save_page(label):
    click(W / 2 + SAVE_PAGE[label], H / 2 - 9)


x.tap("F4", "Control_L")
check(until(lambda: dialog() == "saveChanges", 5), "Ctrl+F4 asks about the changes")
shot("save-changes.png")
save_page("Save")
check(until(lambda: dialog() is None, 5), "Save closes the page")
time.sleep(0.5)
saved = openpyxl.load_workbook(book)
check(saved["Sheet1"]["A1"].value == third, "openpyxl reads the changed A1: %r" % saved["Sheet1"]["A1"].value)
# (name, sheet index or None for the workbook) of every name openpyxl reads.
read = sorted((n.name, n.localSheetId) for n in saved.defined_names.definedName)
check(("Growth", None) in read and ("Rate", 0) in read and all(n != "Old" for n, _ in read),
      "the names as saved: %r" % read)

# ---- Don't Save: the workbook closes unsaved and the file keeps what Save wrote.
check(c.call("app.open", {"path": book}).get("ok"), "open the saved workbook again")
wait_until(lambda: inspect().get("grid"), "the window's grid drawn", 10)
c.call("cell.set", {"cell": "D1", "input": "unsaved"})
x.tap("F4", "Control_L")
check(until(lambda: dialog() == "saveChanges", 5), "Ctrl+F4 asks again")
save_page("Don't Save")
check(until(lambda: dialog() is None, 5), "Don't Save closes the page")
docs = inspect()["documents"]
check(all(d["title"] != "book.xlsx" for d in docs), "book.xlsx is closed: %r" % docs)
check(openpyxl.load_workbook(book)["Sheet1"]["D1"].value is None, "the file has no D1")

proc.terminate()
proc.wait(20)
wm.terminate()
if failures:
    print("%d failure(s)" % len(failures))
    sys.exit(1)
print("ok")
