"""A person's first hour in the window, with real X input under a window manager.

Usage: first_hour.py PROGRAM WORKDIR. An empty workbook: a small table typed in (headers,
text, numbers, dates, a percent), the header made bold, number formats from the ribbon, a
column widened by dragging its header's edge, SUM and AVERAGE typed, a relative formula filled
down by the fill handle, a chart inserted from the ribbon, a value changed, a sheet added and
renamed by a double-click on its tab, undo and redo, Ctrl+S through the save page, the file
reopened and read back by openpyxl and LibreOffice. Screenshots are left in WORKDIR. Exits
non-zero after the last check when any failed."""
import os
import subprocess
import sys
import time

from cellwright_control import click_centre, col_row, person_walk, end_walk, until

work, check, c, x, ui = person_walk(settle=0.3)


def settle():
    for _ in range(3):
        until(lambda: ui.inspect().get("queuedInput") == 0, 5)
        time.sleep(0.03)


p1, p2 = click_centre(c, "M30", True), click_centre(c, "N31", True)
CW, RH = p2["x"] - p1["x"], p2["y"] - p1["y"]
time.sleep(0.6)


def cell_point(a1):
    col, row = col_row(a1)
    left, top = ui.inspect()["grid"][:2]
    return left + (col + 0.5) * CW, top + (row + 0.5) * RH


def type_text(s):
    settle()
    subprocess.run(["xdotool", "type", "--delay", "40", s], capture_output=True)
    time.sleep(0.3)


def cell(a1):
    return c.call("cell.get", {"cell": a1}).get("result") or {}


ui.click_at(*cell_point("A1"))
rows = [["Item", "Qty", "Price", "Date", "Discount"],
        ["Apples", "12", "1.5", "2026-01-05", "10%"],
        ["Pears", "7", "2.25", "2026-02-06", "5%"],
        ["Figs", "20", "0.8", "2026-03-07", "0%"]]
for r, row in enumerate(rows):
    ui.click_at(*cell_point("A%d" % (r + 1)))
    for v in row:
        type_text(v)
        ui.keys("Tab")
    ui.keys("Return")
settle()
ui.shot("01-typed.png")


def centre(rect):
    return rect[0] + rect[2] / 2, rect[1] + rect[3] / 2


def press(tab, *path):
    ui.show_tab(tab)
    shown = set()
    for i, label in enumerate(path):
        pool = ui.ribbon_buttons() if i == 0 else [k for k in ui.controls()["controls"]
                                                 if (k["label"], tuple(k["rect"])) not in shown]
        found = [k["rect"] for k in pool if k["label"] == label]
        check(found, "%s: a control %r is shown: %r" % (tab, label, [k["label"] for k in pool][:80]))
        if not found:
            return False
        shown = {(k["label"], tuple(k["rect"])) for k in ui.controls()["controls"]}
        ui.click_at(*centre(found[0]))
        settle()
    return True


def select(a, b):
    ui.drag(cell_point(a), cell_point(b), steps=4, settle=0.2)
    settle()


def fmt(a1):
    return cell(a1).get("style", {}).get("num_fmt")


select("A1", "E1")
ui.tap("b", "Control_L")
settle()
check(cell("A1")["style"]["font"]["bold"] and cell("E1")["style"]["font"]["bold"], "Ctrl+B bolds the header")
select("C2", "C4")
press("Home", "Accounting Number Format")
check(fmt("C2").startswith('_("$"*') and "$" in cell("C2").get("text", "") and "1.50" in cell("C2").get("text", ""),
      "the ribbon's accounting format shows C2 as dollars: %r %r" % (fmt("C2"), cell("C2").get("text")))
ui.shot("02-formatted.png")
# Column D, which the typed dates widened to show them, widened further by dragging its right
# edge in the header.
left, top = ui.inspect()["grid"][:2]
edge = click_centre(c, "E40")["x"] - CW / 2
before = click_centre(c, "E40")["x"] - click_centre(c, "D40")["x"]
check(before > CW + 2, "the typed dates widened column D: %r" % before)
ui.click_at(*cell_point("H10"))
ui.drag((edge, top - RH / 2), (edge + 40, top - RH / 2), steps=6)
settle()
after = click_centre(c, "E40")["x"] - click_centre(c, "D40")["x"]
check(after > before + 10, "dragging D's right edge 40 px widens the column: %r to %r" % (before, after))
ui.click_at(*cell_point("H10"))
ui.shot("03-widened.png")
# After the widening, cells are found from the channel's own answer for the centre.
LEFT, TOP = ui.inspect()["grid"][:2]
# Column widths as drawn: every default column but D, widened above (half of D and half of E
# lie between their centres).
WIDTHS = [CW] * 26
WIDTHS[3] = 2 * after - CW


def pt(a1):
    col, row = col_row(a1)
    return LEFT + sum(WIDTHS[:col]) + WIDTHS[col] / 2, TOP + (row + 0.5) * RH


def at(a1):
    ui.click_at(*pt(a1))
    settle()

# Formulas: a total and an average typed, a line total filled down by the handle.
at("F1"); type_text("Total"); ui.keys("Return")
at("F2"); type_text("=B2*C2*(1-E2)"); ui.keys("Return")
at("B5"); type_text("=SUM(B2:B4)"); ui.keys("Return")
at("C5"); type_text("=AVERAGE(C2:C4)"); ui.keys("Return")
at("F2")
fx, fy = pt("F2")
gx, gy = pt("G3")
handle = ((fx + gx) / 2 - 1, (fy + gy) / 2 - 1)
ui.drag(handle, (handle[0], handle[1] + 2 * RH + 2), steps=6)
settle()
for a1 in ("F3", "F4", "B5", "C5"):
    g = cell(a1)
    print(a1, g.get("formula"), g.get("value"), g.get("text"))
check(cell("F4").get("formula") == "=B4*C4*(1-E4)", "the fill handle fills the relative formula down: %r" % cell("F4").get("formula"))
ui.shot("04-formulas.png")
ui.drag(pt("A1"), pt("C4"), steps=4)
settle()
press("Home", "Format as Table")
ui.shot("05-table-menu.png")
ui.click_at(962, 311)
settle()
ui.shot("06-table-dialog.png")
ui.keys("Return")
settle()
d = ui.doc()
print("tables", d["sheets"][0].get("tables"))
ui.click_at(*pt("H12"))
ui.shot("07-table.png")
# A chart of the item and quantity columns, from Insert.
ui.drag(pt("A1"), pt("B4"), steps=4)
settle()
ui.show_tab("Insert")
press("Insert", "Column or Bar", "Clustered Column")
settle()
charts = lambda: ui.doc()["sheets"][0].get("charts")
made = charts() or []
check(len(made) == 1 and made[0]["kind"] == "ColumnClustered" and made[0]["series"] == 1,
      "Insert > Clustered Column makes one column chart of the quantities: %r" % made)
ui.shot("09-chart.png")
dx, dy = pt("D1")


def chart_pixels():
    """The window's pixels inside the chart, which stands from D1 right of the cells typed in."""
    shot, rows = ui.capture(), []
    for y in range(int(dy) + 20, int(dy) + 200):
        rows.append(shot[(y * ui.W + int(dx) + 20) * 4:(y * ui.W + int(dx) + 300) * 4])
    return b"".join(rows)


drawn = chart_pixels()
ui.click_at(*pt("B3")); type_text("30"); ui.keys("Return")
settle()
ui.shot("10-chart-follow.png")
check(chart_pixels() != drawn, "the chart draws anew once a quantity it shows is typed over")
ui.click_at(dx + 150, dy + 6)
settle()
check(ui.show_tab("Chart Design"), "a click on the chart shows its Chart Design tab")
ui.shot("11-chart-selected.png")

press("Chart Design", "Change Chart Type")
ui.shot("12-change-type.png")
print([k["label"] for k in ui.controls()["controls"]][-30:])
line = [k["rect"] for k in ui.controls()["controls"] if k["label"] == "Line"]
check(line, "Change Chart Type lists Line")
if line:
    ui.click_at(*centre(line[0]))
settle()
check([k["kind"] for k in charts() or []] == ["LineMarkers"], "Line turns the chart into a line: %r" % charts())
ui.shot("13-line.png")
ui.click_at(*pt("H20"))
# A new sheet by the + beside the tabs, renamed by a double-click on its tab.
settle()
# The chart's tab goes with the chart: the ribbon shows Home's buttons again, not an empty body.
check(ui.inspect()["ui"].get("ribbonTab") == "Home", "the ribbon is back on Home once the chart is deselected: %r" % ui.inspect()["ui"].get("ribbonTab"))
check(any(k["label"] == "Bold (⌘B)" for k in ui.ribbon_buttons()), "the ribbon shows Home's buttons once the chart is deselected")
ui.shot("13b-deselected.png")
ui.click_at(917, 856)
settle()
names = lambda: [s["name"] for s in ui.doc()["sheets"]]
check(names() == ["Sheet1", "Sheet2"], "the + beside the tabs adds Sheet2: %r" % names())
ui.shot("14-new-sheet.png")
# Sheet2's tab sits right of Sheet1's.

ui.x.move(int(ui.ox + 195), int(ui.oy + 856)); time.sleep(0.1)
for _ in range(2):
    ui.x.button(True); ui.x.button(False); time.sleep(0.05)
time.sleep(0.5)
ui.shot("15-rename.png")
type_text("Summary"); ui.keys("Return"); settle()
check(names() == ["Sheet1", "Summary"], "a double click on the tab renames it: %r" % names())
ui.shot("16-renamed.png")
print("undo", ui.doc().get("undo"))
for _ in range(3):
    ui.tap("z", "Control_L"); settle()
check(names() == ["Sheet1"] and [k["kind"] for k in charts() or []] == ["ColumnClustered"],
      "three undos take back the rename, the new sheet and the chart type: %r %r" % (names(), charts()))
for _ in range(3):
    ui.tap("y", "Control_L"); settle()
check(names() == ["Sheet1", "Summary"] and [k["kind"] for k in charts() or []] == ["LineMarkers"],
      "three redos bring them back: %r %r" % (names(), charts()))
ui.tap("s", "Control_L")
time.sleep(3)
dest = os.path.join(work, "first-hour.xlsx")
subprocess.run(["xdotool", "key", "--clearmodifiers", "ctrl+a"]); time.sleep(0.3)
subprocess.run(["xdotool", "type", "--delay", "30", dest]); time.sleep(0.5)
subprocess.run(["xdotool", "key", "Return"]); time.sleep(3)
check(os.path.exists(dest) and not ui.doc().get("dirty"), "Ctrl+S through the save page writes the file")
import openpyxl
wb = openpyxl.load_workbook(dest)
ws = wb["Sheet1"]
check(wb.sheetnames == ["Sheet1", "Summary"] and ws["B3"].value == 30 and ws["F4"].value == "=B4*C4*(1-E4)"
      and ws["A1"].font.b and "$" in ws["C2"].number_format and ws["E2"].number_format == "0%"
      and list(ws.tables) == ["Table1"] and len(ws._charts) == 1, "openpyxl reads the saved book back")
a = c.call("app.open", {"path": dest})
check(a.get("ok") and ui.value("Sheet1!F4") == 16 and len(ui.doc()["sheets"][0]["charts"]) == 1, "the saved book opens again")
subprocess.run(["soffice", "--headless", "--convert-to", "pdf", "--outdir", work, dest], capture_output=True, timeout=180)
check(os.path.exists(os.path.join(work, "first-hour.pdf")), "LibreOffice prints the saved book")
ui.shot("18-saved.png")
end_walk(ui)
