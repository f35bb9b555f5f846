"""While a file panel is up the window keeps answering its control channel, in the real program
under a window manager with real clicks.

Usage: panel_serves.py PROGRAM WORKDIR. A stand-in for zenity first on the search path notes
that it is up and answers a path only once the script lets it. File › Save As › Browse… is
clicked for real; while the panel waits, ui.inspect answers at once, cell.get reads the typed
cell, and a command that would change the workbook is refused with a
message instead of waiting; once the panel answers, the workbook is saved where it said and
openpyxl reads the cell back. A second panel is then left up and app.quit over the channel
ends the program, the panel closed with it. Exits non-zero after the last check when any
failed."""
import os
import stat
import subprocess
import time

import sys

from cellwright_control import person_walk, stop, until, wait_until

program, work = sys.argv[1], sys.argv[2]
bin_dir = os.path.join(os.path.dirname(work.rstrip("/")), os.path.basename(work.rstrip("/")) + "-bin")
os.makedirs(bin_dir, exist_ok=True)
up, answer = os.path.join(bin_dir, "panel-up"), os.path.join(bin_dir, "panel-answer")
for f in (up, answer):
    if os.path.exists(f):
        os.remove(f)
zenity = os.path.join(bin_dir, "zenity")
with open(zenity, "w") as f:
    # Up until the script writes the answer (a minute at most, should the script stop first);
    # then it prints it, as the real panel prints the chosen path.
    f.write('#!/bin/sh\necho $$ > "%s"\nn=0\nwhile [ ! -s "%s" ] && [ $n -lt 1200 ]; do sleep 0.05; n=$((n+1)); done\n'
            'cat "%s"\nrm -f "%s" "%s"\n' % (up, answer, answer, up, answer))
os.chmod(zenity, os.stat(zenity).st_mode | stat.S_IXUSR)
os.environ["PATH"] = bin_dir + os.pathsep + os.environ["PATH"]

work, check, c, x, ui = person_walk()


def open_save_panel(what):
    """File › Save As › Browse… clicked for real, until the stand-in panel is up."""
    ui.click_button("File")
    wait_until(lambda: ui.inspect().get("backstage") == "home", "the File view " + what, 10)
    ui.click_button("Save As")
    wait_until(lambda: ui.inspect().get("backstage") == "saveAs", "the Save As page " + what, 10)
    ui.shot("save-as-page.png")
    ui.click_button("Browse…")
    wait_until(lambda: os.path.exists(up), "the save panel up " + what, 20)


ui.must("cell.set", {"cell": "B2", "input": "1234"})
open_save_panel("first")

# The panel is up and no frame runs: every call must still be answered, and soon.
c.s.settimeout(10)
try:
    t0 = time.monotonic()
    got = c.call("ui.inspect")
    check(got.get("ok") and got["result"].get("documents") == [{"dirty": True, "title": "Book1"}],
          "ui.inspect answers while the panel is up: %r" % str(got)[:200])
    check(time.monotonic() - t0 < 5, "ui.inspect is answered at once: %.1f s" % (time.monotonic() - t0))
    got = c.call("cell.get", {"cell": "B2"})
    check(got.get("result", {}).get("value") == 1234, "cell.get reads B2 meanwhile: %r" % str(got)[:200])
    got = c.call("engine.execute", {"command": "cell.set", "params": {"cell": "C3", "input": "9"}})
    check(not got.get("ok") and "file panel" in str(got.get("error")),
          "a change asked meanwhile is refused, saying why: %r" % got)
    got = c.call("ui.cell.click", {"cell": "D4"})
    check(not got.get("ok"), "the channel's clicks are refused meanwhile too: %r" % got)
except OSError as e:
    stop("the window did not answer while the panel was up: %r" % e)
c.s.settimeout(70)

saved = os.path.join(work, "served.xlsx")
with open(answer, "w") as f:
    f.write(saved + "\n")
check(until(lambda: os.path.exists(saved), 20), "the answered panel's path is saved: %s" % saved)
check(until(lambda: ui.inspect().get("documents") == [{"dirty": False, "title": "served.xlsx"}], 10),
      "the panel answered, the window shows the saved workbook: %r" % ui.inspect().get("documents"))
check(ui.run("cell.set", {"cell": "C4", "input": "7"}).get("ok"), "a change is taken again")
check(ui.value("C3") is None, "the refused change was not made: %r" % ui.value("C3"))
if os.path.exists(saved):
    back = subprocess.run(["/usr/bin/python3", "-c", "import sys, openpyxl; "
                           "print(openpyxl.load_workbook(sys.argv[1]).active['B2'].value)", saved],
                          capture_output=True, text=True)
    check(back.stdout.strip() == "1234", "openpyxl reads B2 of the saved file: %r %r"
          % (back.stdout, back.stderr[-300:]))

# A second panel left up: quitting over the channel ends the program and the panel.
ui.must("cell.set", {"cell": "B3", "input": "5"})
open_save_panel("again")
panel_pid = int(open(up).read().strip() or 0)
proc, wm, log, failures = ui.ending
c.s.settimeout(10)
try:
    got = c.call("app.quit")
    check(got.get("ok"), "app.quit is answered while the panel is up: %r" % got)
except OSError as e:
    check(False, "app.quit is answered while the panel is up: %r" % e)
try:
    proc.wait(20)
except subprocess.TimeoutExpired:
    check(False, "the program quits with its panel up")
    proc.kill()


def gone(pid):
    try:
        os.kill(pid, 0)
    except OSError:
        return True
    # A reaped panel may linger as a zombie of its shell for a moment.
    return False


check(panel_pid and until(lambda: gone(panel_pid), 10), "the panel is closed with the program")
wm.terminate()
log.seek(0)
err = log.read()
check("ERROR: AddressSanitizer" not in err and "runtime error:" not in err, "no sanitizer report: %s" % err[-2000:])
if failures:
    print("%d failure(s)" % len(failures))
    raise SystemExit(1)
print("ok")
