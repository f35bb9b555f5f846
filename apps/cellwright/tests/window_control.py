"""plotvane-data driven over its control channel by a real client, under a virtual display.

Usage: window_control.py PROGRAM WORKDIR. Starts the program with the control channel on port
0 (the bound port comes from its log), two device pixels per point and a fresh home folder,
then checks the wire behaviour, opening an openpyxl workbook, editing a cell, screenshots
against ImageMagick's capture of the same window, and that quitting (app.quit, SIGTERM)
exits 0 after writing the preference files. Exits non-zero on the first failure."""
import base64
import json
import os
import shutil
import signal
import socket
import subprocess
import sys
import time
import zipfile

import cellwright_control
from cellwright_control import Client, png_size, wait_for

program, work = sys.argv[1], sys.argv[2]
shutil.rmtree(work, ignore_errors=True)
os.makedirs(work)
home = os.path.join(work, "home")
os.makedirs(home)
failures = []


def check(cond, what):
    if not cond:
        failures.append(what)
        print("FAIL:", what, flush=True)


def start(extra_env=None):
    env = {"HOME": home, "CELLWRIGHT_PIXELS_PER_POINT": "2", "CELLWRIGHT_NO_PREFS": None}
    env.update(extra_env or {})
    errlog = open(os.path.join(work, "stderr-%d.txt" % time.time_ns()), "w+")
    proc, port = cellwright_control.start(program, env, errlog)
    return proc, port, errlog


proc, port, errlog = start()

# HTTP is refused with its line and the connection closes.
s = socket.create_connection(("127.0.0.1", port))
s.sendall(b"GET / HTTP/1.1\r\nHost: localhost\r\n\r\n")
got = b""
while True:
    c = s.recv(4096)
    if not c:
        break
    got += c
check(got == b'{"error":"HTTP is not served here: this port takes JSON lines; closing the connection","ok":false}\n',
      "HTTP refusal: %r" % got)

c = Client(port)
c.s.sendall(b'{"method":"nope","id":7}\r\n\r\n   \n')
check(c.line() == {"error": "unknown method `nope`", "id": 7, "ok": False}, "unknown method")

# A workbook written by openpyxl opens and reads back.
import openpyxl
wb = openpyxl.Workbook()
wb.active["A1"] = 41
wb.active["B2"] = "peer"
book = os.path.join(work, "peer.xlsx")
wb.save(book)
a = c.call("app.open", {"path": book})
check(a == {"id": c.n, "ok": True, "result": {"title": "peer.xlsx"}}, "app.open: %r" % a)
a = c.call("cell.get", {"cell": "B2"})
check(a["ok"] and "peer" in json.dumps(a["result"]), "cell.get B2: %r" % a)
check(c.call("app.open", {})["error"] == "missing `path`", "app.open without path")

# Editing through the in-cell editor.
check(c.call("ui.edit.begin", {"text": "12"})["ok"], "edit.begin")
ins = c.call("ui.inspect")["result"]
check(ins["editor"] is not None and ins["editor"]["text"] == "12" and ins["editor"]["cell"] == "A1", "editor: %r" % ins["editor"])
check(c.call("ui.edit.commit")["ok"], "edit.commit")
a = c.call("cell.get", {"cell": "A1"})
check(a["ok"] and a["result"].get("value") in (12, 12.0), "cell.get A1 after the edit: %r" % a)
check(c.call("ui.edit.text", {"text": "x"})["error"] == "not editing", "edit.text without an edit")

ins = c.call("ui.inspect")["result"]
check(sorted(ins) == sorted(["ui", "window", "grid", "scroll", "editor", "dialog", "backstage", "message",
                             "selectedChart", "queuedInput", "mode", "documents", "activeDocument", "perf", "solver"]),
      "snapshot keys: %r" % sorted(ins))
check(ins["mode"] == "Ready" and ins["documents"][ins["activeDocument"]]["title"] == "peer.xlsx", "snapshot: %r" % ins)

# The grid: a click on B2, typed text and Enter store the value, through the control channel's
# synthetic input and through the X server's (xdotool).
gx, gy, gw, gh = ins["grid"]
a = c.call("ui.cell.click", {"cell": "B2"})
check(a["ok"], "ui.cell.click B2: %r" % a)
if a["ok"]:
    px, py = a["result"]["x"], a["result"]["y"]
    check(gx < px < gx + gw and gy < py < gy + gh, "B2's centre lies in the cell area: %r %r" % (a, ins["grid"]))
    # The grid's own hit test puts the answered point in B2: the click there selects B2, and
    # the point lies between A1's and C3's.
    sel = wait_for(lambda: c.call("document.inspect"), lambda r: r["ok"] and r["result"].get("activeCell") == "B2")
    check(sel["ok"] and sel["result"].get("activeCell") == "B2", "the click at B2's point selects B2: %r" % sel)
    a1, c3 = c.call("ui.cell.click", {"cell": "A1"}), c.call("ui.cell.click", {"cell": "C3"})
    check(a1["result"]["x"] < px < c3["result"]["x"] and a1["result"]["y"] < py < c3["result"]["y"],
          "B2's point lies between A1's and C3's: %r %r %r" % (a1, a, c3))
    c.call("ui.cell.click", {"cell": "B2"})
    wait_for(lambda: c.call("document.inspect"), lambda r: r["ok"] and r["result"].get("activeCell") == "B2")
c.call("ui.text", {"text": "12"})
c.call("ui.key", {"key": "Enter"})
got = wait_for(lambda: c.call("cell.get", {"cell": "B2"}), lambda r: r["ok"] and r["result"].get("value") in (12, 12.0))
check(got["ok"] and got["result"].get("value") in (12, 12.0), "B2 typed through the grid: %r" % got)
wid = subprocess.run(["xdotool", "search", "--class", "com.plotvane.cellwright"], capture_output=True, text=True).stdout.split()
if wid:
    cc = c.call("ui.cell.click", {"cell": "C3"})
    if cc["ok"]:
        cellwright_control.input_taken(c)
        # The window is two device pixels per point; xdotool speaks pixels.
        x, y = round(cc["result"]["x"] * 2), round(cc["result"]["y"] * 2)
        subprocess.run(["xdotool", "mousemove", "--window", wid[0], str(x), str(y), "click", "1"], check=True)
        time.sleep(0.3)
        subprocess.run(["xdotool", "type", "--window", wid[0], "--delay", "30", "34"], check=True)
        subprocess.run(["xdotool", "key", "--window", wid[0], "Return"], check=True)
        got = wait_for(lambda: c.call("cell.get", {"cell": "C3"}), lambda r: r["ok"] and r["result"].get("value") in (34, 34.0))
        check(got["ok"] and got["result"].get("value") in (34, 34.0), "C3 typed with xdotool: %r" % got)
c.call("ui.screenshot", {"path": os.path.join(work, "grid.png")})
check(c.call("ui.key", {"key": "nope"})["error"] == "unknown or missing `key`", "unknown key")
check(c.call("command", {"command": "view.darkMode"})["ok"], "a window command through `command`")
check(c.call("view.darkMode")["error"] == "unknown method `view.darkMode`", "a window command as a method")

# Screenshots: inline at two pixels per point, and to a file.
win_w, win_h = ins["window"]
a = c.call("ui.screenshot")
check(a["ok"], "inline screenshot: %r" % a)
if a["ok"]:
    data = base64.b64decode(a["result"]["base64"])
    check(png_size(data) == (a["result"]["width"], a["result"]["height"]), "inline PNG size")
    check(a["result"]["width"] == round(win_w * 2) and a["result"]["height"] == round(win_h * 2),
          "screenshot is the window times two: %r vs %r" % ((a["result"]["width"], a["result"]["height"]), (win_w, win_h)))
shot = os.path.join(work, "shot.png")
a = c.call("ui.screenshot", {"path": shot})
check(a["ok"] and a["result"]["path"] == shot and os.path.exists(shot), "file screenshot: %r" % a)
bad = c.call("ui.screenshot", {"path": os.path.join(work, "missing", "x.png")})
check(not bad["ok"] and "No such file" in bad["error"], "screenshot into a missing folder: %r" % bad)
if a["ok"]:
    wid = subprocess.run(["xdotool", "search", "--class", "com.plotvane.cellwright"], capture_output=True, text=True).stdout.split()
    check(len(wid) >= 1, "xdotool finds the window")
    if wid:
        theirs = os.path.join(work, "import.png")
        subprocess.run(["import", "-window", wid[0], theirs], check=True)
        diff = subprocess.run(["compare", "-metric", "AE", "-fuzz", "10%", shot, theirs, "null:"],
                              capture_output=True, text=True)
        size = subprocess.run(["identify", "-format", "%w %h", theirs], capture_output=True, text=True).stdout
        check(size.strip() == "%d %d" % (a["result"]["width"], a["result"]["height"]), "import size %s" % size)
        pixels = float((diff.stderr or "0").split()[0]) if diff.stderr.strip() else 0.0
        check(pixels < 0.01 * a["result"]["width"] * a["result"]["height"],
              "screenshot matches the window's capture (%s differing pixels)" % diff.stderr.strip())

# An open that happens with a warning (a PivotTable without its cache, kept as plain cells)
# answers ok with the warning beside the title and leaves no message box; one that fails
# answers its error.
wb = openpyxl.Workbook()
wb.active["A1"] = 73
warned = os.path.join(work, "warned.xlsx")
wb.save(warned)
with zipfile.ZipFile(warned, "a") as z:
    z.writestr("xl/worksheets/_rels/sheet1.xml.rels",
               '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
               '<Relationship Id="rIdP" Target="../pivotTables/pivotTable1.xml" Type='
               '"http://schemas.openxmlformats.org/officeDocument/2006/relationships/pivotTable"/>'
               '</Relationships>')
    z.writestr("xl/pivotTables/pivotTable1.xml", "<pivotTableDefinition/>")
a = c.call("app.open", {"path": warned})
r = a.get("result") or {}
check(a.get("ok") is True and r.get("title") == "warned.xlsx"
      and any("kept as plain cells" in w for w in r.get("warnings", [])), "app.open with a warning: %r" % a)
check(c.call("ui.inspect")["result"]["message"] is None, "app.open leaves no message box")
a = c.call("cell.get", {"cell": "A1"})
check(a["ok"] and a["result"].get("value") in (73, 73.0), "the warned workbook is open: %r" % a)
a = c.call("app.open", {"path": os.path.join(work, "no such book.xlsx")})
check(a.get("ok") is False and "error" in a and "result" not in a, "app.open of a missing file: %r" % a)

# A save that warns leaves its message box up; the open after it answers what it met itself,
# not the save's warning. A 3-D chart loses its look on reading, which the save names.
import openpyxl.chart
wb = openpyxl.Workbook()
for v in (1, 2, 3):
    wb.active.append([v])
bars = openpyxl.chart.BarChart3D()
bars.add_data(openpyxl.chart.Reference(wb.active, min_col=1, min_row=1, max_row=3))
wb.active.add_chart(bars, "C1")
lossy = os.path.join(work, "lossy.xlsx")
wb.save(lossy)
c.call("app.open", {"path": lossy})
a = c.call("app.save", {"path": os.path.join(work, "lossy saved.xlsx")})
check(a.get("ok") is True and "3-D" in " ".join(a["result"].get("warnings", [])), "a save that warns: %r" % a)
plain = os.path.join(work, "plain.xlsx")
openpyxl.Workbook().save(plain)
a = c.call("app.open", {"path": plain})
check(a.get("ok") is True and "warnings" not in a.get("result", {}),
      "an open after a save that warned answers no warning: %r" % a)

# A peer of another user is closed without an answer.
if os.getuid() == 0:
    other = subprocess.run(["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", sys.executable, "-c",
                            "import socket,sys\ns=socket.create_connection(('127.0.0.1',%d))\n"
                            "s.sendall(b'{\"method\":\"ui.inspect\"}\\n')\n"
                            "try:\n  d=s.recv(100)\nexcept ConnectionResetError:\n  d=b''\nprint(repr(d))" % port],
                           capture_output=True, text=True)
    check(other.stdout.strip() == "b''", "a peer of another uid is closed: %r %r" % (other.stdout, other.stderr))

# app.quit exits 0 and writes both preference files.
check(c.call("ui.set", {"animations": False})["result"]["animations"] is False, "ui.set")
c.call("app.quit")
code = proc.wait(30)
check(code == 0, "app.quit exit status %r" % code)
cfg = os.path.join(home, "Library", "Application Support", "Cellwright")
for name in ("ui.json", "prefs.json"):
    p = os.path.join(cfg, name)
    check(os.path.exists(p), name + " written")
ui = json.load(open(os.path.join(cfg, "ui.json")))
check(list(ui)[0] == "dark" and ui["animations"] is False, "ui.json content: %r" % ui)
check(open(os.path.join(cfg, "ui.json")).read().startswith('{\n  "dark": '), "ui.json pretty-printed")
errlog.seek(0)
check("sheet: on_exit (the app was quit)" in errlog.read(), "the exit line")

# SIGTERM quits the same way and the preferences written before are read back.
for name in ("ui.json", "prefs.json"):
    os.remove(os.path.join(cfg, name))
proc, port, errlog = start()
c = Client(port)
c.call("ui.inspect")
proc.send_signal(signal.SIGTERM)
code = proc.wait(30)
check(code == 0, "SIGTERM exit status %r" % code)
check(all(os.path.exists(os.path.join(cfg, n)) for n in ("ui.json", "prefs.json")), "files after SIGTERM")
logs = os.listdir(os.path.join(cfg, "logs"))
check("cellwright.log" in logs and "cellwright.1.log" in logs, "log files rotated: %r" % logs)

print("window control: %d failures" % len(failures))
sys.exit(1 if failures else 0)
