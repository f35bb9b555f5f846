"""Pressing where the sheet's objects overlap, with real pointer input under a window manager.

Usage: overlaps_path.py PROGRAM WORKDIR. Over a table of regions the control channel places a
slicer, a red picture, a chart over part of it, a shape over part of the chart, a green picture
over part of the slicer and a pinned note with a blue picture under its box. Real clicks then
land where two of them overlap and select the one drawn on top (the green picture takes the
press and the slicer filters nothing); clicks on a cell just beside an object, on a cell of
the frozen rows that a scrolled chart lies under and on the note's box select a cell and no
object. Bring Forward and Send Backward change which of the chart and the red picture takes
the press where they overlap, and a press on a long entry typed over the chart is the entry's:
it places the caret and selects no object, while a press on the chart beside it stores the
entry and selects the chart, on the grid and on the pages of the page layout view alike, where a
press on another cell stores the entry too, or puts its reference into a formula.
Screenshots of each step are left in WORKDIR. Exits non-zero after the last check when any
failed."""
import base64
import subprocess
import time

from cellwright_control import (click_centre, end_walk, person_walk, png_of, region_table, until,
                                wait_until)

work, check, c, x, ui = person_walk()
inspect, doc, must = ui.inspect, ui.doc, ui.must
W, H, ox, oy = ui.W, ui.H, ui.ox, ui.oy


region_table(must)


def picture(rgb, at, w, h):
    return must("insert.picture", {"base64": base64.b64encode(png_of(40, 40, rgb)).decode(), "at": at,
                                   "width": w, "height": h})


must("insert.slicer", {"column": "Region", "at": "H2", "width": 160, "height": 200})
picture((220, 40, 40), "D3", 120, 80)
must("insert.chart", {"range": "A1:B6", "type": "column", "at": "E5", "width": 200, "height": 150})
must("insert.shape", {"kind": "rectangle", "at": "G10", "width": 100, "height": 60})
picture((40, 160, 60), "J4", 60, 60)
picture((40, 60, 220), "M12", 120, 80)
must("review.newNote", {"cell": "L12", "text": "A note pinned over the blue picture"})
must("review.showNote", {"cell": "L12"})
time.sleep(0.5)

objects = {o["kind"] + ":" + o["at"]: o for o in ui.controls()["objects"]}
ids = {k: o["id"] for k, o in objects.items()}
check(len(ids) == 6, "six objects placed: %r" % sorted(ids))

# The grid's own measure: the first cell's centre and the next ones' give the cells' size.
a1 = click_centre(c, "A1", True)
b2 = click_centre(c, "B2", True)
cw, rh = b2["x"] - a1["x"], b2["y"] - a1["y"]
left0, top0 = a1["x"] - cw / 2, a1["y"] - rh / 2
scale = rh / 20.0  # sheet rows are 20 points high


def col_of(a):
    n = 0
    for ch in a:
        if ch.isalpha():
            n = n * 26 + ord(ch.upper()) - 64
    return n - 1


def row_of(a):
    return int("".join(ch for ch in a if ch.isdigit())) - 1


def rect(key, scrolled_rows=0):
    """Where the window shows an object: (left, top, right, bottom) in its pixels."""
    o = objects[key]
    l = left0 + col_of(o["at"]) * cw + o["dx"] * scale
    t = top0 + (row_of(o["at"]) - scrolled_rows) * rh + o["dy"] * scale
    return l, t, l + o["width"] * scale, t + o["height"] * scale


def press(px, py, name):
    # A sanitizer build takes the press in its own time: wait until the selection shows it,
    # or a few seconds for a press that leaves the selection as it was.
    state = lambda: (inspect().get("selectedChart"), doc().get("activeCell"))
    before = state()
    ui.click_at(px, py)
    until(lambda: state() != before, 5)
    time.sleep(0.3)
    ui.shot(name)
    return state()


def cell_at(px, py, scrolled_rows=0, frozen_rows=0):
    col = int((px - left0) // cw)
    row = int((py - top0) // rh)
    if row >= frozen_rows:
        row += scrolled_rows
    letters = ""
    col += 1
    while col:
        col, rem = divmod(col - 1, 26)
        letters = chr(65 + rem) + letters
    return "%s%d" % (letters, row + 1)


red, chart, shape = rect("image:D3"), rect("chart:E5"), rect("shape:G10")
green, slicer = rect("image:J4"), rect("slicer:H2")


def toggles():
    return [e for e in c.call("engine.journal", {})["result"]
            if e["command"] in ("slicer.toggle", "slicer.clear")]


# Where two overlap the one drawn later is on top and takes the press.
got, _ = press((chart[0] + red[2]) / 2, (chart[1] + red[3]) / 2, "red-under-chart.png")
check(got == ids["chart:E5"], "the chart over the red picture is selected: %r" % got)
got, _ = press(red[0] + 6, red[1] + 6, "red-alone.png")
check(got == ids["image:D3"], "the red picture beside the chart is selected: %r" % got)
got, _ = press((shape[0] + chart[2]) / 2, (shape[1] + chart[3]) / 2, "shape-over-chart.png")
check(got == ids["shape:G10"], "the shape over the chart is selected: %r" % got)
before = len(toggles())
got, _ = press((green[0] + slicer[2]) / 2, (green[1] + green[3]) / 2, "green-over-slicer.png")
check(got == ids["image:J4"], "the green picture over the slicer is selected: %r" % got)
check(len(toggles()) == before, "the slicer under the picture filters nothing")
# The slicer's header, beside the picture, selects the slicer (its items would filter).
got, _ = press((slicer[0] + green[0]) / 2, slicer[1] + 6, "slicer-beside-green.png")
check(got == ids["slicer:H2"], "the slicer beside the green picture is selected: %r" % got)
check(len(toggles()) == before, "the slicer's header filters nothing")

# A press on a cell just beside an object selects the cell.
for name, (px, py) in [("left of the chart", (chart[0] - 2, chart[3] - rh)),
                       ("below the chart", (chart[0] + 10, chart[3] + 2)),
                       ("below the shape", (shape[0] + 10, shape[3] + 2)),
                       ("above the red picture", (red[0] + 10, red[1] - 2))]:
    got, active = press(px, py, "beside-%s.png" % name.replace(" ", "-"))
    check(got is None, "a press %s selects no object: %r" % (name, got))
    check(active == cell_at(px, py), "a press %s selects the cell %s: %r" % (name, cell_at(px, py), active))

# A press on the pinned note's box selects its cell, not the picture under the box.
got, active = press(rect("image:M12")[0] + 30, rect("image:M12")[1] + 12, "note-over-blue.png")
check(got is None, "the note's box over the blue picture selects no object: %r" % got)
check(active == "L12", "the note's box selects the note's cell: %r" % active)

# Bring Forward puts the red picture over the chart, which then no longer takes the press
# where they overlap; Send Backward puts it under again.
overlap = ((chart[0] + red[2]) / 2, (chart[1] + red[3]) / 2)
must("arrange.bringForward", {"kind": "image", "id": ids["image:D3"]})
got, _ = press(overlap[0], overlap[1], "red-brought-forward.png")
check(got == ids["image:D3"], "the red picture brought over the chart is selected: %r" % got)
must("arrange.sendBackward", {"kind": "image", "id": ids["image:D3"]})
got, _ = press(overlap[0], overlap[1], "red-sent-backward.png")
check(got == ids["chart:E5"], "the chart over the red picture sent back is selected: %r" % got)

# A long entry typed left of the chart runs on over it, drawn on top: a press on the entry
# there places the caret where it lands, selecting no object, and what is typed goes in there.
entry = "a long entry typed over the chart"
at = (left0 + col_of("C") * cw + cw / 2, top0 + row_of("C7") * rh + rh / 2)
ui.click_at(*at)
wait_until(lambda: doc().get("activeCell") == "C7", "C7 selected by the click on it", 5)
subprocess.run(["xdotool", "type", "--delay", "30", entry], capture_output=True)
editing = lambda: (inspect().get("editor") or {}).get("text")
wait_until(lambda: editing() == entry, "the entry typed over C7", 5)
ui.shot("entry-over-chart.png")
ui.click_at(chart[0] + 12, at[1])
ui.shot("entry-pressed-over-chart.png")
check(inspect().get("selectedChart") is None, "the press on the entry selects no object: %r" % inspect().get("selectedChart"))
check(editing() == entry, "the entry stays open as typed: %r" % editing())
subprocess.run(["xdotool", "type", "--delay", "30", "X"], capture_output=True)
check(until(lambda: editing() and "X" in editing(), 5), "X typed into the entry: %r" % editing())
typed = editing() or ""
check(0 < typed.find("X") < len(entry), "X went in at the pressed place, not at the end: %r" % typed)
# A press on the chart beside the entry stores the entry, as a press on another cell does, and
# selects the chart, which the keys then act on.
got, _ = press(chart[0] + 30, at[1] + 3 * rh, "entry-stored-by-chart.png")
check(got == ids["chart:E5"], "the chart pressed beside the entry is selected: %r" % got)
check(until(lambda: editing() is None, 5), "the press on the chart ends the entry: %r" % editing())
stored = c.call("cell.get", {"cell": "C7"}).get("result", {}).get("input")
check(stored == typed, "the entry is stored in C7: %r" % stored)

# With two rows frozen and the sheet scrolled, the chart's top runs under the frozen rows,
# which cover it: a press on a frozen cell there selects the cell.
must("view.freezePanes", {"cell": "A3"})
x.move(ox + chart[0] + 20, oy + chart[3] - 10)
time.sleep(0.2)
scroll0 = inspect()["scroll"][1]
for _ in range(20):
    if inspect()["scroll"][1] >= scroll0 + 3 * 20 - 0.5:
        break
    x.button(True, 5)
    x.button(False, 5)
    time.sleep(0.15)
scrolled = round((inspect()["scroll"][1] - scroll0) / 20)
check(scrolled >= 2, "the sheet scrolled: %r rows" % scrolled)
ui.shot("frozen-scrolled.png")
moved = rect("chart:E5", scrolled)
frozen_bottom = top0 + 2 * rh
check(moved[1] < frozen_bottom - 4, "the chart's top lies under the frozen rows: %r" % (moved,))
px, py = moved[0] + 30, (max(moved[1], top0) + frozen_bottom) / 2
got, active = press(px, py, "frozen-over-chart.png")
check(got is None, "a frozen cell over the scrolled chart selects no object: %r" % got)
check(active == cell_at(px, py, scrolled, 2), "the frozen cell %s is selected: %r" % (cell_at(px, py, scrolled, 2), active))
got, _ = press(px, frozen_bottom + 6, "frozen-chart-below.png")
check(got == ids["chart:E5"], "the chart below the frozen rows is selected: %r" % got)

# On the pages of the page layout view the same: the entry typed over the chart takes the
# press made on it there, and a press on the chart or on another cell stores the entry first.
must("view.pageLayout", {})
time.sleep(0.8)


def cell_point(a1):
    # The channel's own click on the cell: where the page shows it. E9 lies under the chart,
    # whose selection the click makes instead.
    r = click_centre(c, a1, a1 != "E9")
    return r["x"], r["y"]


c9, e9, c16, c18, c20, b2 = (cell_point(a) for a in ("C9", "E9", "C16", "C18", "C20", "B2"))
ui.click_at(*c9)
wait_until(lambda: doc().get("activeCell") == "C9", "C9 selected by the click on its page", 5)
subprocess.run(["xdotool", "type", "--delay", "30", entry], capture_output=True)
wait_until(lambda: editing() == entry, "the entry typed over C9 on its page", 5)
ui.click_at(e9[0], c9[1])
ui.shot("page-entry-pressed-over-chart.png")
check(inspect().get("selectedChart") is None, "the press on the entry on its page selects no object: %r" % inspect().get("selectedChart"))
check(editing() == entry, "the entry on its page stays open as typed: %r" % editing())
got, _ = press(e9[0], e9[1] + 2 * rh, "page-entry-stored-by-chart.png")
check(got == ids["chart:E5"], "the chart pressed on its page is selected: %r" % got)
check(until(lambda: editing() is None, 5), "the press on the chart on its page ends the entry: %r" % editing())
stored = c.call("cell.get", {"cell": "C9"}).get("result", {}).get("input")
check(stored == entry, "the entry is stored in C9: %r" % stored)
ui.click_at(*c16)
wait_until(lambda: doc().get("activeCell") == "C16", "C16 selected by the click on its page", 5)
subprocess.run(["xdotool", "type", "--delay", "30", "nine"], capture_output=True)
wait_until(lambda: editing() == "nine", "nine typed over C16", 5)
ui.click_at(*c18)
check(until(lambda: doc().get("activeCell") == "C18", 5), "C18 pressed on its page: %r" % doc().get("activeCell"))
check(until(lambda: editing() is None, 5), "the press on C18 ends C16's entry: %r" % editing())
stored = c.call("cell.get", {"cell": "C16"}).get("result", {}).get("input")
check(stored == "nine", "the entry is stored in C16: %r" % stored)
ui.shot("page-entry-stored-by-cell.png")
# A formula being typed takes the reference of the cell clicked on its page, as on the grid.
ui.click_at(*c20)
wait_until(lambda: doc().get("activeCell") == "C20", "C20 selected by the click on its page", 5)
subprocess.run(["xdotool", "type", "--delay", "30", "=1+"], capture_output=True)
wait_until(lambda: editing() == "=1+", "=1+ typed over C20", 5)
ui.click_at(*b2)
check(until(lambda: editing() == "=1+B2", 5), "the click on B2 put its reference in: %r" % editing())
subprocess.run(["xdotool", "key", "Return"], capture_output=True)
check(until(lambda: c.call("cell.get", {"cell": "C20"}).get("result", {}).get("value") == 6, 5),
      "the formula is stored in C20: %r" % c.call("cell.get", {"cell": "C20"}).get("result"))

end_walk(ui)
