"""Conditional formats drawn as their rules give them, on the grid and on the printed page.

Usage: cf_draw.py PROGRAM WORKDIR. openpyxl writes a workbook whose column A holds, block by
block:

- A1:A4 (50, 51, 80, 81) under the traffic lights with points 50 and 80 that a value must
  pass (">" in Excel's dialog, gte="0" in the file): red, yellow, yellow, green;
- A6:A9 (1000 .. 1090) under the grey arrows: every icon grey, none coloured;
- A11:A14 (2000 .. 2090) under the four circles from red to black: black for the lowest,
  red for the highest;
- A16:A18 (5000, 7500, 10000) under a red data bar from the number 5000 to 10000: the
  shortest bar (a tenth of the full one) for 5000, for 7500 a bar 0.55 of the one for 10000.

The program opens it under its control channel; the window's screenshot is read at every
cell, then the sheet is printed to PDF and the page, drawn by pdftoppm, is read at the same
cells, found by their texts (pdftotext -bbox). Saved again as xlsx, openpyxl reads the rules
back with their points. Exits non-zero after the last check when any failed."""
import os
import re
import subprocess
import sys
import time

from cellwright_control import checker, fresh_work, open_window, png_pixels, quit_checked, until, wait_until

program, work = sys.argv[1], sys.argv[2]
home = fresh_work(work)
failures = []
check = checker(failures)

ICONS = [50, 51, 80, 81]
GREY = [1000, 1030, 1060, 1090]
RED_TO_BLACK = [2000, 2030, 2060, 2090]
BARS = [5000, 7500, 10000]
ROWS = {}  # value -> 1-based row
for first, values in ((1, ICONS), (6, GREY), (11, RED_TO_BLACK), (16, BARS)):
    for i, v in enumerate(values):
        ROWS[v] = first + i

book = os.path.join(work, "rules.xlsx")
subprocess.run(["/usr/bin/python3", "-c", """
import sys
from openpyxl import Workbook
from openpyxl.formatting.rule import IconSetRule, DataBarRule
wb = Workbook(); ws = wb.active
rows = %r
for v, r in rows.items():
    ws.cell(row=r, column=1, value=v)
lights = IconSetRule('3TrafficLights1', 'num', [0, 50, 80])
for c in lights.iconSet.cfvo[1:]:
    c.gte = False
ws.conditional_formatting.add('A1:A4', lights)
ws.conditional_formatting.add('A6:A9', IconSetRule('4ArrowsGray', 'percent', [0, 25, 50, 75]))
ws.conditional_formatting.add('A11:A14', IconSetRule('4RedToBlack', 'percent', [0, 25, 50, 75]))
ws.conditional_formatting.add('A16:A18', DataBarRule(start_type='num', start_value=5000,
                                                    end_type='num', end_value=10000, color='FF0000'))
ws.column_dimensions['A'].width = 40
wb.save(sys.argv[1])
""" % ROWS, book], check=True)


def kind(px):
    """What an icon's pixel is: its colour's name."""
    r, g, b = px
    if max(r, g, b) - min(r, g, b) < 24:
        return "black" if max(r, g, b) < 90 else "grey"
    if r > 180 and g < 110 and b < 110:
        return "red"
    if r > 200 and g > 150 and b < 110:
        return "yellow"
    if g > r and g > b:
        return "green"
    if r > 200 and g > 120 and b > 120:
        return "pink"
    return "other %02X%02X%02X" % px


def icon_in(rows, x0, x1, y0, y1):
    """The colour of the icon in the box: the pixel farthest from white, named."""
    best, far = None, -1
    for y in range(int(y0), int(y1)):
        for x in range(int(x0), int(x1)):
            px = rows[y][x]
            d = sum(255 - c for c in px)
            if d > far:
                best, far = px, d
    return kind(best) if far > 60 else "none"


def slant_in(rows, x0, x1, y0, y1):
    """How the icon in the box leans: the correlation of its pixels' x and y (y grows down),
    near 0 for an arrow straight up, down or right, above 0 for one down to the right and
    below 0 for one up to the right."""
    pts = [(x, y) for y in range(int(y0), int(y1)) for x in range(int(x0), int(x1))
           if sum(255 - ch for ch in rows[y][x]) > 200]
    if len(pts) < 3:
        return None
    n = len(pts)
    mx, my = sum(p[0] for p in pts) / n, sum(p[1] for p in pts) / n
    sxy = sum((x - mx) * (y - my) for x, y in pts)
    sxx = sum((x - mx) ** 2 for x, _ in pts)
    syy = sum((y - my) ** 2 for _, y in pts)
    return sxy / (sxx * syy) ** 0.5 if sxx and syy else 0.0


def bar_width(rows, x0, x1, y0, y1):
    """The width of the red bar in the box: from its leftmost to its rightmost reddish pixel
    (the bar fades towards pale red; text and gridlines are grey). With the bar's green at a
    sixth and at three fifths of its width along its middle line: a gradient bar fades."""
    xs = [x for x in range(int(x0), int(x1)) for y in range(int(y0), int(y1))
          if rows[y][x][0] - rows[y][x][1] > 40 and rows[y][x][0] - rows[y][x][2] > 40]
    if not xs:
        return 0, None
    a, b = min(xs), max(xs)
    mid = rows[int((y0 + y1) / 2)]
    return b - a + 1, (mid[int(a + (b - a) / 6)][1], mid[int(a + (b - a) * 3 / 5)][1])


def judge(where, icon_at, bar_at, slant_at):
    got = [icon_at(v) for v in ICONS]
    check(got == ["red", "yellow", "yellow", "green"],
          "%s: the traffic lights of 50, 51, 80, 81 with points a value must pass: %r" % (where, got))
    got = [icon_at(v) for v in GREY]
    check(got == ["grey"] * 4, "%s: the grey arrows are grey: %r" % (where, got))
    leans = [slant_at(v) for v in GREY]
    check(None not in leans and abs(leans[0]) < 0.2 and leans[1] > 0.3 and leans[2] < -0.3
          and abs(leans[3]) < 0.2,
          "%s: the four arrows point down, down to the right, up to the right and up: %r"
          % (where, leans))
    got = [icon_at(v) for v in RED_TO_BLACK]
    check(got[0] == "black" and got[3] == "red" and got[1] in ("grey", "black") and got[2] == "pink",
          "%s: the circles run from black to red: %r" % (where, got))
    bars = [bar_at(v) for v in BARS]
    widths = [w for w, _ in bars]
    check(widths[2] > 100 and abs(widths[0] / max(widths[2], 1) - 0.1) < 0.04
          and abs(widths[1] / max(widths[2], 1) - 0.55) < 0.03,
          "%s: the bars of 5000, 7500 and 10000 from a minimum of 5000: %r" % (where, widths))
    greens = bars[2][1]
    check(greens is not None and greens[1] - greens[0] > 30,
          "%s: the bar fades from red towards pale red: greens %r" % (where, greens))


wm, errlog, proc, c, win = open_window(program, work, {"HOME": home, "CELLWRIGHT_NO_NATIVE_MENU": "1"})
wait_until(lambda: c.call("ui.inspect")["result"].get("grid"), "the window's grid drawn", 10)
opened = c.call("app.open", {"path": book})
check(opened.get("ok"), "the workbook opens: %s" % str(opened)[:300])
# Away from column A, so that the active cell's frame stands over none of the cells read.
c.call("engine.execute", {"command": "selection.set", "params": {"range": "C30"}})

# At 100 % a row is 20 sheet points, drawn at 0.8 pixels a point; column A is wide, so that
# its bars are long next to their text.
SCALE = 0.8
ROW = 20 * SCALE


def screen():
    """The settled screenshot's rows and the grid's top-left corner."""
    last = None
    for n in range(40):
        shot = os.path.join(work, "grid-%d.png" % (n % 2))
        a = c.call("ui.screenshot", {"path": shot})
        check(a.get("ok"), "ui.screenshot: %r" % a)
        data = open(shot, "rb").read()
        if data == last:
            break
        last = data
        time.sleep(0.3)
    ins = c.call("ui.inspect")["result"]
    _, _, rows = png_pixels(last)
    return rows, ins["grid"][0] - ins["scroll"][0] * SCALE, ins["grid"][1] - ins["scroll"][1] * SCALE


rows, gl, gt = screen()


def cell_box(v):
    top = gt + (ROWS[v] - 1) * ROW
    return gl, top, gl + 40 * 7 * SCALE, top + ROW


judge("grid",
      lambda v: icon_in(rows, cell_box(v)[0] + 1, cell_box(v)[0] + 17, cell_box(v)[1] + 2, cell_box(v)[3] - 2),
      lambda v: bar_width(rows, cell_box(v)[0] + 1, cell_box(v)[0] + 400, cell_box(v)[1] + 3, cell_box(v)[3] - 3),
      lambda v: slant_in(rows, cell_box(v)[0] + 1, cell_box(v)[0] + 17, cell_box(v)[1] + 1, cell_box(v)[3] - 1))

pdf = os.path.join(work, "rules.pdf")
a = c.call("engine.execute", {"command": "file.saveAs", "params": {"path": pdf}})
check(a.get("ok"), "Save As rules.pdf: %r" % a)
DPI = 144
subprocess.run(["pdftoppm", "-r", str(DPI), "-f", "1", "-l", "1", "-png", pdf, os.path.join(work, "page")],
               check=True)
page = [f for f in os.listdir(work) if f.startswith("page") and f.endswith(".png")][0]
_, _, prows = png_pixels(open(os.path.join(work, page), "rb").read())
bbox = subprocess.run(["pdftotext", "-f", "1", "-l", "1", "-bbox", pdf, "-"], capture_output=True,
                      text=True).stdout
words = {}
for m in re.finditer(r'xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)<', bbox):
    words[m.group(5)] = [float(m.group(i)) * DPI / 72 for i in range(1, 5)]
check(all(str(v) in words for v in ROWS), "the page shows every number: %r" % sorted(words))


def page_box(v):
    """The band of the number's line on the page, from the page's left edge to the number's
    end: column A is the first printed, so only its icon or bar stands left of its text."""
    w = words.get(str(v), [0, 0, 0, 0])
    mid = (w[1] + w[3]) / 2
    half = 10 * DPI / 72 / 2
    return w[0], mid - half, w[2], mid + half


judge("page",
      lambda v: icon_in(prows, 0, page_box(v)[0] - 1, page_box(v)[1], page_box(v)[3]),
      lambda v: bar_width(prows, 0, page_box(v)[2] + 4 * DPI / 72, page_box(v)[1], page_box(v)[3]),
      lambda v: slant_in(prows, 0, page_box(v)[0] - 1, page_box(v)[1], page_box(v)[3]))

saved = os.path.join(work, "saved.xlsx")
a = c.call("engine.execute", {"command": "file.saveAs", "params": {"path": saved}})
check(a.get("ok"), "Save As saved.xlsx: %r" % a)
back = subprocess.run(["/usr/bin/python3", "-c", """
import sys
from openpyxl import load_workbook
ws = load_workbook(sys.argv[1]).active
for rng, rules in sorted(ws.conditional_formatting._cf_rules.items(), key=lambda kv: str(kv[0].sqref)):
    for r in rules:
        if r.iconSet:
            print(rng.sqref, r.iconSet.iconSet, [(c.type, c.val, c.gte) for c in r.iconSet.cfvo])
        else:
            print(rng.sqref, [(c.type, c.val) for c in r.dataBar.cfvo])
""", saved], capture_output=True, text=True)
check(back.stdout.splitlines() == [
    "A11:A14 4RedToBlack [('percent', 0.0, None), ('percent', 25.0, None), ('percent', 50.0, None), ('percent', 75.0, None)]",
    "A16:A18 [('num', 5000.0), ('num', 10000.0)]",
    "A1:A4 3TrafficLights1 [('num', 0.0, None), ('num', 50.0, False), ('num', 80.0, False)]",
    "A6:A9 4ArrowsGray [('percent', 0.0, None), ('percent', 25.0, None), ('percent', 50.0, None), ('percent', 75.0, None)]",
], "openpyxl reads the saved rules back: %s %s" % (back.stdout, back.stderr[-500:]))

quit_checked(c, proc, wm, errlog, check, failures)
