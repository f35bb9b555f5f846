"""A sheet's objects on a right-to-left sheet take clicks and are drawn where they are seen,
with real X input under a window manager.

Usage: rtl_objects_path.py PROGRAM WORKDIR. A table's Region column gets a slicer of two item
columns and a column chart of its values; the sheet is then turned right to left, which shows
the slicer at its mirrored place but unturned: its clear button at its right, its first item at
its left. Real clicks on each item drawn select the region whose name is drawn there, and on the
clear button clear the filter, as the journal and the rows shown tell. The chart, selected by a
real click, shows its handles at its own corners and the outline of the cells it plots around
them, and reads left to right on the grid and on the page layout view's page. Screenshots of
each step are left in WORKDIR. Exits non-zero after the last check when any failed."""
import time

from cellwright_control import end_walk, person_walk, region_table, until

work, check, c, x, ui = person_walk()
inspect, doc, must = ui.inspect, ui.doc, ui.must
W, H, ox, oy = ui.W, ui.H, ui.ox, ui.oy

region_table(must)
must("insert.slicer", {"column": "Region", "at": "E2", "width": 200, "height": 120, "columns": 2})
must("insert.chart", {"range": "B1:B6", "type": "column", "at": "E12", "width": 200, "height": 150})
must("view.rightToLeft", {"on": True})
time.sleep(0.5)
kinds = {o["kind"]: o["id"] for o in ui.controls()["objects"]}
slicer_id, chart_id = kinds["slicer"], kinds["chart"]


def cell_centre(a1):
    r = c.call("ui.cell.click", {"cell": a1})["result"]
    until(lambda: inspect().get("queuedInput") == 0, 5)
    return r["x"], r["y"]


(ax, ay), (bx, by), (ex, ey) = cell_centre("A1"), cell_centre("B2"), cell_centre("E2")
(gx, gy), (b6x, b6y) = cell_centre("E12"), cell_centre("B6")
cw, rh = ax - bx, by - ay
check(cw > 0, "column A lies right of column B on the right-to-left sheet: %r" % cw)
s = rh / 20.0  # sheet rows are 20 points high
# The slicer's anchor corner is E2's leading corner, at its right on this sheet.
right, top = ex + cw / 2, ey - rh / 2
left = right - 200 * s
ui.shot("rtl-slicer.png")


def journal():
    return [(e["command"], e.get("params", {}).get("value"))
            for e in c.call("engine.journal", {})["result"]
            if e["command"] in ("slicer.toggle", "slicer.clear")]


def click(px, py, name):
    before = len(journal())
    ui.click_at(px, py)
    until(lambda: len(journal()) > before, 5)
    ui.shot(name)
    return journal()[before:]


item_w = (200 * s - 12 * s - 3 * s) / 2
item_y = top + 32 * s + 11 * s
first = left + 6 * s + item_w / 2
second = left + 6 * s + item_w + 3 * s + item_w / 2


def pixel(shot, px, py):
    i = (int(py) * W + int(px)) * 4
    return shot[i + 2], shot[i + 1], shot[i]


def count(shot, box, pred):
    l, t, r, b = (int(v) for v in box)
    return sum(1 for yy in range(t, b) for xx in range(l, r) if pred(pixel(shot, xx, yy)))


# Every item is selected while nothing is filtered: blue (red channel 0x1A), its name written
# in white, which its small letters' edges blend into the blue.
shot = ui.capture()
whitish = lambda p: p[0] > 100
for name, cx, row in (("East", first, 0), ("West", second, 0), ("North", first, 1), ("South", second, 1)):
    cy = item_y + 25 * s * row
    box = (cx - item_w / 2 + 4 * s, cy - 4 * s, cx + item_w / 2 - 4 * s, cy + 4 * s)
    got = count(shot, box, whitish)
    check(got > 3, "the item %s shows its name: %d light pixels" % (name, got))

got = click(first, item_y, "rtl-first-item.png")
check(got == [("slicer.toggle", "East")], "the first item drawn, East, is toggled: %r" % got)
check(inspect().get("selectedChart") == slicer_id, "the slicer is selected: %r" % inspect().get("selectedChart"))
got = click(second, item_y + 25 * s, "rtl-fourth-item.png")
check(got == [("slicer.toggle", "South")], "the item drawn second on the second row, South, is toggled: %r" % got)
got = click(right - 6 * s - 8 * s, top + 13 * s, "rtl-clear.png")
check(got == [("slicer.clear", None)], "the clear button drawn at the slicer's right clears it: %r" % got)
# The header's other end, where nothing but the caption is drawn, does nothing.
got = click(left + 14 * s, top + 13 * s, "rtl-caption.png")
check(got == [], "the caption at the slicer's left does nothing: %r" % got)

# The chart, selected by a real click, shows its frame at its own corners and the outline of
# the cells it plots, B2:B6, around those cells.
c_right, c_top = gx + cw / 2, gy - rh / 2
c_left, c_bottom = c_right - 200 * s, c_top + 150 * s
ui.click_at((c_left + c_right) / 2, (c_top + c_bottom) / 2)
check(until(lambda: inspect().get("selectedChart") == chart_id, 5),
      "the chart is selected: %r" % inspect().get("selectedChart"))
ui.shot("rtl-chart-selected.png")
shot = ui.capture()
white = lambda p: min(p) > 245
grey = lambda p: max(p) < 0x90 and max(p) - min(p) < 12
for name, (hx, hy) in (("top-left", (c_left, c_top)), ("top-right", (c_right, c_top)),
                       ("bottom-left", (c_left, c_bottom)), ("bottom-right", (c_right, c_bottom))):
    ring = count(shot, (hx - 5, hy - 5, hx + 6, hy + 6), grey)
    check(white(pixel(shot, hx, hy)) and ring > 6,
          "a handle at the chart's %s corner: centre %r, %d ring pixels" % (name, pixel(shot, hx, hy), ring))
blue = lambda p: p[2] > 150 and p[0] < 110 and p[2] - p[0] > 80
b_left, b_right = b6x - cw / 2, b6x + cw / 2
b_top, b_bottom = by - rh / 2, b6y + rh / 2
for name, box in (("left", (b_left, b_top + 4, b_left + 4, b_bottom - 4)),
                  ("right", (b_right - 4, b_top + 4, b_right, b_bottom - 4))):
    check(count(shot, box, blue) > 10, "the outline of B2:B6 runs along its %s edge" % name)



def tallest_bar_share(shot, l, t, r, b):
    """Where across the chart (0 at its left, 1 at its right) its tallest bar stands."""
    bar = lambda p: p[0] < 90 and p[2] > p[0] + 40 and p[1] > p[0] + 20
    cols = [(count(shot, (xx, t, xx + 1, b), bar), xx) for xx in range(int(l), int(r))]
    return (max(cols)[1] - l) / (r - l)


# The chart reads left to right as on a left-to-right sheet: its tallest bar, West's 8, is the
# second of five, left of its middle; on the pages of the page layout view too.
share = tallest_bar_share(shot, c_left, c_top, c_right, c_bottom)
check(0.2 < share < 0.5, "the tallest bar stands second from the chart's left: %.2f" % share)
must("view.pageLayout", {})
time.sleep(0.8)
(pe, pey), (pf, pfy) = cell_centre("E12"), cell_centre("F12")
(_, pe13) = cell_centre("E13")
pcw, prh = pe - pf, pe13 - pey
check(pcw > 0, "column E lies right of column F on the pages too: %r" % pcw)
ps = prh / 20.0
p_right, p_top = pe + pcw / 2, pey - prh / 2
ui.shot("rtl-page-layout.png")
shot = ui.capture()
share = tallest_bar_share(shot, p_right - 200 * ps, p_top, p_right, p_top + 150 * ps)
check(0.2 < share < 0.5, "on its page the tallest bar stands second from the chart's left: %.2f" % share)

end_walk(ui)
