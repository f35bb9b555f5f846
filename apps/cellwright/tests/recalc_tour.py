"""Whether every value the window shows is current after each edit, in the real program.

Usage: recalc_tour.py PROGRAM WORKDIR. Three sheets of inputs and formulas (ranges, 3-D
references across the sheets, INDIRECT by sheet name, a defined name) go through structural
edits of rows, columns, cells and sheets, cut and paste, a sort and name changes over the
control channel. After each edit sequence the values the window shows are read and the workbook
is saved; each sequence is undone and the values must be those shown before it. LibreOffice,
recalculating every formula as it loads our saves, must compute the same values. With manual
calculation the real F9 and Shift+F9 keys bring the stale values up to date, and the status
bar's circular-reference notice, looked for in the pixels, stays while a cycle is there and goes
with it. Exits non-zero on any failed check."""
import os
import subprocess
import sys
import time

from cellwright_control import checker, fresh_work, open_person, quit_checked, until

program, work = sys.argv[1], sys.argv[2]
home = fresh_work(work)
failures = []
check = checker(failures)

import openpyxl  # noqa: E402

wm, errlog, proc, c, win, x, w = open_person(program, work, home, check)
w.measure()
SHEETS = ["Sheet1", "Sheet2", "Sheet3"]
AREA = "A1:H12"


def run(command, params=None):
    return w.must(command, params or {})


def shown():
    """What every sheet of the workbook shows in AREA, by sheet name."""
    out = {}
    names = [s["name"] for s in w.doc().get("sheets", [])] or SHEETS
    for name in names:
        a = c.call("sheet.read", {"sheet": name, "range": AREA})
        check(a.get("ok"), "sheet.read %s: %r" % (name, a))
        out[name] = [[plain(v) for v in row] for row in a.get("result", {}).get("values", [])]
    return out


def plain(v):
    """A shown or a peer's value in one form: numbers to 9 significant digits, errors as their
    text, empty as None."""
    if isinstance(v, dict) and "error" in v:
        return v["error"]
    if isinstance(v, bool):
        return v
    if isinstance(v, (int, float)):
        return float("%.9g" % v)
    if v == "":
        return None
    return v


# The inputs: each sheet's A1:B6, scaled by the sheet's number.
for k, name in enumerate(SHEETS):
    if k > 0:
        run("home.insertSheet", {"name": name, "before": k})
    run("sheet.activate", {"sheet": name})
    run("range.setValues", {"range": "A1", "values": [[r * (k + 1), r * 10] for r in range(1, 7)]})
run("sheet.activate", {"sheet": "Sheet1"})
formulas = {
    "D1": "=SUM(A1:A6)", "D2": "=SUM(A3:A4)", "D3": "=A6*2", "D4": "=SUM(Sheet1:Sheet3!A1)",
    "D5": "=INDIRECT(\"Sheet2!A2\")", "D6": "=SUM(Sheet2!A1:A6)", "D7": "=VLOOKUP(5,A1:C6,2,FALSE)",
    "D8": "=D1+D2", "E1": "=SUM(Sheet1:Sheet3!B2:B3)", "E2": "=Sheet3!A5*1", "E3": "=Rate*3",
    "E4": "=COUNT(A:A)",
}
run("formulas.defineName", {"name": "Rate", "refersTo": "=Sheet1!$A$2"})
for cell, f in formulas.items():
    run("cell.set", {"cell": cell, "input": f})
run("sheet.activate", {"sheet": "Sheet2"})
run("cell.set", {"cell": "D1", "input": "=Sheet1!D1+A1"})
run("cell.set", {"cell": "D2", "input": "=SUM(Sheet1!A2:A4)"})
run("sheet.activate", {"sheet": "Sheet1"})

sequences = [
    ("a row inserted inside the ranges", [("home.insertRows", {"rows": "3:3"})]),
    ("the first row deleted", [("home.deleteRows", {"rows": "1:1"})]),
    ("a column inserted before the inputs", [("home.insertColumns", {"cols": "A:A"})]),
    ("an input column deleted", [("home.deleteColumns", {"cols": "B:B"})]),
    ("cells inserted down inside", [("home.insertCells", {"range": "A3:A4", "shift": "down"})]),
    ("cells deleted up", [("home.deleteCells", {"range": "A2", "shift": "up"})]),
    ("cells inserted right", [("home.insertCells", {"range": "A5", "shift": "right"})]),
    ("a sheet inserted inside the 3-D span",
     [("home.insertSheet", {"name": "Mid", "before": 1}), ("sheet.activate", {"sheet": "Mid"}),
      ("cell.set", {"cell": "A1", "input": "1000"}), ("sheet.activate", {"sheet": "Sheet1"})]),
    ("a sheet inside the span deleted", [("home.deleteSheet", {"sheet": "Sheet2"})]),
    ("the span's last sheet deleted", [("home.deleteSheet", {"sheet": "Sheet3"})]),
    ("a sheet renamed", [("sheet.rename", {"sheet": "Sheet2", "name": "Data"})]),
    ("a sheet moved out of the span", [("sheet.move", {"sheet": "Sheet3", "to": 0})]),
    ("a precedent cut and pasted", [("edit.cut", {"range": "A3:A4"}), ("edit.paste", {"at": "G3"})]),
    ("a formula cut and pasted", [("edit.cut", {"range": "D1"}), ("edit.paste", {"at": "G1"})]),
    ("precedent rows sorted",
     [("data.sort", {"range": "A1:B6", "keys": [{"column": "A", "order": "desc"}]})]),
    ("the name redefined",
     [("formulas.defineName", {"name": "Rate", "refersTo": "=Sheet1!$A$5", "oldName": "Rate"})]),
    ("the name deleted", [("formulas.deleteName", {"name": "Rate"})]),
    ("inputs typed", [("cell.set", {"cell": "A2", "input": "50"}),
                      ("sheet.activate", {"sheet": "Sheet2"}),
                      ("cell.set", {"cell": "A1", "input": "7"}),
                      ("sheet.activate", {"sheet": "Sheet1"})]),
]

saves = []
for n, (what, steps) in enumerate(sequences):
    before = shown()
    for command, params in steps:
        run(command, params)
    after = shown()
    path = os.path.join(work, "step%02d.xlsx" % n)
    run("file.saveAs", {"path": path})
    saves.append((what, path, after))
    # Switching sheets and cutting are no steps of the history.
    undoable = len([1 for command, _ in steps if command not in ("sheet.activate", "edit.cut")])
    run("edit.undo", {"steps": undoable})
    check(shown() == before, "%s, undone: the values shown before come back" % what)
    run("edit.redo", {"steps": undoable})
    check(shown() == after, "%s, redone: the values shown after come back" % what)
    run("edit.undo", {"steps": undoable})

# LibreOffice, set to recalculate xlsx files on loading, computes each save.
profile = os.path.join(work, "profile")
os.makedirs(os.path.join(profile, "user"), exist_ok=True)
with open(os.path.join(profile, "user", "registrymodifications.xcu"), "w") as f:
    f.write('<?xml version="1.0" encoding="UTF-8"?>\n<oor:items '
            'xmlns:oor="http://openoffice.org/2001/registry" '
            'xmlns:xs="http://www.w3.org/2001/XMLSchema" '
            'xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">'
            '<item oor:path="/org.openoffice.Office.Calc/Formula/Load"><prop '
            'oor:name="OOXMLRecalcMode" oor:op="fuse"><value>0</value></prop></item></oor:items>\n')
peer = os.path.join(work, "peer")
os.makedirs(peer, exist_ok=True)
subprocess.run(["timeout", "300", "/usr/bin/soffice", "-env:UserInstallation=file://" + profile,
                "--headless", "--convert-to", "xlsx", "--outdir", peer] + [p for _, p, _ in saves],
               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
for what, path, after in saves:
    got = os.path.join(peer, os.path.basename(path))
    if not os.path.exists(got):
        check(False, "%s: LibreOffice converted our save" % what)
        continue
    book = openpyxl.load_workbook(got, data_only=True)
    check(book.sheetnames == list(after), "%s: LibreOffice reads the sheets %r" % (what, list(after)))
    for name, rows in after.items():
        if name not in book.sheetnames:
            continue
        ws = book[name]
        for r, row in enumerate(rows):
            for col, value in enumerate(row):
                theirs = plain(ws.cell(row=r + 1, column=col + 1).value)
                check(theirs == value, "%s: %s!%s%d shows %r, LibreOffice computes %r" %
                      (what, name, chr(65 + col), r + 1, value, theirs))


def value(cell):
    return plain(c.call("cell.get", {"cell": cell})["result"].get("value"))


# Manual calculation: an edit leaves its dependents stale until F9 or Shift+F9, pressed as
# real keys on the window.
run("sheet.activate", {"sheet": "Sheet1"})
run("formulas.calculationOptions", {"mode": "manual"})
run("cell.set", {"cell": "A1", "input": "100"})
check(value("D1") == 21.0, "manual: D1 keeps its value until a calculation (%r)" % value("D1"))
x.tap("F9")
check(until(lambda: value("D1") == 120.0, 10), "F9 recalculates D1 (%r)" % value("D1"))
run("cell.set", {"cell": "A1", "input": "200"})
check(value("D1") == 120.0, "manual: D1 stale again (%r)" % value("D1"))
x.tap("F9", "Shift_L")
check(until(lambda: value("D1") == 220.0, 10), "Shift+F9 recalculates D1 (%r)" % value("D1"))
saved = os.path.join(work, "manual.xlsx")
run("file.saveAs", {"path": saved})
check(openpyxl.load_workbook(saved).calculation.calcMode == "manual",
      "the save keeps manual calculation")
run("formulas.calculationOptions", {"mode": "automatic"})


# Spills: an array typed after another's spill took its room shows #SPILL!, and spills once that
# spill goes, though its anchor lies far to the right of the edited one.
run("cell.set", {"cell": "A20", "input": "=SEQUENCE(1,80)"})
run("cell.set", {"cell": "BZ19", "input": "=SEQUENCE(3)"})
run("cell.set", {"cell": "A22", "input": "=SUM(BZ19#)"})
check(value("BZ19") == "#SPILL!", "the later array is blocked (%r)" % value("BZ19"))
run("cell.set", {"cell": "A20", "input": "5"})
check(value("BZ21") == 3.0 and value("A22") == 6.0,
      "the later array spills once the first one goes (%r, %r)" % (value("BZ21"), value("A22")))
run("edit.undo", {"steps": 1})
check(value("BZ19") == "#SPILL!" and value("BZ20") == 78.0,
      "undone, the first array's spill is back (%r, %r)" % (value("BZ19"), value("BZ20")))


def notice_pixels():
    """The status bar's pixels in the notice's red."""
    time.sleep(0.5)
    px = w.capture()
    red = 0
    for y in range(w.H - 28, w.H - 4):
        for xx in range(0, min(w.W, 700)):
            i = (y * w.W + xx) * 4
            b, g, r = px[i], px[i + 1], px[i + 2]
            if r > 150 and g < 100 and b < 100:
                red += 1
    return red


check(notice_pixels() == 0, "no circular-reference notice before a cycle")
run("cell.set", {"cell": "H1", "input": "=H2+1"})
run("cell.set", {"cell": "H2", "input": "=H1+1"})
check(notice_pixels() > 0, "the circular-reference notice shows")
run("cell.set", {"cell": "H5", "input": "=2*3"})
check(notice_pixels() > 0, "the notice stays after an edit elsewhere")
w.shot("circular.png")
run("edit.undo", {"steps": 2})
check(notice_pixels() == 0, "the notice goes with the undone cycle")
run("edit.redo", {"steps": 1})
check(notice_pixels() > 0, "the notice comes back with the cycle")

quit_checked(c, proc, wm, errlog, check, failures)
