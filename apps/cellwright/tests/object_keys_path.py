"""Keys pressed with a chart selected, in the real program under a window manager, with real
keys and clicks from xdotool.

Usage: object_keys_path.py PROGRAM WORKDIR. openpyxl writes E3 = 7, E4 = 42 and E5 = "note";
E3 is copied with Ctrl+C, then E4 is made the active cell and a column chart is drawn over it.
A click on the chart where E4 shows selects it. Each key of a table (the cut and paste keys,
the arrows, F2, Enter, fill down and right, the date, a number format, bold, italic and
underline) is pressed with the chart selected: the chart stays selected, no entry starts, the
active cell stays E4 and E3:E5 keep their values. So do clicks on the ribbon's cell buttons and
their key tips typed after a tap of Alt. Then a cell far from the chart takes Ctrl+V:
the copy of E3 is still what pastes, so Ctrl+X and Ctrl+C over the chart left the clipboard as
it was. The save read back by openpyxl holds E3:E5 as they were, unformatted. Screenshots of
the steps are left in WORKDIR. Exits non-zero after the last check when any failed."""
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

book = os.path.join(work, "keys.xlsx")
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "Keys"
for r, v in enumerate([3, 6, 9, 12], start=1):
    ws.cell(row=r, column=1, value=v)
ws["E3"] = 7
ws["E4"] = 42
ws["E5"] = "note"
wb.save(book)

wm, errlog, proc, c, win, x, ui = open_person(program, work, home, check, settle=0.35)
inspect, doc = ui.inspect, ui.doc
check(c.call("app.open", {"path": book}).get("ok"), "the workbook opens")
wait_until(lambda: inspect().get("grid"), "the window's grid drawn", 30)
time.sleep(0.5)
ui.measure()


xdo, value = ui.keys, ui.value


def column_e():
    return [value("E%d" % r) for r in (3, 4, 5)]


start = [7, 42, "note"]
check(until(lambda: column_e() == start, 10), "E3:E5 read 7, 42, note: %r" % column_e())

# E3 copied by a real Ctrl+C while no object is selected.
ui.must("selection.set", {"cell": "E3"})
xdo("ctrl+c")
# Where E4 shows, measured while no chart covers it.
e4 = click_centre(c, "E4", True)
ui.must("selection.set", {"cell": "A1"})
ui.must("insert.chart", {"type": "column", "range": "A1:A4", "at": "D2"})
time.sleep(0.5)


def select_chart():
    """E4 made the active cell, then the chart over it selected by a click where E4 shows; an
    entry a key before started is dropped first."""
    if inspect().get("editor") is not None:
        xdo("Escape")
    ui.must("selection.set", {"cell": "E4"})
    ui.click_at(e4["x"], e4["y"])
    return until(lambda: inspect().get("selectedChart") is not None, 5)


check(select_chart(), "a click where E4 shows selects the chart over it")
ui.shot("01-chart-selected.png")

keys = ["ctrl+x", "ctrl+c", "ctrl+v", "Up", "Down", "Left", "Right", "shift+Down", "Home",
        "Tab", "Return", "F2", "ctrl+d", "ctrl+r", "ctrl+semicolon", "ctrl+shift+4", "ctrl+b",
        "ctrl+i", "ctrl+u"]
for key in keys:
    # Each key from the same start, so that one key that gets through spoils no other.
    check(select_chart(), "the chart is selected before %s" % key)
    xdo(key)
    check(inspect().get("editor") is None, "%s over the selected chart starts no cell entry" % key)
    check(inspect().get("selectedChart") is not None, "the chart stays selected after %s" % key)
    check(doc().get("activeCell") == "E4", "%s leaves the active cell at E4: %r"
          % (key, doc().get("activeCell")))
    check(column_e() == start, "%s leaves E3:E5 as they were: %r" % (key, column_e()))
ui.shot("02-after-keys.png")

# The ribbon's cell buttons, clicked, and their key tips, typed after a tap of Alt, leave the
# cells behind the selected chart alone too: their values, E4's format and the history.
def e4_and_history():
    cell = c.call("cell.get", {"cell": "E4"}).get("result")
    return cell, c.call("engine.execute", {"command": "history.list", "params": {}}).get("result")


kept = e4_and_history()
for label in ["Bold (⌘B)", "Italic (⌘I)", "Wrap Text", "Fill Color", "Align Left"]:
    check(select_chart(), "the chart is selected before the %s button" % label)
    ui.click_button(label)
    check(inspect().get("selectedChart") is not None, "the chart stays selected after %s" % label)
    check(column_e() == start, "%s leaves E3:E5 as they were: %r" % (label, column_e()))
    check(e4_and_history() == kept, "%s leaves E4's format and the history as they were: %r"
          % (label, e4_and_history()))
for tips in [("h", "1"), ("h", "2"), ("h", "k"), ("h", "p"), ("h", "a", "c"), ("h", "w", "w"),
             ("h", "b", "a"), ("h", "e", "a"), ("h", "d", "r")]:
    check(select_chart(), "the chart is selected before the key tips %s" % "".join(tips))
    xdo("alt")
    for k in tips:
        xdo(k)
    xdo("Escape")
    check(column_e() == start, "the key tips %s leave E3:E5 as they were: %r"
          % ("".join(tips).upper(), column_e()))
    check(e4_and_history() == kept, "the key tips %s leave E4's format and the history: %r"
          % ("".join(tips).upper(), e4_and_history()))
ui.shot("02b-after-ribbon.png")

# The clipboard still holds the copy of E3: Ctrl+V on a cell far from the chart pastes 7.
ui.must("selection.set", {"cell": "B12"})
check(until(lambda: inspect().get("selectedChart") is None, 5), "B12 selected takes the chart's selection")
xdo("ctrl+v")
check(until(lambda: value("B12") == 7, 5), "Ctrl+V on B12 pastes the copy of E3: %r" % value("B12"))
check(column_e() == start, "and E3:E5 are as they were: %r" % column_e())
ui.shot("03-pasted.png")

saved = os.path.join(work, "saved.xlsx")
check(c.call("app.save", {"path": saved}).get("ok"), "the workbook saves as xlsx")
back = openpyxl.load_workbook(saved).active
got = [back["E%d" % r].value for r in (3, 4, 5)]
check(got == start, "openpyxl reads E3:E5 as they were: %r" % got)
styled = [a1 for a1 in ("E3", "E4", "E5")
          if back[a1].font.b or back[a1].font.i or back[a1].font.u
          or back[a1].number_format != "General" or back[a1].alignment.wrap_text
          or back[a1].alignment.horizontal or back[a1].fill.fill_type
          or back[a1].border.left.style or back[a1].border.bottom.style]
check(not styled, "no key formatted the cells behind the chart: %r" % styled)
check(back["B12"].value == 7, "the paste far from the chart is saved: %r" % back["B12"].value)

quit_checked(c, proc, wm, errlog, check, failures)
