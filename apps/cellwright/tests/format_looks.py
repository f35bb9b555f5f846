"""Cell formats drawn on the grid as their rules give them, as the printed page shows them.

Usage: format_looks.py PROGRAM WORKDIR. The workbook of the engine's format tests
(crates/engine/tests/data/format_book.py, openpyxl) holds one case a row in column B: a value
under a number format (sections, conditions, colours, locale tags, fractions, scientific and
elapsed time, text sections) or under conditional formats (font colours, fills, a colour
scale, stop-if-true and priorities). The engine's peer test reads the cases' words, colours
and fills on the printed page; this script reads the colours and fills on the window's
screenshot, at 150 %, in two views of the sheet (from row 1 and from row 20): the text's
colour is the cell's pixel farthest from its fill, the fill the pixel inside its top-left
corner. Exits non-zero after the last check when any failed."""
import json
import os
import subprocess
import sys

from cellwright_control import checker, fresh_work, open_book, quit_checked, settled_grid

program, work = sys.argv[1], sys.argv[2]
home = fresh_work(work)
failures = []
check = checker(failures)

BOOK = os.path.join(os.path.dirname(os.path.abspath(__file__)),
                    "../../../crates/engine/tests/data/format_book.py")
CASES = json.loads(subprocess.run(["/usr/bin/python3", BOOK, "--cases"], check=True,
                                  capture_output=True, text=True).stdout)
SCALE = 1.5 * 0.8
# Column B is 34 characters wide: about 34 × 7 sheet points (the cell box stays within it).
ROW, COL_A, COL_B = 20 * SCALE, 64 * SCALE, 34 * 7 * SCALE - 4


def near(px, want, slack):
    rgb = tuple(int(want[i:i + 2], 16) for i in (0, 2, 4))
    return all(abs(a - b) <= slack for a, b in zip(px, rgb))


def hexed(px):
    return "%02X%02X%02X" % px


def read(rows, gl, gt, grid, seen):
    """Each case whose row the screenshot shows whole within the GRID's cell area (left, top,
    width, height): its text colour and fill."""
    for n, case in enumerate(CASES, 1):
        top = gt + (n - 1) * ROW
        if n in seen or top < grid[1] - 0.5 or top + ROW > grid[1] + grid[3]:
            continue
        left = gl + COL_A
        x0, x1, y0, y1 = int(left) + 3, int(left + COL_B) - 3, int(top) + 3, int(top + ROW) - 3
        fill = rows[y0][x0]
        far = max((sum(abs(a - b) for a, b in zip(rows[y][x], fill)), rows[y][x])
                  for y in range(y0, y1) for x in range(x0, x1))
        seen[n] = (far, fill)


seen = {}
book = os.path.join(work, "formats.xlsx")
subprocess.run(["/usr/bin/python3", BOOK, book, "A1", "150"], check=True)
wm, errlog, proc, c, win = open_book(program, work, home, check, book, "Z200")
grid = c.call("ui.inspect")["result"]["grid"]
rows, gl, gt = settled_grid(c, work, check, SCALE)
read(rows, gl, gt, grid, seen)
# The same workbook seen from row 20 shows the cases below the first view.
later = os.path.join(work, "later.xlsx")
subprocess.run(["/usr/bin/python3", BOOK, later, "A20", "150"], check=True)
opened = c.call("app.open", {"path": later})
check(opened.get("ok"), "the later view opens: %s" % str(opened)[:300])
c.call("engine.execute", {"command": "selection.set", "params": {"range": "Z200"}})
rows, gl, gt = settled_grid(c, work, check, SCALE)
read(rows, gl, gt, grid, seen)

for n, (value, code, rules, text, colour, fill, _) in enumerate(CASES, 1):
    what = "r%d %r as %s %s (%s)" % (n, value, code, rules, text)
    check(n in seen, "%s: the screenshots show the row" % what)
    if n not in seen:
        continue
    (ink, ink_px), fill_px = seen[n]
    check(ink > 150,
          "%s: the cell shows its words (%s on %s)" % (what, hexed(ink_px), hexed(fill_px)))
    # Text on the screen is smoothed: its strongest pixel reaches the colour within a margin.
    check(near(ink_px, colour, 72), "%s: text in %s, not %s" % (what, hexed(ink_px), colour))
    check(near(fill_px, fill, 8), "%s: filled %s, not %s" % (what, hexed(fill_px), fill))

quit_checked(c, proc, wm, errlog, check, failures)
