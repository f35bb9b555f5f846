"""What a conditional format's rule gives wins over the cell's own look, and only that: read on
the window's screenshot and on the printed page, then kept through a save.

Usage: rule_looks.py PROGRAM WORKDIR. openpyxl writes a workbook whose cells all have their
own red font, and whose rules give:

- A1:A4 (10, 20, 30, 40), above 15: the font colour "Black, Text 1" (the theme's dark-1
  colour, as Excel writes a rule's black): 10 stays red, 20, 30 and 40 turn dark;
- B1:B2 (55, 56), above 50: a yellow fill and nothing else: the text stays red on yellow.

The program opens it under its control channel; the digits' colours are read on the window's
screenshot at every cell, then on the sheet printed to PDF and drawn by pdftoppm, found there
by their texts (pdftotext -bbox). Saved again as xlsx, openpyxl reads the rule's font colour
back as the theme's dark 1. Exits non-zero after the last check when any failed."""
import os
import subprocess
import sys

from cellwright_control import (checker, fresh_work, open_book, printed_page, quit_checked,
                                saved_rules, settled_grid)

program, work = sys.argv[1], sys.argv[2]
home = fresh_work(work)
failures = []
check = checker(failures)

DARKENED = {10: "red", 20: "dark", 30: "dark", 40: "dark"}
FILLED = {55: "red", 56: "red"}

book = os.path.join(work, "rules.xlsx")
subprocess.run(["/usr/bin/python3", "-c", """
import sys
from openpyxl import Workbook
from openpyxl.styles import Color, Font, PatternFill
from openpyxl.styles.differential import DifferentialStyle
from openpyxl.formatting.rule import Rule
wb = Workbook(); ws = wb.active
for col, values in (("A", [10, 20, 30, 40]), ("B", [55, 56])):
    for i, v in enumerate(values, 1):
        ws[col + str(i)] = v
        ws[col + str(i)].font = Font(color="FFFF0000", size=16)
ws.conditional_formatting.add("A1:A4", Rule(type="cellIs", operator="greaterThan", formula=["15"],
                              dxf=DifferentialStyle(font=Font(color=Color(theme=1)))))
ws.conditional_formatting.add("B1:B2", Rule(type="cellIs", operator="greaterThan", formula=["50"],
                              dxf=DifferentialStyle(fill=PatternFill(bgColor="FFFFFF00"))))
for r in range(1, 5):
    ws.row_dimensions[r].height = 24
wb.save(sys.argv[1])
""", book], check=True)


def ink(rows, x0, x1, y0, y1):
    """The colour of the digits in the box, named: the pixel farthest from the box's
    background (its most common pixel), red when red stands well above green and blue."""
    counts = {}
    for y in range(int(y0), int(y1)):
        for x in range(int(x0), int(x1)):
            counts[rows[y][x]] = counts.get(rows[y][x], 0) + 1
    if not counts:
        return "none", None
    ground = max(counts, key=counts.get)
    far = max(counts, key=lambda px: sum(abs(a - b) for a, b in zip(px, ground)))
    if sum(abs(a - b) for a, b in zip(far, ground)) < 120:
        return "none", ground
    r, g, b = far
    if r > 150 and r - max(g, b) > 90:
        return "red", ground
    if max(r, g, b) < 110:
        return "dark", ground
    return "other %02X%02X%02X" % far, ground


def yellow(px):
    return px is not None and px[0] > 200 and px[1] > 200 and px[2] < 120


def judge(where, read):
    got = {v: read(v)[0] for v in DARKENED}
    check(got == DARKENED, "%s: the rule's dark-1 text over the cells' own red: %r" % (where, got))
    got = {v: read(v) for v in FILLED}
    check(all(name == "red" and yellow(ground) for name, ground in got.values()),
          "%s: a rule that gives a fill only keeps the cells' red text, on yellow: %r" % (where, got))


wm, errlog, proc, c, win = open_book(program, work, home, check, book, "F30")

# At 100 % a sheet point is drawn 0.8 pixels wide; the rows are 24 points high, the columns
# of the default width, 64 points.
SCALE = 0.8
ROW, COL = 24 * SCALE, 64 * SCALE
CELLS = {v: (0, i) for i, v in enumerate(DARKENED)}
CELLS.update({v: (1, i) for i, v in enumerate(FILLED)})


rows, gl, gt = settled_grid(c, work, check, SCALE)


def on_screen(v):
    col, row = CELLS[v]
    x, y = gl + col * COL, gt + row * ROW
    return ink(rows, x + 2, x + COL - 2, y + 2, y + ROW - 2)


judge("grid", on_screen)

pdf = os.path.join(work, "rules.pdf")
a = c.call("engine.execute", {"command": "file.saveAs", "params": {"path": pdf}})
check(a.get("ok"), "Save As rules.pdf: %r" % a)
prows, words = printed_page(pdf, work)
check(all(str(v) in words for v in CELLS), "the page shows every number: %r" % sorted(words))


def on_page(v):
    """The box of the number's text on the page: the cell's fill between the glyphs is its
    most common pixel."""
    x0, y0, x1, y1 = words.get(str(v), [0, 0, 1, 1])
    return ink(prows, x0, x1, y0, y1)


judge("page", on_page)

lines, err = saved_rules(c, work, check,
                         "(rng.sqref, r.formula, r.dxf.font.color.theme "
                         "if r.dxf and r.dxf.font and r.dxf.font.color is not None else None)")
check(lines == ["A1:A4 ['15'] 1", "B1:B2 ['50'] None"],
      "openpyxl reads the rules' font colours back: %s %s" % (lines, err[-500:]))

quit_checked(c, proc, wm, errlog, check, failures)
