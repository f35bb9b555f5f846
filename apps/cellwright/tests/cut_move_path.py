"""Cut and paste as a user does it, with real X input under a window manager.

Usage: cut_move_path.py PROGRAM WORKDIR. A cell holding a note and a link is selected, cut with
Ctrl+X and pasted with Ctrl+V on another clicked cell; then the pasted cell is dragged by its
selection border to a third cell. After each move the note's red corner mark is looked for in
the window's pixels, at the cell the note went to and not where it was, and the cell's note and
link are read back there and nowhere else. The workbook saved then is read by openpyxl with the
note and the link on the last cell only; Ctrl+Z puts the mark back one cell. Screenshots of each
step are left in WORKDIR. Exits non-zero after the last check when any failed."""
import os
import time

import openpyxl

from cellwright_control import click_centre, end_walk, person_walk, until, wait_until

work, check, c, x, ui = person_walk()
inspect, doc, must = ui.inspect, ui.doc, ui.must
W, H, ox, oy = ui.W, ui.H, ui.ox, ui.oy


must("cell.set", {"cell": "A1", "input": "x"})
must("review.newNote", {"cell": "A1", "text": "hello"})
must("insert.link", {"cell": "A1", "target": "https://example.com/"})
time.sleep(0.3)

# The grid's own measure, from two cells away from the link (a click on it would follow it):
# their centres give the cells' size and where the first cell starts.
b2 = click_centre(c, "B2", True)
c3 = click_centre(c, "C3", True)
cw, rh = c3["x"] - b2["x"], c3["y"] - b2["y"]
left0, top0 = b2["x"] - 1.5 * cw, b2["y"] - 1.5 * rh


def box(cell):
    """The cell's left, top, right and bottom edges in the window's pixels."""
    col, row = ord(cell[0]) - ord("A"), int(cell[1:]) - 1
    return left0 + col * cw, top0 + row * rh, left0 + (col + 1) * cw, top0 + (row + 1) * rh


def centre(cell):
    l, t, r, b = box(cell)
    return (l + r) / 2, (t + b) / 2


def marked(cell):
    """How many pixels of the note mark's red stand in the cell's top-right corner (on the
    selected cell its border covers all but a few)."""
    pixels = ui.capture()
    l, t, r, b = box(cell)
    n = 0
    for y in range(int(t), int(t + rh / 2)):
        for xx in range(int(r - rh / 2), int(r) + 1):
            i = (y * W + xx) * 4
            bb, g, rr = pixels[i], pixels[i + 1], pixels[i + 2]
            n += rr > 150 and g < 120 and bb < 120
    return n


def attached(cell):
    got = must("cell.get", {"cell": cell})
    note = (got.get("comment") or {}).get("text")
    link = (got.get("hyperlink") or {}).get("target")
    return got.get("value"), note, link


def where(cell, others, step):
    """The cell holds the note, its mark and the link after STEP; the OTHERS hold none."""
    value = until(lambda: attached(cell)[0] == "x" or None, 10)
    check(value, "%s: the cell arrived at %s: %r" % (step, cell, attached(cell)))
    check(attached(cell) == ("x", "hello", "https://example.com/"),
          "%s: %s holds the value, the note and the link: %r" % (step, cell, attached(cell)))
    # The pointer leaves the cell, so that the note it shows on hover uncovers the mark.
    px, py = centre("J20")
    x.move(ox + px, oy + py)
    time.sleep(0.6)
    check(marked(cell) >= 2, "%s: the note's mark is drawn at %s" % (step, cell))
    for o in others:
        check(attached(o) == (None, None, None), "%s: %s is left empty: %r" % (step, o, attached(o)))
        check(marked(o) == 0, "%s: no note mark is left at %s" % (step, o))
    ui.shot(step + ".png")


check(marked("A1") >= 2, "the note's mark is drawn at A1 to begin with")
# A click on a link follows it: the linked cell is reached with the arrow key, as a person does.
ui.click_at(*centre("B1"))
wait_until(lambda: doc().get("activeCell") == "B1", "B1 selected by the click on it", 10)
ui.tap("Left")
wait_until(lambda: doc().get("activeCell") == "A1", "A1 selected by the Left key", 10)
ui.tap("x", "Control_L")
time.sleep(0.4)
ui.click_at(*centre("C3"))
wait_until(lambda: doc().get("activeCell") == "C3", "C3 selected by the click on it", 10)
ui.tap("v", "Control_L")
where("C3", ["A1"], "cut-and-pasted")

# The pasted cell is selected; its top border is grabbed just inside and dragged two cells
# down and two across.
l, t, r, b = box("C3")
el, et, er, eb = box("E5")
ui.drag(((l + r) / 2, t + 1), ((el + er) / 2, et + 1))
where("E5", ["A1", "C3"], "dragged")

saved = os.path.join(work, "moved.xlsx")
must("file.saveAs", {"path": saved})
ws = openpyxl.load_workbook(saved).active
notes = sorted((cl.coordinate, cl.comment.text) for row in ws.iter_rows() for cl in row if cl.comment)
links = sorted((cl.coordinate, cl.hyperlink.target) for row in ws.iter_rows() for cl in row
               if cl.hyperlink)
check(notes == [("E5", "hello")], "the saved notes: %r" % notes)
check(links == [("E5", "https://example.com/")], "the saved links: %r" % links)

ui.tap("z", "Control_L")
where("C3", ["A1", "E5"], "undone")

end_walk(ui)
