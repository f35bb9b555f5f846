"""plotvane-data's dialogs driven by a real client over the control channel, under a virtual
display.

Usage: dialogs_control.py PROGRAM WORKDIR. Opens every dialog id with "ui.dialog", confirms the
form dialogs with "ui.dialog.confirm" and reads the engine's journal for the parameters that
ran; drives Paste Special, Escape and Search Commands by synthesised keys; applies Format Cells
to a workbook written by openpyxl and reads the saved style back with openpyxl; and keeps
screenshots of Format Cells' Border tab, Find and Replace and Sort in the light and the dark
theme, one compared with ImageMagick's capture of the same window. Exits non-zero on the first failure."""
import json
import os
import shutil
import subprocess
import sys
import time

import openpyxl

from cellwright_control import Client, start

program, work = sys.argv[1], sys.argv[2]
shutil.rmtree(work, ignore_errors=True)
os.makedirs(os.path.join(work, "home"))
failures = []


def check(cond, what):
    if not cond:
        failures.append(what)
        print("FAIL:", what, flush=True)


errlog = open(os.path.join(work, "stderr.txt"), "w+")
proc, port = start(program, {"HOME": os.path.join(work, "home"), "CELLWRIGHT_NO_PREFS": "1"},
                   errlog)
client = Client(port)
call = client.call


def frames(k=4):
    # Synthesised input lands in the next frames; a few round trips let them pass.
    for _ in range(k):
        call("ui.inspect")
        time.sleep(0.03)


def dialog():
    return call("ui.inspect")["result"]["dialog"]


def journal_last():
    entries = call("engine.journal")["result"]
    return entries[-1] if entries else None


# ---- every id through "ui.dialog", the form dialogs confirmed
ids = [c["id"] for c in call("engine.commands")["result"] if c["id"] == "ui.dialog"]
check(ids == ["ui.dialog"], "ui.dialog is listed among the commands")
check(call("ui.dialog.set", {"field": "x"})["error"] == "no dialog is open", "set without a dialog")
check(call("ui.dialog.confirm")["error"] == "no dialog is open", "confirm without a dialog")

a = call("ui.dialog", {"name": "insertCells"})
check(a["result"] == {"dialog": "insertCells"}, "open insertCells: %r" % a)
check(call("ui.dialog.set", {"value": 1})["error"] == "missing `field`", "set without a field")
a = call("ui.dialog.set", {"field": "shift", "value": "right"})
check(a["result"] == {"shift": "right"}, "set answers the values: %r" % a)
a = call("ui.dialog.confirm")
check(a["ok"], "confirm insertCells: %r" % a)
check(journal_last() == {"command": "home.insertCells", "params": {"shift": "right"}},
      "journal after insertCells: %r" % journal_last())

# Column lists and delimiters travel in the form their commands read.
for cell, value in (("A1", "k"), ("A2", "k"), ("B1", "1"), ("B2", "2")):
    call("cell.set", {"cell": cell, "value": value})
call("selection.set", {"cell": "A1:B2"})
call("ui.dialog", {"name": "removeDuplicates"})
call("ui.dialog.set", {"field": "header", "value": False})
call("ui.dialog.set", {"field": "columnsText", "value": " a "})
a = call("ui.dialog.confirm")
check(a["ok"], "remove duplicates with a column list: %r" % a)
check(journal_last() == {"command": "data.removeDuplicates",
                         "params": {"columns": ["A"], "columnsText": " a ", "header": False}},
      "removeDuplicates sent columns: %r" % journal_last())

# Goal Seek's OK seeks on the engine and writes the value found, one undo step.
call("cell.set", {"cell": "D1", "value": "1"})
call("cell.set", {"cell": "D2", "value": "=D1*2"})
call("selection.set", {"cell": "D2"})
call("ui.dialog", {"name": "goalSeek"})
check(dialog()["values"]["set"] == "D2", "goal seek is seeded with the active cell: %r" % dialog())
call("ui.dialog.set", {"field": "to", "value": "10"})
call("ui.dialog.set", {"field": "changing", "value": "D1"})
a = call("ui.dialog.confirm")
check(a.get("result") == {"converged": True, "iterations": 3, "result": 10, "value": 5},
      "goal seek found 5: %r" % a)
check(journal_last()["command"] == "data.goalSeek", "goal seek ran: %r" % journal_last())
check(call("cell.get", {"cell": "D1"})["result"]["value"] == 5, "D1 holds the value found")
check(call("edit.undo")["result"]["undone"] == "Goal Seek", "goal seek is one undo step")

call("ui.dialog", {"name": "sort"})
check(call("ui.dialog.confirm")["error"] == "this dialog has no OK command; drive it with its own commands",
      "sort has no OK command")
check(dialog()["name"] == "sort", "sort stays open")
call("ui.dialog.cancel")
check(dialog() is None, "cancel closes")
check(call("ui.dialog.cancel")["ok"], "cancel without a dialog")

opened = {}
for name in ["insertCells", "insertPaste", "deleteCells", "rowHeight", "columnWidth", "defaultWidth",
             "renameSheet", "moveSheet", "unhideSheet", "series", "goToSpecial", "pasteSpecial",
             "removeDuplicates", "textToColumns", "subtotal", "forecastSheet", "protectSheet",
             "unprotectSheet", "protectWorkbook", "unprotectWorkbook", "allowEditRanges", "openPassword",
             "insertLink", "openLink", "insertPicture", "sparkline", "defineName", "comment", "chartTitle",
             "pivotCalculatedField", "cfQuick", "pageSetup", "headerFooter", "zoom", "dataValidation",
             "find", "goTo", "sort", "about", "start", "macros", "journal", "evaluateFormula",
             "saveChanges", "formatCells", "nameManager", "manageRules", "insertFunction",
             "commandSearch", "agents", "pickList", "saveCopy", "statistics", "accessibility",
             "errorChecking", "spelling", "selectData", "recommendedCharts", "solver", "solverResults",
             "goalSeek", "analysisToolPak", "watch", "formatChart", "selectionPane", "comments"]:
    a = call("ui.dialog", {"name": name})
    opened[name] = a["result"]["dialog"]
    call("ui.message.dismiss")
    call("ui.dialog.cancel")
check(opened["comment"] == "comment" and opened["zoom"] == "zoom", "form dialogs open under their ids")
check(all(opened[k] is None for k in ("watch", "formatChart", "selectionPane", "comments", "selectData")),
      "panes, commands and a chartless Select Data open no dialog: %r" % opened)
check(sum(v is not None for v in opened.values()) >= 60, "the table opens: %r" % opened)
check(call("ui.dialog", {"name": "Zoom"})["result"]["dialog"] is None, "ids are matched exactly")
a = call("ui.dialog", {"name": "comment", "threaded": False})
check(a["result"]["dialog"] == "note", "a note: %r" % a)

# Passwords typed into a dialog are not echoed.
call("ui.dialog", {"name": "protectSheet"})
a = call("ui.dialog.set", {"field": "password", "value": "s3cret"})
check("s3cret" not in json.dumps(a) and "s3cret" not in json.dumps(call("ui.inspect")), "password masked: %r" % a)
call("ui.dialog.cancel")

# ---- the window path by synthesised input
call("ui.dialog", {"name": "pasteSpecial"})
frames()
for key in ("C", "E", "E", "F", "T", "V"):
    call("ui.key", {"key": key})
    frames(2)
v = dialog()["values"]
check(v.get("what") == "values" and v.get("transpose") is False, "Paste Special letters: %r" % v)
call("ui.key", {"key": "E", "repeat": 3})
frames(3)
check(dialog()["values"].get("transpose") is True, "a held E toggles once: %r" % dialog()["values"])
call("ui.key", {"key": "Escape"})
frames()
check(dialog() is None, "Escape closes Paste Special")

call("ui.dialog", {"name": "commandSearch"})
frames()
call("ui.text", {"text": "freeze"})
frames()
check(dialog()["search"] == "freeze", "typing goes to the query: %r" % dialog())
call("ui.key", {"key": "Escape"})
frames()
check(dialog() is None, "Escape closes Search Commands")

# ---- Format Cells on a workbook written by openpyxl
book = os.path.join(work, "peer.xlsx")
wb = openpyxl.Workbook()
wb.active["A1"] = 1234.5
wb.active["B1"] = "text"
wb.save(book)
check(call("app.open", {"path": book})["ok"], "open the openpyxl workbook")
call("selection.set", {"cell": "A1"})
call("ui.dialog", {"name": "formatCells", "tab": "Font"})
frames()
style = dialog()["values"]["style"]
style["font"]["bold"] = True
style["num_fmt"] = "0.00%"
style["borders"]["top"]["style"] = "Thick"
call("ui.dialog.set", {"field": "style", "value": style})
frames()
before = len(call("engine.journal")["result"])
call("ui.key", {"key": "Enter"})
frames()
check(dialog() is None, "Enter confirms Format Cells")
entries = call("engine.journal")["result"]
formats = [e for e in entries[before:] if e["command"] == "home.formatCells"]
check(len(formats) == 1, "one home.formatCells ran: %r" % entries[before:])
saved = os.path.join(work, "saved.xlsx")
a = call("app.save", {"path": saved})
check(a["ok"], "save the workbook: %r" % a)
if os.path.exists(saved):
    cell = openpyxl.load_workbook(saved).active["A1"]
    check(cell.font.b and cell.number_format == "0.00%" and cell.border.top.style == "thick",
          "openpyxl reads the new style: bold %r, format %r, top %r" % (cell.font.b, cell.number_format, cell.border.top.style))
else:
    check(False, "the saved workbook exists")

# ---- screenshots of three dialogs in both themes
shots = {}
for dark in (False, True):
    call("ui.set", {"dark": dark})
    for name, params in (("formatCells", {"tab": "Border"}), ("find", {}), ("sort", {})):
        call("ui.dialog", dict(params, name=name))
        frames()
        path = os.path.join(work, "%s-%s.png" % (name, "dark" if dark else "light"))
        a = call("ui.screenshot", {"path": path})
        check(a["ok"] and os.path.exists(path), "screenshot %s: %r" % (path, a))
        shots[(name, dark)] = path
        call("ui.dialog.cancel")
        frames(2)


def mean_gray(path):
    out = subprocess.run(["convert", path, "-gravity", "center", "-crop", "300x200+0-40", "-colorspace", "gray",
                          "-format", "%[fx:mean]", "info:"], capture_output=True, text=True).stdout
    return float(out or "nan")


for name in ("formatCells", "find", "sort"):
    light, dark = mean_gray(shots[(name, False)]), mean_gray(shots[(name, True)])
    check(light > 0.7 and dark < 0.4, "%s: the dialog is light then dark (%r, %r)" % (name, light, dark))

# The last screenshot against ImageMagick's capture of the window, within a small tolerance.
call("ui.dialog", {"name": "sort"})
frames()
mine = os.path.join(work, "sort-now.png")
call("ui.screenshot", {"path": mine})
wid = subprocess.run(["xdotool", "search", "--class", "com.plotvane.cellwright"], capture_output=True,
                     text=True).stdout.split()
if wid:
    theirs = os.path.join(work, "sort-import.png")
    subprocess.run(["import", "-window", wid[0], theirs], check=True)
    diff = subprocess.run(["compare", "-metric", "AE", "-fuzz", "10%", mine, theirs, "null:"],
                          capture_output=True, text=True)
    w, h = map(int, subprocess.run(["identify", "-format", "%w %h", mine], capture_output=True,
                                   text=True).stdout.split())
    pixels = float(diff.stderr.split()[0]) if diff.stderr.strip() else 0.0
    check(pixels < 0.01 * w * h, "the Sort screenshot matches the window's capture (%s)" % diff.stderr.strip())
else:
    check(False, "xdotool finds the window")

call("app.quit")
check(proc.wait(30) == 0, "app.quit exits 0")
if failures:
    raise SystemExit("%d failure(s)" % len(failures))
print("ok")
