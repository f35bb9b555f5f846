"""Numbers typed into columns of the default width are drawn whole, as in Excel, in the real
program under a window manager with real keys.

Usage: typed_numbers.py PROGRAM WORKDIR. Typed with real keys into columns of the default
width: 12345678 (eight digits, which the 8.43 characters of the default width hold), a date
3/15/2026, 123456789 and 2026-03-15. Each is drawn, on the window's own picture, as the same
value set in a column wide enough for anything is drawn (same width of ink within a pixel,
about the same ink): not "1.2E+07", not "#". The eight digits leave their column's width as it
was; the date, the nine digits and the ISO date widen theirs, as Excel does on entry, and the
widening is one undo step with the entry and is saved, as openpyxl reads it back. The same
holds at 200 % and 50 %. Screenshots are left in WORKDIR. Exits non-zero after the last check when any failed."""
import os
import subprocess
import time

from cellwright_control import click_centre, end_walk, input_taken, person_walk, quiet_capture

work, check, c, x, ui = person_walk()
must = ui.must

# The typed cells, one a row, and the same inputs set where the column is wide: each row holds
# one text, so the ink of a row is the ink of that cell.
typed = [("A2", "12345678", False), ("B3", "3/15/2026", True), ("C4", "123456789", True),
         ("D5", "2026-03-15", True)]
must("home.columnWidth", {"cols": "F:F", "width": 300})
for k, (_, text, _) in enumerate(typed):
    must("cell.set", {"cell": "F%d" % (7 + k), "input": text})


def widths():
    """The widths in sheet pixels of columns A to E at 100 %, from the left edge of the cells
    and the centres the channel gives for row 20's cells."""
    left = ui.inspect()["grid"][0]
    out = {}
    for col in "ABCDE":
        centre = click_centre(c, "%s20" % col)["x"]
        out[col] = 2 * (centre - left) / 0.8
        left += out[col] * 0.8
    return out


before = widths()
for a1, text, _ in typed:
    click_centre(c, a1, True)
    input_taken(c)
    subprocess.run(["xdotool", "type", "--delay", "40", "--", text], capture_output=True)
    ui.keys("Return")
    check(ui.c.call("cell.get", {"cell": a1})["result"].get("input") not in (None, ""),
          "%s took the typed %s: %r" % (a1, text, ui.c.call("cell.get", {"cell": a1})["result"].get("text")))
ui.shot("typed.png")
now = widths()
for a1, text, widens in typed:
    col = a1[0]
    after = now[col]
    if widens:
        check(after > before[col] + 4, "typing %s widens column %s: %.1f to %.1f" % (text, col, before[col], after))
    else:
        check(abs(after - before[col]) < 1, "typing %s leaves column %s as it was: %.1f to %.1f"
              % (text, col, before[col], after))


def ink(pixels, row, left):
    """(left, right, count) of the dark pixels in the band of cell row ROW right of LEFT."""
    y0 = click_centre(c, "H%d" % row)["y"]
    a = click_centre(c, "H%d" % (row + 1))["y"]
    half = (a - y0) / 2
    xs, n = [], 0
    for y in range(int(y0 - half) + 1, int(y0 + half)):
        line = pixels[y * ui.W * 4:(y + 1) * ui.W * 4]
        for xx in range(int(left) + 1, ui.W - 30):
            b, g, r = line[xx * 4], line[xx * 4 + 1], line[xx * 4 + 2]
            if r + g + b < 450:
                xs.append(xx)
                n += 1
    return (min(xs), max(xs), n) if xs else None


def compare(what):
    input_taken(c)
    pixels = quiet_capture(ui.capture, 0.4, 10)
    left = ui.inspect()["grid"][0]
    for k, (a1, text, _) in enumerate(typed):
        row = int(a1[1:])
        got, want = ink(pixels, row, left), ink(pixels, 7 + k, left)
        shown = ui.c.call("cell.get", {"cell": a1})["result"].get("text")
        check(got and want and abs((got[1] - got[0]) - (want[1] - want[0])) <= 1
              and abs(got[2] - want[2]) <= 0.1 * want[2],
              "%s %s (%r) is drawn as in the wide column: ink %r against %r" % (what, a1, shown, got, want))


ui.shot("typed-100.png")
compare("at 100 %")
for percent in (200, 50):
    must("view.zoom", {"percent": percent})
    time.sleep(0.5)
    click_centre(c, "H12", True)
    ui.shot("typed-%d.png" % percent)
    compare("at %d %%" % percent)
must("view.zoom", {"percent": 100})

# The widths go into the file: openpyxl reads the widened columns wider than the default and
# the column of eight digits at it.
saved = os.path.join(work, "typed.xlsx")
must("file.saveAs", {"path": saved})
back = subprocess.run(["/usr/bin/python3", "-c", """
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
for col in "ABCD":
    d = ws.column_dimensions.get(col)
    print(col, d.width if d is not None and d.customWidth else "default")
""", saved], capture_output=True, text=True)
read = dict(line.split() for line in back.stdout.splitlines())
check(read.get("A") == "default", "openpyxl reads column A at the default width: %r %s" % (read, back.stderr[-300:]))
for col in "BCD":
    check(read.get(col, "default") != "default" and float(read[col]) > 9,
          "openpyxl reads column %s widened: %r" % (col, read.get(col)))

# The widening goes with the entry's undo step: Ctrl+Z takes both back.
before = widths()
click_centre(c, "E6", True)
input_taken(c)
subprocess.run(["xdotool", "type", "--delay", "40", "--", "12/25/2026"], capture_output=True)
ui.keys("Return")
check(widths()["E"] > before["E"] + 4, "a date typed into E6 widens E: %r" % widths()["E"])
ui.tap("z", "Control_L")
time.sleep(0.5)
check(ui.value("E6") is None, "Ctrl+Z takes the entry back: %r" % ui.value("E6"))
check(abs(widths()["E"] - before["E"]) < 1, "and the widening of column E with it: %.1f" % widths()["E"])
end_walk(ui)
