"""Closing and quitting the real program with unsaved changes, with real X input.

Usage: save_changes_close.py PROGRAM WORKDIR. Under a window manager (openbox) the program opens
a workbook written by openpyxl; a cell is typed into with real keys and the window's close box
is pressed (Alt+F4, the window manager's close). The Save Changes page must show (its
screenshot is left in WORKDIR to be looked at) and the program keep running; Cancel keeps the
window and the edit; Save writes the file and the program ends, and LibreOffice reopens the file
with the edit. Then Ctrl+Q on an edited workbook and Don't Save end it with the file unchanged,
and a workbook without changes closes at once. The control channel only opens the file and reads
state back. Exits non-zero after the last check when any failed."""
import os
import shutil
import subprocess
import sys
import time

import openpyxl

from cellwright_control import Client, checker, fresh_work, start, window_of, until, wait_until
import xinput

program, work = sys.argv[1], sys.argv[2]
home = fresh_work(work)
failures = []
check = checker(failures)


book = os.path.join(work, "book.xlsx")
wb = openpyxl.Workbook()
wb.active["A1"] = "peer"
wb.save(book)

wm = subprocess.Popen(["openbox"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
x = xinput.Display()
# At 100 % a column is 64 sheet points and a row 20, drawn at 0.8 points each.
COL, ROW = 64 * 0.8, 20 * 0.8


class Run:
    """One start of the program with the workbook open."""

    def __init__(self, name):
        self.log = open(os.path.join(work, "stderr-%s.txt" % name), "w+")
        self.proc, port = start(program, {"HOME": home, "CELLWRIGHT_NO_NATIVE_MENU": "1"}, self.log)
        self.c = Client(port)
        self.win = window_of(self.proc.pid)
        subprocess.run(["xdotool", "windowactivate", "--sync", self.win], capture_output=True)
        a = self.c.call("app.open", {"path": book})
        check(a.get("ok"), "open the workbook: %r" % a)
        wait_until(lambda: self.inspect().get("grid"), "the window's grid drawn", 10)
        ins = self.inspect()
        self.w, self.h = int(ins["window"][0]), int(ins["window"][1])
        self.grid = ins["grid"]
        self.ox, self.oy = x.origin(self.win)

    def inspect(self):
        return self.c.call("ui.inspect")["result"]

    def click(self, px, py):
        x.move(self.ox + px, self.oy + py)
        time.sleep(0.05)
        x.button(True)
        x.button(False)
        time.sleep(0.2)

    def click_cell(self, col, row):
        self.click(self.grid[0] + col * COL + COL / 2, self.grid[1] + row * ROW + ROW / 2)

    def type(self, text):
        for ch in text:
            x.tap(ch)
            time.sleep(0.03)
        x.tap("Return")
        time.sleep(0.3)

    def close_box(self):
        # The window manager's close, as its title bar's close button sends it.
        subprocess.run(["xdotool", "windowactivate", "--sync", self.win, "key", "alt+F4"],
                       capture_output=True)

    def page(self):
        d = until(lambda: self.inspect().get("dialog"), 5)
        return d and d.get("name") == "saveChanges"

    def button(self, label):
        # The page's buttons, left to right under its question, in the dialog centred on the
        # window: their places from the window's centre.
        at = {"Don't Save": -150, "Cancel": -94, "Save": -51}[label]
        self.click(self.w / 2 + at, self.h / 2 - 9)

    def shot(self, name):
        xinput.write_png(os.path.join(work, name), x.capture(self.win, self.w, self.h), self.w, self.h)

    def ended(self, timeout=20):
        try:
            return self.proc.wait(timeout) == 0
        except subprocess.TimeoutExpired:
            self.proc.kill()
            return False


def cell_b2_by_libreoffice():
    """B2 of the saved file as LibreOffice reads it (converted to CSV)."""
    out = os.path.join(work, "lo")
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    subprocess.run(["/usr/bin/soffice", "-env:UserInstallation=file://" + os.path.join(work, "profile"),
                    "--headless", "--convert-to", "csv", "--outdir", out, book],
                   capture_output=True, timeout=120)
    try:
        rows = open(os.path.join(out, "book.csv")).read().splitlines()
    except OSError:
        return None
    cells = rows[1].split(",") if len(rows) > 1 else []
    return cells[1] if len(cells) > 1 else ""


# 1. An edit, then the close box: the page shows and the program keeps running. Cancel keeps
# the window and the edit; a second close and Save write the file and end the program.
r = Run("save")
r.click_cell(1, 1)
r.type("123")
check(until(lambda: r.c.call("cell.get", {"cell": "B2"})["result"].get("value") == 123),
      "B2 was typed into: %r" % r.c.call("cell.get", {"cell": "B2"})["result"])
r.close_box()
check(r.page(), "the close box shows the Save Changes page")
time.sleep(0.3)
r.shot("save_changes_on_close.png")
check(r.proc.poll() is None, "the program runs while the page asks")
r.button("Cancel")
check(until(lambda: r.inspect().get("dialog") is None, 3), "Cancel closes the page")
time.sleep(0.5)
check(r.proc.poll() is None, "Cancel keeps the window")
docs = r.inspect()["documents"]
check(docs and docs[0]["dirty"], "Cancel keeps the edit: %r" % docs)
r.close_box()
check(r.page(), "the close box asks again")
time.sleep(0.3)
r.button("Save")
check(r.ended(), "Save ends the program")
check(cell_b2_by_libreoffice() == "123", "LibreOffice reads the saved edit: %r" % cell_b2_by_libreoffice())

# 2. Ctrl+Q on an edited workbook, then Don't Save: the program ends and the file keeps 123.
r = Run("dont-save")
r.click_cell(1, 1)
r.type("456")
wait_until(lambda: r.c.call("cell.get", {"cell": "B2"})["result"].get("value") == 456, "456 entered in B2", 10)
x.tap("q", "Control_L")
check(r.page(), "Ctrl+Q shows the Save Changes page")
time.sleep(0.3)
r.shot("save_changes_on_quit.png")
r.button("Don't Save")
check(r.ended(), "Don't Save ends the program")
check(cell_b2_by_libreoffice() == "123", "Don't Save left the file as it was: %r" % cell_b2_by_libreoffice())

# 3. Without changes the close box ends the program at once.
r = Run("unchanged")
r.close_box()
check(r.ended(10), "a workbook without changes closes at once")

wm.terminate()
if failures:
    print("%d failure(s)" % len(failures))
    sys.exit(1)
print("ok")
