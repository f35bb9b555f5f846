"""Ctrl+arrow, Ctrl+Shift+8 and Ctrl+A over merged cells, as a person presses them, in the real
program under a window manager with real keys from xdotool.

Usage: merged_keys_path.py PROGRAM WORKDIR. openpyxl writes a list under the title Quarterly
report merged over A1:D1, with the label total merged over A5:A6 and one more value in A7. With
B3 clicked, Ctrl+Shift+8 and then Ctrl+A select A1:D7, the title's columns and the rows below the
merged total included. From A2 Ctrl+Down runs through the merged total to A7, Ctrl+Up goes back to
the title and selects it whole, and Ctrl+Shift+Down from A3 ends on A7. A10:B11 copied with
Ctrl+C and pasted with Ctrl+V on E10, where E11:F11 is merged over the text kept, is refused with
Excel's message: the saved file, read back by openpyxl, keeps E11 and the merged cell and has
nothing in the covered F11. Text another program copied (xclip holds it), pasted with Ctrl+V on
E10, is refused the same way. Ctrl+D over H1:I3, where H2:I2 is merged under 1 and 2, is refused the
same way and leaves H2:I3 empty. Ctrl+T makes a table of the list; its data rows deleted with
Ctrl+- leave it one empty data row in the save, and Ctrl+Z brings them back. Screenshots are left
in WORKDIR. Exits non-zero after the last
check when any failed."""
import os
import subprocess
import sys
import time

from cellwright_control import checker, click_centre, fresh_work, open_person, quit_checked, until, wait_until

program, work = sys.argv[1], sys.argv[2]
home = fresh_work(work)
failures = []
check = checker(failures)

import openpyxl

book = os.path.join(work, "merged.xlsx")
wb = openpyxl.Workbook()
ws = wb.active
ws["A1"] = "Quarterly report"
ws.merge_cells("A1:D1")
for a, v in (("A2", "North"), ("B2", 10), ("A3", "South"), ("B3", 20), ("A4", "East"),
             ("B4", 30), ("A5", "total"), ("A7", "checked")):
    ws[a] = v
ws.merge_cells("A5:A6")
for a, v in (("A10", 1), ("B10", 3), ("A11", 2), ("B11", 4), ("E11", "kept")):
    ws[a] = v
ws.merge_cells("E11:F11")
ws["H1"], ws["I1"] = 1, 2
ws.merge_cells("H2:I2")
wb.save(book)

wm, errlog, proc, c, win, x, ui = open_person(program, work, home, check, settle=0.35)
inspect, doc = ui.inspect, ui.doc
check(c.call("app.open", {"path": book}).get("ok"), "the sheet opens")
wait_until(lambda: inspect().get("grid"), "the window's grid drawn", 30)
time.sleep(0.5)
ui.measure()
centre = {a: click_centre(c, a, True) for a in ("B3", "A2", "A3", "A10", "B11", "E10", "H1", "I3")}


def click(a1):
    ui.click_at(centre[a1]["x"], centre[a1]["y"])
    check(until(lambda: doc().get("activeCell") == a1, 5), "a click makes %s active" % a1)


def selected(keys, selection, active, step):
    ui.keys(*keys)
    got = until(lambda: (lambda d: d if d.get("selection") == selection else None)(doc()), 5)
    d = got or doc()
    check(got and d.get("activeCell") == active,
          "%s selects %s with %s active: %r" % (step, selection, active,
                                                 (d.get("selection"), d.get("activeCell"))))
    ui.shot(step + ".png")


click("B3")
selected(["ctrl+shift+8"], "A1:D7", "B3", "current-region")
click("B3")
selected(["ctrl+a"], "A1:D7", "B3", "select-all")
click("A2")
selected(["ctrl+Down"], "A7", "A7", "down-through-merged")
selected(["ctrl+Up"], "A1:D1", "A1", "up-to-title")
click("A3")
selected(["ctrl+shift+Down"], "A3:A7", "A3", "extend-down")



def select(first, last):
    click(first)
    x.key("Shift_L", True)
    ui.click_at(centre[last]["x"], centre[last]["y"])
    x.key("Shift_L", False)
    check(until(lambda: doc().get("selection") == first + ":" + last, 5),
          "%s:%s is selected: %r" % (first, last, doc().get("selection")))


def refused(step, cells):
    message = until(lambda: inspect().get("message"), 5) or {}
    check(message.get("text") == "We can't do that to a merged cell.",
          "%s is refused: %r" % (step, message))
    ui.shot(step + ".png")
    got = {a: ui.value(a) for a in cells}
    check(got == cells, "%s leaves the cells as they were: %r" % (step, got))
    c.call("ui.message.dismiss")


# A block pasted over the cell a merged one covers, and a fill down into one.
select("A10", "B11")
ui.keys("ctrl+c")
click("E10")
ui.keys("ctrl+v")
refused("paste-refused", {"E10": None, "F11": None, "E11": "kept"})
# The same block as another program's text: the system clipboard no longer holds this program's
# own copy, so Ctrl+V enters the text field by field.
xclip = subprocess.Popen(["xclip", "-quiet", "-i", "-selection", "clipboard"],
                         stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
xclip.stdin.write(b"one\ttwo\nthree\tfour\n")
xclip.stdin.close()
time.sleep(0.5)
click("E10")
ui.keys("ctrl+v")
refused("text-paste-refused", {"E10": None, "F10": None, "F11": None, "E11": "kept"})
xclip.kill()
xclip.wait()
select("H1", "I3")
ui.keys("ctrl+d")
refused("fill-refused", {"H2": None, "I2": None, "H3": None, "I3": None})
saved = os.path.join(work, "saved.xlsx")
ui.must("file.saveAs", {"path": saved})
back = openpyxl.load_workbook(saved).active
check([str(m) for m in back.merged_cells.ranges if str(m) == "E11:F11"] == ["E11:F11"],
      "the merged cell is saved: %r" % back.merged_cells.ranges)
check((back["E10"].value, back["E11"].value, back["F11"].value) == (None, "kept", None),
      "the saved cells: %r" % [back[a].value for a in ("E10", "E11", "F11")])

# Ctrl+T in the list makes a table of its region and unmerges the merged cells in it; the merged
# cells outside it stay merged in the saved file.
click("B3")
ui.keys("ctrl+t")


def saved_tables():
    ui.must("file.saveAs", {"path": saved})
    return [t.ref for t in openpyxl.load_workbook(saved).active.tables.values()]


tables = until(saved_tables, 5) or []
ui.shot("table.png")
back = openpyxl.load_workbook(saved).active
merges = sorted(str(m) for m in back.merged_cells.ranges)
check(len(tables) == 1 and tables[0].startswith("A1:D"), "one table over the list: %r" % tables)
check(merges == ["E11:F11", "H2:I2"], "only the merged cells outside the table stay: %r" % merges)

# Every data row of the table deleted with Ctrl+-: the table keeps one empty data row, as Excel
# keeps it, the empty row under it, and the list under that moves up; Ctrl+Z brings the rows back. The table
# has a header row of its own over the list (its first row was no row of texts).
before = saved_tables()
ui.must("selection.set", {"range": "2:%s" % before[0].split(":")[1][1:]})
ui.keys("ctrl+minus")
emptied = until(lambda: (lambda t: t if t == ["A1:D2"] else None)(saved_tables()), 5)
ui.shot("table-rows-deleted.png")
back = openpyxl.load_workbook(saved).active
table = list(back.tables.values())[0] if back.tables else None
check(emptied == ["A1:D2"] and table.autoFilter is not None and table.autoFilter.ref == "A1:D2",
      "the table keeps one data row, its filter over it: %r" % (saved_tables(),))
check([back.cell(2, c).value for c in range(1, 5)] == [None] * 4 and back["A4"].value == 1,
      "the data row is empty and the list under it moved up: %r" %
      [[back.cell(r, c).value for c in range(1, 5)] for r in range(2, 6)])
ui.keys("ctrl+z")
check(until(lambda: (lambda t: t if t == before else None)(saved_tables()), 5),
      "Ctrl+Z brings the table's rows back: %r" % (saved_tables(),))

quit_checked(c, proc, wm, errlog, check, failures)
