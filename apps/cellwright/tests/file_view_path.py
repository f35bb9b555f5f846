"""The File view as a user goes through it, in the real program under a window manager.

Usage: file_view_path.py PROGRAM WORKDIR. Stand-ins for zenity (the save panel answers the
path written in WORKDIR/pick.txt), lpstat (one printer, Office) and lp (it records the document
it is fed) come first on the search path. A workbook written by openpyxl is opened; A real click on File opens
the File view by a real click on the File button; every page of the navigation column is clicked with real pointer clicks, and
the view is left by Back and by Escape. Save As writes an xlsx that openpyxl reads back, the
CSV export is read back, the PDF export passes qpdf --check with as many pages as the preview,
and Print hands lp the PDF while the toast shows the receipt. Screenshots of the pages are
left in WORKDIR. Exits non-zero on the first failure."""
import csv
import os
import re
import stat
import subprocess
import sys
import time

from cellwright_control import checker, fresh_work, open_window

program, work = sys.argv[1], sys.argv[2]
home = fresh_work(work)
bin_dir = os.path.join(work, "bin")
os.makedirs(bin_dir)
failures = []
check = checker(failures)
pick_file = os.path.join(work, "pick.txt")
received = os.path.join(work, "lp-received.pdf")


def stand_in(name, body):
    path = os.path.join(bin_dir, name)
    with open(path, "w") as f:
        f.write("#!/bin/sh\n" + body)
    os.chmod(path, os.stat(path).st_mode | stat.S_IXUSR | stat.S_IXGRP | stat.S_IXOTH)


stand_in("zenity", 'cat "%s"\n' % pick_file)
stand_in("lpstat", 'echo "printer Office is idle.  enabled since Mon 28 Dec 2026"\n'
                   'echo "system default destination: Office"\n')
stand_in("lp", 'cat > "%s.part" && mv "%s.part" "%s"\necho "request id is Office-9 (1 file(s))"\n'
         % (received, received, received))


def pick(path):
    with open(pick_file, "w") as f:
        f.write(path + "\n")


import openpyxl
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "Sales"
ws.append(["Region", "Units"])
for i in range(1, 81):
    ws.append(["Region %d" % i, i * 3])
book = os.path.join(work, "sales.xlsx")
wb.save(book)

env = {"HOME": home, "CELLWRIGHT_NO_NATIVE_MENU": "1",
       "PATH": bin_dir + os.pathsep + os.environ.get("PATH", "")}
wm, errlog, proc, c, win = open_window(program, work, env)


def until(pred, timeout=15):
    deadline = time.time() + timeout
    while time.time() < deadline:
        got = pred()
        if got:
            return got
        time.sleep(0.1)
    return None


def inspect():
    return c.call("ui.inspect", {})["result"]


def keys(*names):
    for k in names:
        subprocess.run(["xdotool", "windowactivate", "--sync", win, "key", "--clearmodifiers", k],
                       capture_output=True)
        time.sleep(0.25)


def click(label, nth=0):
    """A real click at the centre of the control of that name (the nth of that name)."""
    found = until(lambda: [x for x in c.call("ui.controls")["result"]["controls"] if x["label"] == label][nth:])
    check(found, "a control %r is shown" % label)
    if not found:
        return
    x, y, w, h = found[0]["rect"]
    subprocess.run(["xdotool", "mousemove", "--window", win, str(int(x + w / 2)), str(int(y + h / 2)),
                    "click", "1"], capture_output=True)
    time.sleep(0.4)


def page():
    return inspect()["backstage"]


def shot(name):
    c.call("ui.screenshot", {"path": os.path.join(work, name + ".png")})


a = c.call("app.open", {"path": book})
check(a.get("ok"), "app.open: %r" % a)
check(until(lambda: c.call("ui.cell.click", {"cell": "B2"})["ok"]) is not None, "click B2")
# The channel answers a click once it is queued; the real click on File waits until it has
# landed, or it could fall on the File view's navigation column.
check(until(lambda: c.call("document.inspect")["result"].get("activeCell") == "B2"), "B2 selected")
click("File")
check(until(lambda: page() == "home"), "File opens the File view on Home: %r" % page())
for label, name in [("New", "new"), ("Open", "open"), ("Info", "info"), ("Save As", "saveAs"),
                    ("Print", "print"), ("Export", "export"), ("Options", "options"), ("Home", "home")]:
    click(label)
    check(until(lambda: page() == name), "%s shows %s: %r" % (label, name, page()))
    shot("page-" + name)
click("Back")
check(until(lambda: page() is None), "Back leaves the File view")
click("File")
check(until(lambda: page() == "home"), "File again")
keys("Escape")
check(until(lambda: page() is None), "Escape leaves the File view")

# Save As an xlsx through the save panel; openpyxl reads it back.
saved = os.path.join(work, "copy.xlsx")
pick(saved)
click("File")
click("Save As")
click("Browse…")
check(until(lambda: os.path.exists(saved)), "Save As wrote copy.xlsx")
check(until(lambda: page() is None), "Save As closed the File view")
if os.path.exists(saved):
    back = openpyxl.load_workbook(saved)
    check(back.active["A81"].value == "Region 80" and back.active["B81"].value == 240,
          "openpyxl reads the saved cells: %r" % (back.active["A81"].value,))

# CSV: a chosen .txt name is written as .csv and reads back.
pick(os.path.join(work, "sales.txt"))
click("File")
click("Export")
click("CSV (Comma delimited)")
out_csv = os.path.join(work, "sales.csv")
check(until(lambda: os.path.exists(out_csv)), "the CSV export wrote sales.csv")
if os.path.exists(out_csv):
    rows = list(csv.reader(open(out_csv, encoding="utf-8-sig")))
    check(rows[0] == ["Region", "Units"] and rows[80] == ["Region 80", "240"], "CSV rows: %r" % rows[:2])

# PDF: qpdf is content and the pages are those of the preview.
pdf = os.path.join(work, "report.pdf")
pick(pdf)
click("File")
click("Export")
click("Create PDF")
check(until(lambda: os.path.exists(pdf)), "Create PDF wrote report.pdf")
preview = c.call("engine.execute", {"command": "file.printPreview", "params": {}})
pages = preview.get("result", {}).get("pages")
q = subprocess.run(["qpdf", "--check", pdf], capture_output=True, text=True)
check(q.returncode == 0, "qpdf --check: %s" % q.stdout)
info = subprocess.run(["pdfinfo", pdf], capture_output=True, text=True).stdout
m = re.search(r"Pages:\s+(\d+)", info)
check(m and int(m.group(1)) == pages, "pdfinfo pages %r match the preview's %r" % (m and m.group(1), pages))

# Print: the recording lp gets the PDF and the toast shows the receipt.
click("File")
click("Print")
check(until(lambda: c.call("engine.execute", {"command": "ui.printSettings", "params": {}})["result"]["ready"]),
      "the Print page found the printer")
time.sleep(0.3)
shot("print-ready")
click("Print", 1)
check(until(lambda: os.path.exists(received)), "lp received the document")
toast = until(lambda: c.call("ui.controls")["result"]["toast"])
check(toast == "Print job submitted: request id is Office-9 (1 file(s))", "toast: %r" % toast)
if os.path.exists(received):
    check(subprocess.run(["qpdf", "--check", received], capture_output=True).returncode == 0,
          "the printed PDF passes qpdf --check")

c.call("app.quit", {})
try:
    proc.wait(timeout=20)
except subprocess.TimeoutExpired:
    proc.kill()
wm.terminate()
if failures:
    print("%d failure(s)" % len(failures))
    sys.exit(1)
print("file view path: all checks passed")
