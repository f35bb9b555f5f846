"""Find and Replace as a person uses it, in the real program under a window manager, with real
keys and clicks from xdotool.

Usage: find_replace_path.py PROGRAM WORKDIR. openpyxl writes a list of products with remarks in
brackets. Ctrl+H opens Find and Replace on its Replace tab; " (*)" typed as what to find, with
nothing to replace it, and a click on Replace All remove each bracketed remark, the star
taking the shortest stretch up to a closing bracket, and leave the rest of each cell, a cell
without brackets as it was; Ctrl+Z brings the remarks back. Then
"~*" replaced by "x" turns the star of 2*3 into an x and leaves the other cells alone. The
workbook saved is read back by openpyxl. Screenshots are left in WORKDIR. Exits non-zero
after the last check when any failed."""
import os
import subprocess
import sys
import time

import openpyxl

from cellwright_control import checker, fresh_work, open_person, quit_checked, until

program, work = sys.argv[1], sys.argv[2]
home = fresh_work(work)
failures = []
check = checker(failures)

book = os.path.join(work, "products.xlsx")
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "Products"
cells = {"A1": "Widget (old stock)", "A2": "Gadget (new) boxed (2)", "A3": "Plain", "A4": "Size 2*3"}
for a, v in cells.items():
    ws[a] = v
wb.save(book)

wm, errlog, proc, c, win, x, ui = open_person(program, work, home, check, settle=0.35)
check(c.call("app.open", {"path": book}).get("ok"), "the sheet opens")
until(lambda: ui.inspect().get("grid"), 30)
time.sleep(0.5)
ui.measure()


def dialog():
    d = ui.inspect().get("dialog")
    return d and d.get("name")


def dialog_values():
    d = ui.inspect().get("dialog")
    return d and d.get("values")


def values():
    return [ui.value(a) for a in cells]


# The two text boxes of the Replace tab stand above its row of buttons: what to find three rows
# up, what to replace it with two rows up, both starting at the buttons' left edge.
BOX_ROWS = {"what": 73, "with": 47}


def type_into(box, text):
    rect = until(lambda: ui.button("Replace All"), 5)
    check(rect, "the Replace tab shows its buttons")
    if not rect:
        return
    ui.click_at(rect[0] + 180, rect[1] + rect[3] / 2 - BOX_ROWS[box])
    ui.tap("a", "Control_L")
    ui.tap("BackSpace")
    subprocess.run(["xdotool", "type", "--delay", "40", "--", text], capture_output=True)
    time.sleep(0.3)
    check(until(lambda: (dialog_values() or {}).get(box) == text, 3),
          "%r typed into the box %s: %r" % (text, box, dialog_values()))


def replace_all(what, with_):
    ui.tap("h", "Control_L")
    check(until(lambda: dialog() == "find", 5), "Ctrl+H opens Find and Replace: %r" % dialog())
    type_into("what", what)
    type_into("with", with_)
    ui.click_button("Replace All")
    time.sleep(0.5)


replace_all(" (*)", "")
want = ["Widget", "Gadget boxed", "Plain", "Size 2*3"]
check(until(lambda: values() == want, 5),
      "Replace All with \" (*)\" removes each bracketed remark: %r" % values())
ui.shot("01-remarks-removed.png")
# The dialog stays open over the sheet; the next replacement opens it afresh.
ui.tap("Escape")
until(lambda: dialog() is None, 3)

ui.tap("z", "Control_L")
check(until(lambda: values() == list(cells.values()), 5), "Ctrl+Z brings the remarks back: %r" % values())

replace_all("~*", "x")
want = ["Widget (old stock)", "Gadget (new) boxed (2)", "Plain", "Size 2x3"]
check(until(lambda: values() == want, 5), "\"~*\" replaces only a star: %r" % values())
ui.shot("02-star-replaced.png")
ui.tap("Escape")

saved = os.path.join(work, "saved.xlsx")
check(c.call("app.save", {"path": saved}).get("ok"), "the workbook saves")
back = openpyxl.load_workbook(saved).active
check([back[a].value for a in cells] == want, "openpyxl reads the replaced cells back: %r"
      % [back[a].value for a in cells])

quit_checked(c, proc, wm, errlog, check, failures)
