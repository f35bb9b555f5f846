"""Printing and PDF export as a user does them, in the real program under a window manager.

Usage: print_path.py PROGRAM WORKDIR. Stand-ins for zenity (the save panel: it answers the
path named by STANDIN_PICK), lpstat (one printer, Office, the default) and lp (it records
its arguments and the document it is fed) come first on the search path. A workbook written
by openpyxl is opened; Alt, F, E, A (Export as PDF by key tips) writes the PDF where the
panel says; Save As "out.pdf" writes the same bytes; "ui.printSettings" finds the printer
and "ui.printSubmit" hands lp the PDF. Each file passes qpdf --check, pdftotext finds the
cells' texts and pdfinfo as many pages as the print preview lists; pdftoppm's pages are
left in WORKDIR to be looked at. Exits non-zero on the first failure."""
import os
import re
import shutil
import stat
import subprocess
import sys
import time

from cellwright_control import open_window

program, work = sys.argv[1], sys.argv[2]
shutil.rmtree(work, ignore_errors=True)
os.makedirs(work)
home = os.path.join(work, "home")
os.makedirs(home)
bin_dir = os.path.join(work, "bin")
os.makedirs(bin_dir)
failures = []


def check(cond, what):
    if not cond:
        failures.append(what)
        print("FAIL:", what, flush=True)


def stand_in(name, body):
    path = os.path.join(bin_dir, name)
    with open(path, "w") as f:
        f.write("#!/bin/sh\n" + body)
    os.chmod(path, os.stat(path).st_mode | stat.S_IXUSR | stat.S_IXGRP | stat.S_IXOTH)


received = os.path.join(work, "lp-received.pdf")
stand_in("zenity", 'echo "$@" >> "%s/zenity-args.txt"\nprintf "%%s\\n" "$STANDIN_PICK"\n' % work)
stand_in("lpstat", 'echo "printer Office is idle.  enabled since Mon 28 Dec 2026"\n'
                   'echo "system default destination: Office"\n')
stand_in("lp", 'echo "$@" > "%s/lp-args.txt"\ncat > "%s.part" && mv "%s.part" "%s"\n'
               'echo "request id is Office-1 (0 file(s))"\n' % (work, received, received, received))

import openpyxl
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "Sales"
ws.append(["Region", "Units", "Price"])
for i in range(1, 121):
    ws.append(["Region %d" % i, i * 3, i * 1.25])
ws.oddFooter.center.text = "Page &P of &N"
book = os.path.join(work, "sales.xlsx")
wb.save(book)

pick = os.path.join(work, "keytips.pdf")
env = {"HOME": home, "CELLWRIGHT_NO_NATIVE_MENU": "1", "STANDIN_PICK": pick,
       "PATH": bin_dir + os.pathsep + os.environ.get("PATH", "")}
wm, errlog, proc, c, win = open_window(program, work, env)


def keys(*names):
    for k in names:
        subprocess.run(["xdotool", "windowactivate", "--sync", win, "key", "--clearmodifiers", k],
                       capture_output=True)
        time.sleep(0.2)


def until(pred, timeout=15):
    deadline = time.time() + timeout
    while time.time() < deadline:
        got = pred()
        if got:
            return got
        time.sleep(0.1)
    return None


def run(command, params):
    return c.call("engine.execute", {"command": command, "params": params})


def tool(*args):
    return subprocess.run(list(args), capture_output=True, text=True)


def pages_of(path):
    m = re.search(r"Pages:\s+(\d+)", tool("pdfinfo", path).stdout)
    return int(m.group(1)) if m else -1


def check_pdf(path, label, pages):
    check(os.path.exists(path), "%s was written" % label)
    if not os.path.exists(path):
        return
    q = tool("qpdf", "--check", path)
    check(q.returncode == 0 and "No syntax or stream encoding errors" in q.stdout, "%s: qpdf --check: %s" % (label, q.stdout))
    text = tool("pdftotext", path, "-").stdout
    for want in ("Region", "Units", "Region 1", "Region 120", "150", "Page 1 of %d" % pages):
        check(want in text, "%s holds %r" % (label, want))
    check(pages_of(path) == pages, "%s has %d pages: %d" % (label, pages, pages_of(path)))
    stem = os.path.join(work, label)
    tool("pdftoppm", "-r", "72", "-png", path, stem)
    tool("mutool", "draw", "-r", "72", "-o", stem + "-mutool-%d.png", path)


a = c.call("app.open", {"path": book})
check(a.get("ok"), "app.open: %r" % a)
preview = run("file.printPreview", {})
check(preview.get("ok"), "printPreview: %r" % preview)
pages = preview.get("result", {}).get("pages", 0)
check(pages == 3, "121 rows print on 3 Letter pages: %r" % pages)
check(until(lambda: c.call("ui.cell.click", {"cell": "B2"})["ok"]) is not None, "click B2")
check(until(lambda: c.call("document.inspect")["result"].get("activeCell") == "B2"), "B2 selected")

# Export as PDF by key tips: Alt, F (the File view), E (Export), A (PDF).
keys("alt", "f", "e", "a")
check(until(lambda: os.path.exists(pick)) is not None, "Alt F E A wrote the chosen file")
time.sleep(0.3)
zargs = open(os.path.join(work, "zenity-args.txt")).read() if os.path.exists(os.path.join(work, "zenity-args.txt")) else ""
check("--save" in zargs and "sales.pdf" in zargs, "the save panel was asked for sales.pdf: %r" % zargs)
check_pdf(pick, "keytips", pages)

# Save As a .pdf name writes the same bytes.
out = os.path.join(work, "out.pdf")
a = run("file.saveAs", {"path": out})
check(a.get("ok") and a["result"].get("pages") == pages, "Save As out.pdf: %r" % a)
check(os.path.exists(out) and open(out, "rb").read() == open(pick, "rb").read(), "out.pdf has the same bytes")

# The print path: the recording lpstat's printer, then lp receives the PDF.
s = until(lambda: (lambda r: r if r.get("ok") and r["result"].get("ready") else None)(run("ui.printSettings", {})))
check(s is not None and s["result"]["printer"] == "Office", "ui.printSettings found Office: %r" % s)
a = run("ui.printSubmit", {})
check(a.get("ok") and a["result"].get("printing") is True, "ui.printSubmit: %r" % a)
check(until(lambda: os.path.exists(received)) is not None, "lp received the document")
check_pdf(received, "printed", pages)
lp_args = open(os.path.join(work, "lp-args.txt")).read() if os.path.exists(os.path.join(work, "lp-args.txt")) else ""
check("Office" in lp_args, "lp was told the printer: %r" % lp_args)

c.call("app.quit", {})
try:
    proc.wait(timeout=20)
except subprocess.TimeoutExpired:
    proc.kill()
wm.terminate()
if failures:
    print("%d failure(s)" % len(failures))
    sys.exit(1)
print("print path: all checks passed")
