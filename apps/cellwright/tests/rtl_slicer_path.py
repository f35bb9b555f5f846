"""A slicer on a right-to-left sheet takes clicks where its parts are drawn, with real X input
under a window manager.

Usage: rtl_slicer_path.py PROGRAM WORKDIR. A table's Region column gets a slicer of two item
columns; the sheet is then turned right to left, which shows the slicer at its mirrored place
but unturned: its clear button at its right, its first item at its left. Real clicks on each
item drawn select the region whose name is drawn there, and on the clear button clear the
filter, as the journal and the rows shown tell. Screenshots of each step are left in WORKDIR.
Exits non-zero after the last check when any failed."""
import sys
import time

from cellwright_control import checker, fresh_work, open_person, quit_checked, region_table, until

program, work = sys.argv[1], sys.argv[2]
home = fresh_work(work)
failures = []
check = checker(failures)

wm, errlog, proc, c, win, x, ui = open_person(program, work, home, check, settle=0.4)
inspect, doc, must = ui.inspect, ui.doc, ui.must
until(lambda: inspect().get("grid"), 30)
W, H, ox, oy = ui.measure()

region_table(must)
must("insert.slicer", {"column": "Region", "at": "E2", "width": 200, "height": 120, "columns": 2})
must("view.rightToLeft", {"on": True})
time.sleep(0.5)
slicer_id = [o for o in ui.controls()["objects"] if o["kind"] == "slicer"][0]["id"]


def cell_centre(a1):
    r = c.call("ui.cell.click", {"cell": a1})["result"]
    until(lambda: inspect().get("queuedInput") == 0, 5)
    return r["x"], r["y"]


(ax, ay), (bx, by), (ex, ey) = cell_centre("A1"), cell_centre("B2"), cell_centre("E2")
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

quit_checked(c, proc, wm, errlog, check, failures)
