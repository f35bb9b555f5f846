"""Sparklines copied, filled and sorted as a user does it, with real X input under a window
manager.

Usage: sparkline_copy_path.py PROGRAM WORKDIR. A1:C3 hold 1 2 3, 3 2 1 and 2 3 1 with their sums
in D; E1 holds a column sparkline over A1:C1. E1 is clicked, copied with Ctrl+C and pasted with
Ctrl+V on a clicked E2; then E2 and E3 are selected with Shift+Down and filled with Ctrl+D. Each
row's bars are read from the window's pixels in its E cell: rising in row 1, falling in row 2,
highest in the middle in row 3, the figures of the row itself. Row 3's sparkline is made a
line, the rows are sorted by their sums, largest first, and each sparkline goes with its row's
figures. The saved workbook's x14 sparklines name each cell with its own row's data, the line
in its group, and LibreOffice converts it to a PDF left in WORKDIR with the screenshots.
Ctrl+Z takes the sort and then, step by step, the fill back.
Exits non-zero after the last check when any failed."""
import os
import re
import subprocess
import time
import zipfile

from cellwright_control import click_centre, end_walk, person_walk, wait_until

work, check, c, x, ui = person_walk()
must, doc = ui.must, ui.doc

must("range.setValues", {"range": "A1", "values": [[1, 2, 3, "=SUM(A1:C1)"], [3, 2, 1, "=SUM(A2:C2)"],
                                                   [2, 3, 1, "=SUM(A3:C3)"]]})
must("insert.sparkline", {"range": "A1:C1", "location": "E1", "type": "column"})
must("home.rowHeight", {"rows": "1:3", "height": 40})
time.sleep(0.3)

# The grid's own measure, from the channel's clicks at cell centres before the walk begins.
b2 = click_centre(c, "B2", True)
c3 = click_centre(c, "C3", True)
cw = c3["x"] - b2["x"]
CENTRES = {cell: click_centre(c, cell, True) for cell in ("E1", "E2", "E3", "J20")}


def box(cell):
    """The cell's left, top, right and bottom edges in the window's pixels: its rows are 40
    points high."""
    p = CENTRES[cell]
    return p["x"] - cw / 2, p["y"] - 20, p["x"] + cw / 2, p["y"] + 20


# The first accent colour of the workbook theme, which a new sparkline is drawn in.
BLUE = (0x15, 0x60, 0x82)


def bars(cell, pixels):
    """The runs of columns holding the sparkline's blue in CELL, left to right: (width, the
    most blue pixels of one of its columns)."""
    l, t, r, b = (int(v) for v in box(cell))
    found = []
    run = 0
    for xx in range(l + 2, r - 1):
        n = 0
        for y in range(t + 2, b - 1):
            i = (y * ui.W + xx) * 4
            px = (pixels[i + 2], pixels[i + 1], pixels[i])
            n += all(abs(a - e) <= 16 for a, e in zip(px, BLUE))
        if n and not run:
            found.append([0, 0])
        if n:
            found[-1] = [found[-1][0] + 1, max(found[-1][1], n)]
        run = n
    return found


def shape(runs):
    """What CELL draws: "line" for runs of a few pixels in each column (its smoothed pixels
    are left out of the colour), and for three bars the order of their heights: "rise",
    "fall", "peak", "flat"; otherwise what was read."""
    if max(h for _, h in runs) <= 3:
        return "line"
    hs = [h for _, h in runs]
    if len(hs) != 3:
        return "%d runs %r" % (len(runs), runs)
    if max(hs) - min(hs) <= 1:
        return "flat"
    if hs[0] < hs[1] < hs[2]:
        return "rise"
    if hs[0] > hs[1] > hs[2]:
        return "fall"
    if hs[1] > hs[0] and hs[1] > hs[2]:
        return "peak"
    return repr(hs)


def drawn(step, want):
    """The E cells of rows 1 to 3 draw WANT (a shape or None for no bars) after STEP."""
    # The selection moves away, so that its frame and tint leave the cells' own pixels.
    ui.click_at(*at("J20"))
    time.sleep(0.5)
    pixels = ui.capture()
    got = [(lambda runs: shape(runs) if runs else None)(bars("E%d" % r, pixels)) for r in (1, 2, 3)]
    check(got == want, "%s: the sparklines drawn in E1:E3: %r, wanted %r" % (step, got, want))
    ui.shot(step + ".png")


def at(cell):
    return CENTRES[cell]["x"], CENTRES[cell]["y"]


def select(cell):
    ui.click_at(*at(cell))
    wait_until(lambda: doc().get("activeCell") == cell, "%s selected by the click on it" % cell, 10)


drawn("to-begin-with", ["rise", None, None])
select("E1")
ui.tap("c", "Control_L")
time.sleep(0.4)
select("E2")
ui.tap("v", "Control_L")
time.sleep(0.4)
drawn("copied", ["rise", "fall", None])
select("E2")
ui.tap("Down", "Shift_L")
wait_until(lambda: doc().get("selection") == "E2:E3", "E2:E3 selected by Shift+Down", 10)
ui.tap("d", "Control_L")
time.sleep(0.4)
drawn("filled", ["rise", "fall", "peak"])

# Row 3's sparkline becomes a line, so that each row's is told apart; row 1 sums to 3 and the
# rows are sorted by their sums, largest first: rows 2, 3, 1, each with its own sparkline.
must("insert.sparkline", {"range": "A3:C3", "location": "E3"})
must("range.setValues", {"range": "A1", "values": [[1, 1, 1]]})
drawn("before-sort", ["flat", "fall", "line"])
must("data.sort", {"range": "A1:E3", "header": False, "keys": [{"column": "D", "order": "desc"}]})
check(ui.value("A3") == 1, "sorted: the row of ones went last: %r" % ui.value("A3"))
drawn("sorted", ["fall", "line", "flat"])

saved = os.path.join(work, "sparklines.xlsx")
must("file.saveAs", {"path": saved})
with zipfile.ZipFile(saved) as z:
    sheet = z.read("xl/worksheets/sheet1.xml").decode()
groups = re.findall(r"<x14:sparklineGroup[ >].*?</x14:sparklineGroup>", sheet)
pairs = sorted(re.findall(r"<xm:f>([^<]*)</xm:f><xm:sqref>([^<]*)</xm:sqref>", sheet))
check(pairs == [("Sheet1!A1:C1", "E1"), ("Sheet1!A2:C2", "E2"), ("Sheet1!A3:C3", "E3")],
      "the saved sparklines: %r" % pairs)
kinds = sorted((re.search(r"<xm:sqref>([^<]*)", g).group(1), 'type="column"' in g) for g in groups)
check(kinds == [("E1", True), ("E2", False), ("E3", True)],
      "the saved sparkline groups, a line in E2 and columns in E1 and E3: %r" % kinds)
pdf_dir = os.path.join(work, "lo")
subprocess.run(["soffice", "--headless", "-env:UserInstallation=file://" + os.path.join(work, "lo-profile"),
                "--convert-to", "pdf", "--outdir", pdf_dir, saved], capture_output=True, timeout=240)
pdf = os.path.join(pdf_dir, "sparklines.pdf")
check(os.path.exists(pdf), "LibreOffice converted the saved workbook to a PDF")
if os.path.exists(pdf):
    subprocess.run(["pdftoppm", "-r", "110", "-png", "-singlefile", pdf, os.path.join(work, "lo-page")])

ui.tap("z", "Control_L")
time.sleep(0.4)
drawn("sort-undone", ["flat", "fall", "line"])
for _ in range(3):
    ui.tap("z", "Control_L")
    time.sleep(0.4)
drawn("fill-undone", ["rise", "fall", None])

end_walk(ui)
