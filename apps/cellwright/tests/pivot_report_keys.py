"""A PivotTable's report under a person's cuts, pastes and fills, with real keys from xdotool
under a window manager.

Usage: pivot_report_keys.py PROGRAM WORKDIR. openpyxl writes Region and Sales over A1:B7 of
sheet Sales; a report of Sum of Sales by Region is made at D3 (D3:E7). Part of it (E4:E5) cut
with Ctrl+X and pasted with Ctrl+V at H10 is refused with Excel's message and the report shows
what it showed; so are a block copied with Ctrl+C onto it, Ctrl+D from the empty row above it
down into it and cells inserted with a shift down through it. The whole report cut with Ctrl+X
and pasted at H10 moves there; the save, read back by openpyxl, holds the PivotTable at H10:I14
over the cells it shows, and LibreOffice finds the DataPilot there. Ctrl+Z puts the report back
at D3. Screenshots are left in WORKDIR. Exits non-zero after the last check when any failed."""
import json
import os
import re
import subprocess
import time
import zipfile

import openpyxl

from cellwright_control import click_centre, end_walk, person_walk, until, wait_until

work, check, c, x, ui = person_walk(settle=0.35)
inspect, doc = ui.inspect, ui.doc

book = os.path.join(work, "sales.xlsx")
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "Sales"
ws.append(["Region", "Sales"])
for region, sales in (("East", 10), ("West", 20), ("East", 30), ("North", 40), ("West", 50),
                      ("East", 60)):
    ws.append([region, sales])
wb.save(book)

check(c.call("app.open", {"path": book}).get("ok"), "the sheet opens")
wait_until(lambda: inspect().get("grid"), "the window's grid drawn", 30)
made = ui.must("insert.pivotTable", {"source": "A1:B7", "destination": "Sales!D3",
                                     "rows": ["Region"], "values": ["Sales"]})
check(made.get("range") == "D3:E7", "the report stands at D3:E7: %r" % made)
time.sleep(0.5)
ui.measure()
centre = {a: click_centre(c, a, True) for a in ("A1", "B2", "D2", "D3", "E4", "E5", "E7", "H10", "J1")}

REPORT = ("D3", "E3", "D4", "E4", "D5", "E5", "D6", "E6", "D7", "E7")
SHOWN = ["Row Labels", "Sum of Sales", "East", 100, "North", 40, "West", 70, "Grand Total", 210]


def click(a1):
    ui.click_at(centre[a1]["x"], centre[a1]["y"])
    check(until(lambda: doc().get("activeCell") == a1, 5), "a click makes %s active" % a1)


def select(first, last):
    click(first)
    x.key("Shift_L", True)
    ui.click_at(centre[last]["x"], centre[last]["y"])
    x.key("Shift_L", False)
    check(until(lambda: doc().get("selection") == first + ":" + last, 5),
          "%s:%s is selected: %r" % (first, last, doc().get("selection")))


def report_at(cells):
    return [ui.value(a) for a in cells]


def refused(step, text):
    message = until(lambda: inspect().get("message"), 5) or {}
    check(message.get("text") == text, "%s is refused: %r" % (step, message))
    ui.shot(step + ".png")
    got = report_at(REPORT)
    check(got == SHOWN, "%s leaves the report as it was: %r" % (step, got))
    check(ui.value("H10") is None, "%s writes nothing at H10: %r" % (step, ui.value("H10")))
    c.call("ui.message.dismiss")


check(report_at(REPORT) == SHOWN, "the report shows the sums: %r" % report_at(REPORT))
ui.shot("report.png")
PART = "Cannot change this part of a PivotTable report."
select("E4", "E5")
ui.keys("ctrl+x")
click("H10")
ui.keys("ctrl+v")
refused("part-cut-refused", PART)
ui.keys("Escape")
select("A1", "B2")
ui.keys("ctrl+c")
click("E5")
ui.keys("ctrl+v")
refused("paste-onto-report-refused", PART)
ui.keys("Escape")
# Ctrl+D from the empty row above the report down into it.
select("D2", "E4")
ui.keys("ctrl+d")
refused("fill-onto-report-refused", PART)
# Insert Cells with a shift down through the report's second column, as the dialog sends it.
a = ui.run("home.insertCells", {"range": "E5", "shift": "down"})
check(not a.get("ok") and "affect a PivotTable" in (a.get("error") or ""),
      "cells inserted through the report are refused: %r" % a)

# The whole report cut and pasted moves its PivotTable.
select("D3", "E7")
ui.keys("ctrl+x")
click("H10")
ui.keys("ctrl+v")
moved = until(lambda: (lambda l: l if l and l[0].get("range") == "H10:I14" else None)(
    ui.must("pivot.list", {})), 5)
check(moved, "the report moved to H10:I14: %r" % ui.must("pivot.list", {}))
ui.shot("report-moved.png")
check(report_at(("H10", "I10", "H11", "I11", "H12", "I12", "H13", "I13", "H14", "I14")) == SHOWN,
      "the moved report shows the sums")
saved = os.path.join(work, "moved.xlsx")
ui.must("file.saveAs", {"path": saved})
back = openpyxl.load_workbook(saved).active
check([back[a].value for a in ("H10", "I11", "H14", "I14")] == ["Row Labels", 100, "Grand Total", 210],
      "the saved report's cells: %r" % [back[a].value for a in ("H10", "I11", "H14", "I14")])
with zipfile.ZipFile(saved) as z:
    parts = [n for n in z.namelist() if n.startswith("xl/pivotTables/pivotTable")]
    refs = [re.search(r'<location ref="([^"]+)"', z.read(n).decode()).group(1) for n in parts]
check(refs == ["H10:I14"], "the saved PivotTable stands at H10:I14: %r" % refs)
tools = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "crates",
                     "xlsx", "tools")
lo = subprocess.run(["/usr/bin/python3", os.path.join(tools, "lo_objects.py"),
                     os.path.join(work, "lo-profile"), saved],
                    capture_output=True, text=True, timeout=240)
listed = json.loads(lo.stdout.strip().splitlines()[-1]) if lo.stdout.strip() else {}
sheet = (listed.get("sheets") or [{}])[0]
lo_cells = {(r, col): text for r, col, text, _ in sheet.get("cells", [])}
# LibreOffice lays the report out again from its definition: the totals row stays row 14.
check(lo_cells.get((13, 8)) == "210" and [p["rows"] for p in sheet.get("pilots", [])] == [["Region"]],
      "LibreOffice finds the DataPilot with its total at I14: %r %r"
      % (sheet.get("pilots"), {k: v for k, v in lo_cells.items() if k[0] >= 9}))

ui.keys("ctrl+z")
back_home = until(lambda: (lambda l: l if l and l[0].get("range") == "D3:E7" else None)(
    ui.must("pivot.list", {})), 5)
check(back_home, "Ctrl+Z puts the report back at D3:E7: %r" % ui.must("pivot.list", {}))
check(report_at(REPORT) == SHOWN, "the report shows the sums at D3 again: %r" % report_at(REPORT))
ui.shot("report-back.png")

end_walk(ui)
