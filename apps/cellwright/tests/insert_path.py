"""The Insert, Table Design and Review buttons as a user drives them, in the real program.

Usage: insert_path.py PROGRAM WORKDIR. A workbook written by openpyxl is opened; over the
control channel's ui.* input A1:C6 is selected by clicks and made a table (the ribbon's Table
command), Total Row is switched on, a note is written in the New Note form, Sheet2!A1 is
linked in the Insert Hyperlink form and the link is clicked, G1:G3 become checkboxes and G2 is
clicked, a PNG is placed from the picture form, a highlight rule is set in its form, and Ctrl+S
saves. openpyxl reads back the table and its totals formula, the note, the hyperlink, the
checkbox values, the picture anchor and the rule; LibreOffice's CSV export has the totals.
Screenshots are left in WORKDIR to be looked at. Exits non-zero on any failed check."""
import os
import struct
import subprocess
import sys
import time
import zlib

from cellwright_control import Client, checker, fresh_work, png_size, start

program, work = sys.argv[1], sys.argv[2]
home = fresh_work(work)
failures = []
check = checker(failures)

import openpyxl  # noqa: E402

wb = openpyxl.Workbook()
ws = wb.active
ws.title = "Sheet1"
for row in [["Region", "Units", "Amount"], ["N", 1, 10], ["S", 2, 20], ["E", 3, 30], ["W", 4, 45],
            ["C", 5, 15]]:
    ws.append(row)
ws["G1"] = True
ws["G3"] = False
wb.create_sheet("Sheet2")
book = os.path.join(work, "insert.xlsx")
wb.save(book)


def png(w, h):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    raw = b"".join(b"\x00" + bytes(((y * 3) % 256, 90, 160)) * w for y in range(h))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


picture = os.path.join(work, "logo.png")
with open(picture, "wb") as f:
    f.write(png(1280, 960))

errlog = open(os.path.join(work, "stderr.txt"), "w+")
proc, port = start(program, {"HOME": home, "CELLWRIGHT_NO_NATIVE_MENU": "1",
                             "CELLWRIGHT_NO_PREFS": "1"}, errlog)
c = Client(port)


def call(method, params=None):
    a = c.call(method, params or {})
    check(a.get("ok"), "%s %r: %r" % (method, params, a))
    return a.get("result")


def until(pred, timeout=10):
    deadline = time.time() + timeout
    while time.time() < deadline:
        got = pred()
        if got:
            return got
        time.sleep(0.1)
    return None


def doc():
    return c.call("document.inspect")["result"]


def cell(a1):
    return c.call("cell.get", {"cell": a1})["result"]


def shot(name):
    path = os.path.join(work, name + ".png")
    s = call("ui.screenshot", {"path": path})
    check(s and s.get("width", 0) > 0, "screenshot %s" % name)
    return path


def click(a1, shift=False, selection=None):
    """Clicks a cell and waits until the window has handled it (clicks are queued input)."""
    params = {"cell": a1}
    if shift:
        params["shift"] = True
    call("ui.cell.click", params)
    want = selection or a1
    key = "selection" if shift or selection else "activeCell"
    check(until(lambda: doc().get(key) == want), "the click on %s selected %s: %r" % (a1, want, doc().get(key)))


def form(name, values, extra=None):
    params = {"name": name}
    params.update(extra or {})
    call("ui.dialog", params)
    for k, v in values.items():
        call("ui.dialog.set", {"field": k, "value": v})
    return call("ui.dialog.confirm")


call("app.open", {"path": book})
check(until(lambda: c.call("ui.inspect")["result"].get("grid")), "the grid is drawn")

# Insert > Table over A1:C6, selected as a hand does: a click and a shift-click.
click("A1")
click("C6", shift=True, selection="A1:C6")
call("ui.menu.invoke", {"command": "insert.table"})
click("B3")
call("ui.menu.invoke", {"command": "table.totalRow"})
check(until(lambda: cell("A7").get("value") == "Total"), "the total row says Total: %r" % cell("A7"))
check(cell("C7").get("value") == 120, "the total row sums Amount: %r" % cell("C7"))
shot("01-table-total-row")

# New Note on E1, in its form.
click("E1")
form("comment", {"text": "check the west"}, {"threaded": False})

# Insert Hyperlink on E2 to Sheet2!A1, then a click on it goes there.
click("E3")
click("E2")
form("insertLink", {"target": "Sheet2!A1", "text": "to Sheet2"})
check(cell("E2").get("value") == "to Sheet2", "the link shows its text: %r" % cell("E2"))
shot("02-note-and-link")
click("E3")
call("ui.cell.click", {"cell": "E2"})
check(until(lambda: doc().get("activeSheet") == 1 or doc().get("sheet") == "Sheet2"),
      "the click on the link went to Sheet2: %r" % {k: doc().get(k) for k in ("activeSheet", "sheet")})
call("sheet.activate", {"sheet": 0})

# Checkbox on G1:G3, then a click on G2 ticks it.
click("G1")
click("G3", shift=True, selection="G1:G3")
call("ui.menu.invoke", {"command": "insert.checkbox"})
check(cell("G2").get("value") is False, "the empty cell became an unticked box: %r" % cell("G2"))
call("ui.cell.click", {"cell": "G2"})
check(until(lambda: cell("G2").get("value") is True), "the click ticked G2: %r" % cell("G2"))

# Pictures: the picture form with the file's path, at I3.
click("I3")
form("insertPicture", {"path": picture})

# A highlight rule: greater than 25 in Amount, light red.
click("C2")
click("C6", shift=True, selection="C2:C6")
form("cfQuick", {"value": "25"}, {"type": "cellIs", "operator": "greaterThan"})
shot("03-checkboxes-picture-rule")

# Ctrl+S saves over the opened file.
call("ui.key", {"key": "S", "ctrl": True})
check(until(lambda: not doc().get("dirty", True) or
            not c.call("ui.inspect")["result"]["documents"][0]["dirty"]),
      "Ctrl+S saved the workbook")
time.sleep(0.5)
shot("04-saved")
call("app.quit")
proc.wait(30)

read = subprocess.run(["/usr/bin/python3", "-c", """
import openpyxl,sys
wb=openpyxl.load_workbook(sys.argv[1]); ws=wb['Sheet1']
t=list(ws.tables.values())[0]
print('table', t.ref, t.totalsRowCount)
print('totals', ws['A7'].value, ws['C7'].value)
print('note', ws['E1'].comment.text if ws['E1'].comment else None)
h=ws['E2'].hyperlink
print('link', (h.location or h.target) if h else None)
print('checks', ws['G1'].value, ws['G2'].value, ws['G3'].value)
a=ws._images[0].anchor._from if ws._images else None
print('picture', a.col if a else None, a.row if a else None)
for rng, rules in ws.conditional_formatting._cf_rules.items():
  for r in rules: print('rule', rng.sqref, r.type, r.operator, r.formula)
""", book], capture_output=True, text=True)
out = read.stdout + read.stderr
print(out, flush=True)
for want in ("table A1:C7 1", "totals Total =SUBTOTAL(109,Table1[Amount])", "note check the west",
             "link Sheet2!A1", "checks True True False", "picture 8 2",
             "rule C2:C6 cellIs greaterThan ['25']"):
    check(want in out, "openpyxl reads %r" % want)

profile = os.path.join(work, "lo-profile")
subprocess.run(["/usr/bin/soffice", "-env:UserInstallation=file://" + profile, "--headless",
                "--convert-to", "csv", "--outdir", work, book], capture_output=True)
csv_path = os.path.join(work, "insert.csv")
csv = open(csv_path).read() if os.path.exists(csv_path) else ""
check("Total,,120" in csv, "LibreOffice's export has the totals: %r" % csv)

if failures:
    sys.exit("%d checks failed" % len(failures))
print("insert path: all checks passed")
