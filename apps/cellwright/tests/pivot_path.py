"""A PivotTable as a person makes one, under a window manager with real keys (xdotool) and
clicks through the control channel's ui.* methods.

Usage: pivot_path.py PROGRAM WORKDIR [explore]. A 200-row table is entered; Insert › PivotTable
by its key tips (Alt, N, V) makes a report on a new sheet and the PivotTable Fields pane lists
the source fields; ticking Region and Sales in the pane fills the report; the Sum of Sales
field's menu switches it to Average, the Region field's menu sorts Z to A, Refresh picks up a
changed source cell and Calculated Field… adds =Sales*0.1 through its dialog; undo (Cmd+Z)
takes the calculated field away again; a JSON save and reopen gives the same records and
cells; an xlsx save names nothing left out, Ctrl+S saves it again, LibreOffice finds the
DataPilot and the xlsx reopen shows the same report and record; the key tips A R R, N S Z,
N S P and J T V act on it. Screenshots are written to WORKDIR for a person to look at. The control channel reads
state back. Exits non-zero after the last check when any failed."""
import base64
import json
import os
import subprocess
import sys
import time

from cellwright_control import checker, fresh_work, png_size, until, open_window

program, work = sys.argv[1], sys.argv[2]
home = fresh_work(work)
failures = []
check = checker(failures)

wm, errlog, proc, c, win = open_window(program, work, {"HOME": home, "CELLWRIGHT_NO_NATIVE_MENU": "1"})


def keys(*names):
    for k in names:
        subprocess.run(["xdotool", "windowactivate", "--sync", win, "key", "--clearmodifiers", k],
                       capture_output=True)
        time.sleep(0.2)


def run(command, params=None):
    return c.call("engine.execute", {"command": command, "params": params or {}})


def result(command, params=None):
    a = run(command, params)
    check(a.get("ok"), "%s: %r" % (command, a))
    return a.get("result")


def frames(n=4):
    for _ in range(n):
        c.call("ui.inspect")
        time.sleep(0.05)


def screenshot(name):
    frames()
    a = c.call("ui.screenshot", {})
    if a.get("ok") and "base64" in a.get("result", {}):
        data = base64.b64decode(a["result"]["base64"])
        with open(os.path.join(work, name), "wb") as f:
            f.write(data)
        return png_size(data)
    check(False, "screenshot %s: %r" % (name, a))
    return (0, 0)


def click(x, y):
    c.call("ui.click", {"x": x, "y": y})
    frames()


def shown(cell):
    a = c.call("cell.get", {"cell": cell})
    return (a.get("result") or {}).get("text", "") if a.get("ok") else ""


def pivot():
    lst = result("pivot.list") or []
    return lst[0] if lst else {}


# A 200-row table of regions, products, sales and units.
regions = ["East", "West", "North", "South"]
products = ["Pen", "Ink", "Pad"]
values = [["Region", "Product", "Sales", "Units"]]
for i in range(200):
    values.append([regions[i % 4], products[(i * 7) % 3], (i * 37) % 500 + 10, i % 9 + 1])
result("range.setValues", {"range": "A1", "values": values})
check(until(lambda: c.call("ui.cell.click", {"cell": "B5"})["ok"]) is not None, "click B5")
check(until(lambda: c.call("document.inspect")["result"].get("activeCell") == "B5"), "B5 selected")
screenshot("pivot-0-table.png")

keys("alt", "n", "v")
check(until(lambda: pivot().get("range") is not None), "Insert › PivotTable made a report")
p = pivot()
check(p.get("anchor") == "A3" and p.get("source") == "Sheet1!$A$1:$D$201", "report: %r" % p)
w, h = screenshot("pivot-1-inserted.png")
fields = result("pivot.fields", {"pivot": p.get("name")})
check([f["name"] for f in fields.get("fields", [])] == ["Region", "Product", "Sales", "Units"],
      "the pane's fields: %r" % fields)

# Pane positions in the 1440 by 900 window: the field check boxes, then the area boxes.
FIELD_X, FIELD_Y = 1178, {"Region": 242, "Product": 262, "Sales": 282, "Units": 302}
ROWS_X, VALUES_X, FIRST_BUTTON_Y = 1234, 1366, 458
check((w, h) == (1440, 900), "window size %r" % ((w, h),))

click(FIELD_X, FIELD_Y["Region"])
check(until(lambda: [f["field"] for f in pivot().get("rows", [])] == ["Region"]), "Region ticked: %r" % pivot())
click(FIELD_X, FIELD_Y["Sales"])
check(until(lambda: [v["name"] for v in pivot().get("values", [])] == ["Sum of Sales"]), "Sales ticked: %r" % pivot())
screenshot("pivot-2-fields.png")
east = lambda: shown("B4")
check(shown("A4") == "East" and shown("A8") == "Grand Total", "report rows: %r %r" % (shown("A4"), shown("A8")))
sum_east = east()

# The Sum of Sales field's menu: Summarize by Average (the sixth item, after a separator).
MENU_Y = {"values.average": 605, "rows.desc": 583}
click(VALUES_X, FIRST_BUTTON_Y)
screenshot("pivot-3-values-menu.png")
click(VALUES_X, MENU_Y["values.average"])
check(until(lambda: [v["func"] for v in pivot().get("values", [])] == ["average"]),
      "Average chosen: %r" % pivot().get("values"))
check(shown("B3") == "Average of Sales" and east() != sum_east,
      "average shown: %r %r" % (shown("B3"), east()))

# The Region field's menu: Sort Z to A.
click(ROWS_X, FIRST_BUTTON_Y)
screenshot("pivot-4-rows-menu.png")
click(ROWS_X, MENU_Y["rows.desc"])
check(until(lambda: pivot().get("rows", [{}])[0].get("sort") == "desc"), "sorted: %r" % pivot().get("rows"))
check(shown("A4") == "West" and shown("A7") == "East", "Z to A: %r .. %r" % (shown("A4"), shown("A7")))

# A changed source cell reaches the report on Refresh.
before = shown("B4")
result("cell.set", {"cell": "Sheet1!C2", "input": "100000"})
check(shown("B4") == before, "the report waits for Refresh")
REFRESH, CALCULATED = (1192, 530), (1264, 530)
click(*REFRESH)
check(until(lambda: shown("B7") != "" and shown("B7") != before and shown("A7") == "East"), "refreshed")
east_avg = shown("B7")
check(east_avg != before, "East after refresh: %r" % east_avg)
screenshot("pivot-5-refreshed.png")

# Calculated Field… opens its dialog; its OK adds the field to the values.
undo_before = pivot()
click(*CALCULATED)
dialog = until(lambda: c.call("ui.inspect")["result"].get("dialog"))
check(dialog and dialog.get("name") == "pivotCalculatedField", "dialog: %r" % dialog)
screenshot("pivot-6-calculated-dialog.png")
c.call("ui.dialog.set", {"field": "name", "value": "Bonus"})
c.call("ui.dialog.set", {"field": "formula", "value": "=Sales*0.1"})
c.call("ui.dialog.confirm")
frames()
p = pivot()
check([cf["formula"] for cf in p.get("calculatedFields", [])] == ["=Sales*0.1"], "calculated: %r" % p)
check([v["name"] for v in p.get("values", [])] == ["Average of Sales", "Sum of Bonus"], "values: %r" % p)
check(shown("C3") == "Sum of Bonus", "bonus column: %r" % shown("C3"))
screenshot("pivot-7-calculated.png")

# Undo takes the calculated field away again, exactly.
keys("ctrl+z")
check(until(lambda: pivot() == undo_before), "undo restored: %r" % pivot())
check(shown("C3") == "", "the bonus column went with it")

# A JSON save and reopen gives the same records and cells.
path = os.path.join(work, "pivot.json")
records = result("pivot.list")
cells = [shown(a) for a in ("A3", "A4", "B4", "A8", "B8")]
result("file.saveAs", {"path": path})
result("file.close", {})
result("file.open", {"path": path})
frames()
result("sheet.activate", {"sheet": records[0]["sheet"]})
check(result("pivot.list") == records, "reopened records: %r" % result("pivot.list"))
check([shown(a) for a in ("A3", "A4", "B4", "A8", "B8")] == cells, "reopened cells")
screenshot("pivot-8-reopened.png")

# Saved as xlsx the report keeps its PivotTable: the save names nothing it leaves out, Ctrl+S
# saves again, LibreOffice finds the DataPilot and our reopen shows the report with its record.
xlsx = os.path.join(work, "pivot.xlsx")
saved = result("file.saveAs", {"path": xlsx})
check("lacks" not in json.dumps(saved), "the xlsx save leaves nothing out: %r" % saved)
result("cell.set", {"cell": "Sheet1!D2", "input": "7"})
stamp = os.stat(xlsx).st_mtime_ns
keys("ctrl+s")
check(until(lambda: os.stat(xlsx).st_mtime_ns != stamp), "Ctrl+S saved the xlsx again")
time.sleep(0.4)
message = (c.call("ui.inspect").get("result") or {}).get("message") or {}
check("lacks" not in message.get("text", ""), "no lacks warning: %r" % message)
screenshot("pivot-9-xlsx-saved.png")
lo_tool = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "crates", "xlsx",
                       "tools", "lo_objects.py")
if subprocess.run(["sh", "-c", "command -v soffice"], capture_output=True).returncode == 0:
    out = subprocess.run(["timeout", "300", "/usr/bin/python3", lo_tool, os.path.join(work, "lo-profile"), xlsx],
                         capture_output=True, text=True).stdout
    listed = json.loads(out.splitlines()[0]) if out.strip() else {}
    pilots = [pl for sh in listed.get("sheets", []) for pl in sh.get("pilots", [])]
    check(len(pilots) == 1 and pilots[0]["rows"] == ["Region"] and pilots[0]["name"] == records[0]["name"],
          "LibreOffice's DataPilot: %r" % pilots)
result("file.close", {})
result("file.open", {"path": xlsx})
frames()
result("sheet.activate", {"sheet": records[0]["sheet"]})
again = result("pivot.list") or []
keep = ("name", "source", "anchor", "rows", "columns", "filters")
check(len(again) == 1 and all(again[0].get(k) == records[0].get(k) for k in keep),
      "xlsx records: %r against %r" % (again, records))
check([(v.get("field"), v.get("func")) for v in again[0].get("values", [])] == [(v.get("field"), v.get("func")) for v in records[0]["values"]]
      if again else False, "xlsx values: %r" % (again and again[0].get("values")))
check([shown(a) for a in ("A3", "A4", "B4", "A8", "B8")] == cells, "the report's cells after the xlsx reopen")
screenshot("pivot-10-xlsx-reopened.png")

# The report's key tips with real keys: Data › Refresh (A, R, R) takes up a changed source,
# Insert › PivotChart (N, S, Z) binds a chart to the report, Table Design › Summarize with
# PivotTable (J, T, V) makes a report of a table, and Recommended PivotTables (N, S, P) answers
# without changing the document.
def chart_count():
    doc = c.call("document.inspect").get("result") or {}
    return sum(len(sh.get("charts", [])) for sh in doc.get("sheets", []) if isinstance(sh, dict))

def tips(cell, *seq):
    check(until(lambda: c.call("ui.cell.click", {"cell": cell})["ok"]) is not None, "click " + cell)
    frames()
    keys(*seq)
    frames()

before = shown("B4")
result("cell.set", {"cell": "Sheet1!C3", "input": "777777"})
tips("A4", "alt", "a", "r", "r")
check(until(lambda: shown("B4") != before), "A, R, R refreshed the report: %r" % shown("B4"))
charts = chart_count()
tips("A4", "alt", "n", "s", "z")
check(until(lambda: chart_count() == charts + 1), "N, S, Z made a PivotChart: %r" % chart_count())
check(any(e["command"] == "insert.pivotChart" for e in c.call("engine.journal")["result"][-3:]),
      "the PivotChart came from its key tip")
screenshot("pivot-11-keytips.png")
journal = len(c.call("engine.journal")["result"])
count = len(result("pivot.list") or [])
result("sheet.activate", {"sheet": "Sheet1"})
tips("B5", "alt", "n", "s", "p")
check(until(lambda: any(e["command"] == "insert.recommendedPivotTables"
                        for e in c.call("engine.journal")["result"][journal:])),
      "N, S, P asked for the recommended layouts")
check(len(result("pivot.list") or []) == count, "recommendations alone make no report")
result("insert.table", {"range": "A1:D201", "headers": True})
tips("B5", "alt", "j", "t", "v")
check(until(lambda: len(result("pivot.list") or []) == count + 1), "J, T, V summarized the table")
screenshot("pivot-12-summarized.png")

c.call("app.quit", {})
try:
    proc.wait(timeout=20)
except subprocess.TimeoutExpired:
    proc.kill()
wm.terminate()
if failures:
    print("\n".join(failures))
    sys.exit(1)
print("pivot path: all checks passed")
