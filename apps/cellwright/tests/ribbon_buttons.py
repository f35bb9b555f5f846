"""The ribbon's buttons pressed by a person, with real X clicks where each button is drawn.

Usage: ribbon_buttons.py PROGRAM WORKDIR. One window opens a workbook written by openpyxl
(numbers, text, dates, a table, a chart and a merged area). A table of presses follows: each
names its tab, the button and drop-down item labels clicked in turn, the selection made first
by real clicks or a drag (a cell, a range, a whole column, the table, the chart), what the
window must then show or hold, and whether Ctrl+Z puts the sheet back and Ctrl+Y again. A
dialog a press opens must close on Escape. The workbook is saved at the end and read back by
openpyxl and LibreOffice: what the buttons made must be there. Screenshots of each press are
left in WORKDIR. Exits non-zero after the last check when any failed."""
import datetime
import json
import os
import subprocess
import sys
import time
import zipfile

import openpyxl
from openpyxl.chart import BarChart, Reference
from openpyxl.worksheet.table import Table, TableStyleInfo

from cellwright_control import checker, click_centre, col_row, fresh_work, open_person, quit_checked, until, wait_until

program, work = sys.argv[1], sys.argv[2]
home = fresh_work(work)
failures = []
check = checker(failures)

book = os.path.join(work, "book.xlsx")
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "Data"
for row in (["Region", "Q1", "Q2", "When"], ["North", 10, 12, datetime.date(2026, 1, 5)],
            ["South", 7, 9, datetime.date(2026, 2, 6)], ["East", 4, 11, datetime.date(2026, 3, 7)]):
    ws.append(row)
table = Table(displayName="Sales", ref="A1:D4")
table.tableStyleInfo = TableStyleInfo(name="TableStyleMedium2", showRowStripes=True)
ws.add_table(table)
for r, (k, v) in enumerate([("apple", 3.5), ("pear", 1.25), ("fig", 8)]):
    ws.cell(7 + r, 1, k)
    ws.cell(7 + r, 2, v)
ws["F2"] = "Merged title"
ws.merge_cells("F2:H3")
chart = BarChart()
chart.title = "Sales"
chart.add_data(Reference(ws, min_col=2, min_row=1, max_col=3, max_row=4), titles_from_data=True)
chart.set_categories(Reference(ws, min_col=1, min_row=2, max_row=4))
ws.add_chart(chart, "J2")
wb.save(book)

wm, errlog, proc, c, win, x, ui = open_person(program, work, home, check, settle=0.25)
wait_until(lambda: ui.inspect().get("grid"), "the window's grid drawn", 30)
ui.measure()
a = c.call("app.open", {"path": book})
check(a.get("ok"), "open the workbook: %r" % a)


def settle():
    for _ in range(3):
        until(lambda: ui.inspect().get("queuedInput") == 0, 5)
        time.sleep(0.03)


def centre(rect):
    return rect[0] + rect[2] / 2, rect[1] + rect[3] / 2


# The size of a default cell, from the channel's clicks on two empty cells once, before any
# press: every later selection is made by real input alone (a channel click just before a real
# one would make a double click, which begins an entry).
p1, p2 = click_centre(c, "M30", True), click_centre(c, "N31", True)
CW, RH = p2["x"] - p1["x"], p2["y"] - p1["y"]
time.sleep(0.6)


def cell_point(a1):
    """Where the view draws A1's centre: counted from the grid's corner, which moves right when
    an outline's buttons appear."""
    col, row = col_row(a1)
    left, top = ui.inspect()["grid"][:2]
    return left + (col + 0.5) * CW, top + (row + 0.5) * RH


def select(sel):
    """The selection made as a person makes it: a click on a cell or an object, a drag over a
    range, a click on a column's header."""
    kind, _, what = sel.partition(":")
    if kind == "column":
        x0, _ = cell_point(what + "20")
        ui.click_at(x0, ui.inspect()["grid"][1] - RH / 2)
    elif ":" in what:
        a, b = what.split(":")
        pa, pb = cell_point(a), cell_point(b)
        ui.drag(pa, pb, steps=4, settle=0.2)
    else:
        ui.click_at(*cell_point(what))
    settle()


def press(tab, path):
    """Clicks the tab, then each label of PATH in turn: the ribbon's button first, then the
    items of the menu it opened (controls that were not there before the menu). A label
    "@Button+dx,dy" is a checkbox, which names no button of its own: it is clicked DX right of
    that button's right edge and DY below its top, where the ribbon draws it."""
    if not ui.show_tab(tab):
        return False
    shown = set()
    for i, label in enumerate(path):
        if label.startswith("type:"):  # typed into the dialog the press opened
            subprocess.run(["xdotool", "type", "--delay", "30", label[5:]], capture_output=True)
            time.sleep(0.3)
            continue
        if label.startswith("@"):
            name, _, offset = label[1:].rpartition("+")
            dx, dy = (float(v) for v in offset.split(","))
            found = [k["rect"] for k in ui.ribbon_buttons() if k["label"] == name]
            check(found, "%s: a control %r is shown" % (tab, name))
            if not found:
                return False
            ui.click_at(found[0][0] + found[0][2] + dx, found[0][1] + dy)
            settle()
            continue
        pool = ui.ribbon_buttons() if i == 0 else [k for k in ui.controls()["controls"]
                                                 if (k["label"], tuple(k["rect"])) not in shown]
        found = [k["rect"] for k in pool if k["label"] == label]
        check(found, "%s: a control %r is shown" % (tab, label))
        if not found:
            return False
        shown = {(k["label"], tuple(k["rect"])) for k in ui.controls()["controls"]}
        ui.click_at(*centre(found[0]))
        settle()
    return True


def sheet():
    return c.call("document.inspect")["result"]["sheets"][0]


def cell(a1):
    return c.call("cell.get", {"cell": a1}).get("result") or {}


def column_e_gone():
    """Column E is hidden when D and F stand side by side on screen."""
    d, f = click_centre(c, "D40")["x"], click_centre(c, "F40")["x"]
    return abs((f - d) - CW) < 3


def state():
    """What the presses change, for comparing before and after undo and redo."""
    d = c.call("document.inspect")["result"]
    for k in ("undo", "redo", "dirty", "activeCell", "selection"):
        d.pop(k, None)
    cells = [cell(a1) for a1 in ("A7", "B7", "B8", "A9", "B10", "A14", "A11", "B2")]
    for got in cells:
        got.pop("cell", None)
    # The grid's left edge moves when an outline's buttons appear beside the row headers.
    return json.dumps([d, cells, ui.controls()["objects"], ui.inspect()["grid"]], sort_keys=True)


font = lambda a1: cell(a1).get("style", {}).get("font", {})
fill = lambda a1: cell(a1).get("style", {}).get("fill", {})
charts = lambda: sheet()["charts"]
objects = lambda kind: [o for o in ui.controls()["objects"] if o["kind"] == kind]

# (tab, clicked labels, selection, what must hold after, undoable, dialog it opens)
PRESSES = [
    ("Home", ["Bold (⌘B)"], "range:B7:B9", lambda: font("B7").get("bold") and font("B9").get("bold"), True, None),
    ("Home", ["Fill Color"], "cell:A7", lambda: (fill("A7").get("fg") or "").upper().endswith("FFFF00"), True, None),
    ("Home", ["Accounting Number Format"], "cell:B8", lambda: "$" in cell("B8").get("style", {}).get("num_fmt", ""), True, None),
    ("Home", ["Merge & Center options", "Merge Across"], "range:A11:C12",
     lambda: {"A11:C11", "A12:C12"} <= set(sheet()["merges"]), True, None),
    ("Home", ["AutoSum (⌘⇧T)"], "cell:B10", lambda: (cell("B10").get("formula") or "").upper() == "=SUM(B7:B9)", True, None),
    ("Home", ["Format", "Column Width…"], "cell:A1", None, False, "columnWidth"),
    ("Insert", ["Column or Bar", "Clustered Bar"], "range:A7:B9",
     lambda: len(charts()) == 2 and "Bar" in charts()[1]["kind"], True, None),
    ("Insert", ["Checkbox"], "cell:A14", lambda: cell("A14").get("value") is False, True, None),
    ("Insert", ["Link"], "cell:A8", None, False, "insertLink"),
    ("Insert", ["Comment"], "cell:A9", None, False, "comment"),
    ("Formulas", ["Define Name"], "cell:B8", None, False, "defineName"),
    ("Formulas", ["Insert Function"], "cell:H24", None, False, "insertFunction"),
    ("Data", ["Sort"], "cell:B2", None, False, "sort"),
    ("Data", ["Group"], "range:A7:A8", lambda: True, True, None),
    ("Review", ["Protect Sheet"], "cell:A1", None, False, "protectSheet"),
    ("Review", ["New Comment", "type:Check this", "OK"], "cell:A9",
     lambda: "Check this" in json.dumps(cell("A9").get("comment")), True, None),
    ("View", ["Freeze Panes", "Freeze Top Row"], "cell:A1", lambda: sheet()["freeze"] is not None, True, None),
    ("View", ["@Page Layout+23,26"], "cell:A1", lambda: True, "file", None),  # Gridlines
    ("Home", ["Format", "Hide Columns"], "column:E", column_e_gone, "holds", None),
    ("Table Design", ["@Insert Slicer+23,26"], "cell:B3", lambda: sheet()["tables"][0]["totals"], True, None),  # Total Row
    ("Table Design", ["Insert Slicer"], "cell:B3", lambda: len(objects("slicer")) == 1, True, None),
    ("Chart Design", ["Add Chart Element", "Legend: Top"], "cell:L8", lambda: True, "file", None),
    ("Chart Design", ["Change Chart Type", "Line"], "cell:L8", lambda: "Line" in charts()[0]["kind"], True, None),
]

for n, (tab, path, sel, holds, undoable, dialog) in enumerate(PRESSES):
    what = "%s > %s on %s" % (tab, " > ".join(path), sel)
    select(sel)
    before = state()
    pressed = press(tab, path)
    time.sleep(0.2)
    ui.shot("press_%02d.png" % n)
    ins = ui.inspect()
    check(ins["message"] is None, "%s: no message: %r" % (what, ins["message"]))
    if not pressed:
        continue
    if dialog:
        check(ins["dialog"] and ins["dialog"]["name"] == dialog, "%s: the dialog %s opens: %r" % (what, dialog, ins["dialog"]))
        x.tap("Escape")
        check(until(lambda: ui.inspect()["dialog"] is None, 5), "%s: Escape closes the dialog" % what)
        check(state() == before, "%s: the dialog closed by Escape changed nothing" % what)
        continue
    check(until(holds, 5), "%s: did what it says" % what)
    after = state()
    if undoable == "file":  # the change shows in the saved file only
        continue
    if undoable == "holds":  # the change shows on screen only: undo and redo are seen there
        x.tap("z", "Control_L")
        check(until(lambda: not holds(), 5), "%s: Ctrl+Z puts the sheet back" % what)
        x.tap("y", "Control_L")
        check(until(holds, 5), "%s: Ctrl+Y does it again" % what)
        continue
    check(after != before, "%s: the sheet changed" % what)
    if undoable:
        x.tap("z", "Control_L")
        check(until(lambda: state() == before, 5), "%s: Ctrl+Z puts the sheet back" % what)
        x.tap("y", "Control_L")
        check(until(lambda: state() == after, 5), "%s: Ctrl+Y does it again" % what)
    x.tap("Escape")
    settle()

check(proc.poll() is None, "the program still runs")
saved = os.path.join(work, "saved.xlsx")
a = c.call("app.save", {"path": saved})
check(a.get("ok"), "save: %r" % a)
# Slicers are not written to xlsx; the save says so.
check(any("slicer" in w for w in (a.get("result") or {}).get("warnings", [])),
      "the save says it leaves the slicer out: %r" % a)

# What the buttons made, as openpyxl reads the saved file.
back = openpyxl.load_workbook(saved)
bs = back["Data"]
check(bs["B7"].font.b and bs["B9"].font.b, "saved: B7:B9 bold")
check(bs["A9"].comment is not None and "Check this" in bs["A9"].comment.text, "saved: A9's comment: %r" % bs["A9"].comment)
check((bs["A7"].fill.fgColor.rgb or "").upper().endswith("FFFF00"), "saved: A7 filled yellow: %r" % bs["A7"].fill.fgColor.rgb)
check("$" in bs["B8"].number_format, "saved: B8 in accounting format: %r" % bs["B8"].number_format)
merges = {str(m) for m in bs.merged_cells.ranges}
check({"A11:C11", "A12:C12", "F2:H3"} <= merges, "saved: the merges: %r" % merges)
check(str(bs["B10"].value).upper() == "=SUM(B7:B9)", "saved: B10's sum: %r" % bs["B10"].value)
check(bs.column_dimensions["E"].hidden, "saved: column E hidden")
check(bs.freeze_panes == "A2", "saved: the top row frozen: %r" % bs.freeze_panes)
check(bs.row_dimensions[7].outlineLevel == 1, "saved: rows 7:8 grouped: %r" % bs.row_dimensions[7].outlineLevel)
check(list(bs.tables) == ["Sales"] and bs.tables["Sales"].totalsRowCount == 1,
      "saved: the table with its total row: %r" % list(bs.tables))
check(bs.sheet_view.showGridLines is False, "saved: the gridlines hidden")
with zipfile.ZipFile(saved) as z:
    names = z.namelist()
    parts = [z.read(p).decode("utf-8", "replace") for p in names if p.startswith("xl/charts/chart")]
check(len(parts) == 2, "saved: two charts: %r" % [p for p in names if "chart" in p])
check(any("<c:lineChart" in p and 'c:legendPos val="t"' in p for p in parts),
      "saved: the first chart a line chart with its legend on top")
check(any("<c:barChart" in p and 'c:barDir val="bar"' in p for p in parts), "saved: the new bar chart")

# LibreOffice reads the same cells back.
lo = os.path.join(work, "lo")
os.makedirs(lo, exist_ok=True)
subprocess.run(["soffice", "--headless", "-env:UserInstallation=file://" + os.path.join(work, "lo-profile"),
                "--convert-to", "csv", "--outdir", lo, saved], capture_output=True, timeout=180)
csv = open(os.path.join(lo, "saved.csv"), encoding="utf-8", errors="replace").read() if os.path.exists(
    os.path.join(lo, "saved.csv")) else ""
rows = [r.split(",") for r in csv.splitlines()]
check(len(rows) >= 10 and rows[9][1] in ("12.75", "$12.75", " $12.75 "), "LibreOffice: B10 sums to 12.75: %r" % rows[9:10])

quit_checked(c, proc, wm, errlog, check, failures)
