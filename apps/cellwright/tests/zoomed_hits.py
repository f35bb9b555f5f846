"""At every zoom the parts of the sheet take the pointer where they are drawn, with real X input
under a window manager.

Usage: zoomed_hits.py PROGRAM WORKDIR. A red picture, a pinned note, a list-validated cell and
a number to fill down are placed on the sheet; then at 50 %, 75 %, 150 % and 200 % (and at a
level Ctrl+wheel reaches) each part is found in the window's own picture and pressed for real
where it is drawn: a press just inside each corner of the picture selects it and one just
outside selects none; a press just inside the note's box selects the note's cell, one just
outside another cell; a press on the drop-down arrow where it is drawn opens the list; a drag
from the fill handle where it is drawn fills the cells below; a drag on a column's edge in the
headings where it is drawn widens the column by what was dragged. Screenshots of each zoom are
left in WORKDIR. Exits non-zero after the last check when any failed."""
import base64
import time

from cellwright_control import (click_centre, end_walk, input_taken, person_walk, png_of,
                                quiet_capture, until, wait_until)

work, check, c, x, ui = person_walk()
inspect, doc, must = ui.inspect, ui.doc, ui.must
W, H, ox, oy = ui.W, ui.H, ui.ox, ui.oy

RED = (220, 40, 40)
NOTE = (0xFF, 0xFF, 0xE1)
must("insert.picture", {"base64": base64.b64encode(png_of(40, 40, RED)).decode(), "at": "C3",
                        "width": 120, "height": 80})
must("review.newNote", {"cell": "H4", "text": "A pinned note"})
must("review.showNote", {"cell": "H4"})
must("data.validation", {"range": "B12", "type": "list", "formula1": "Yes,No"})
picture_id = ui.controls()["objects"][0]["id"]


def still():
    input_taken(c)
    return quiet_capture(ui.capture, 0.4, 10)


def find(pixels, rgb, box):
    """The bounding box (left, top, right, bottom) of the pixels of colour RGB inside BOX."""
    want = bytes((rgb[2], rgb[1], rgb[0]))
    l, t, r, b = (int(v) for v in box)
    xs, ys = [], []
    for y in range(max(0, t), min(H, b)):
        row = pixels[y * W * 4:(y + 1) * W * 4]
        for xx in range(max(0, l), min(W, r)):
            if row[xx * 4:xx * 4 + 3] == want:
                xs.append(xx)
                ys.append(y)
    return (min(xs), min(ys), max(xs), max(ys)) if xs else None


def press(p, button=1):
    input_taken(c)
    x.move(int(ox + p[0]), int(oy + p[1]))
    time.sleep(0.1)
    x.button(True, button)
    x.button(False, button)
    time.sleep(0.4)


def plain():
    """No object selected and A9 active, by the channel, before the next press."""
    ui.keys("Escape")
    click_centre(c, "A9", True)
    wait_until(lambda: inspect().get("selectedChart") is None, "no object selected", 5)


def cells():
    a1 = click_centre(c, "A1")
    b2 = click_centre(c, "B2")
    return a1, b2["x"] - a1["x"], b2["y"] - a1["y"]


def ctrl_wheel(notches):
    """Ctrl held over the grid and the wheel turned up NOTCHES times, as a hand does it; answers
    the zoom it reached."""
    before = doc()["sheets"][0].get("zoom")
    a1 = click_centre(c, "E10")
    x.move(int(ox + a1["x"]), int(oy + a1["y"]))
    x.key("Control_L", True)
    time.sleep(0.05)
    for _ in range(notches):
        x.button(True, 4)
        x.button(False, 4)
        time.sleep(0.1)
    wait_until(lambda: doc()["sheets"][0].get("zoom") != before, "Ctrl+wheel zooms", 5)
    x.key("Control_L", False)
    return doc()["sheets"][0].get("zoom")


def zoomed(percent):
    if percent:
        must("view.zoom", {"percent": percent})
    else:
        percent = ctrl_wheel(2)
    # The zoom glides over a few frames: the measure is taken once the picture is still.
    still()
    a1, cw, rh = cells()
    left0, top0 = a1["x"] - cw / 2, a1["y"] - rh / 2
    pixels = still()
    ui.shot("zoom-%d.png" % percent)
    what = "at %d %%" % percent

    # The picture, where its red is drawn.
    pic = find(pixels, RED, (left0, top0, W, H))
    check(pic is not None, "%s the picture is drawn" % what)
    if pic:
        l, t, r, b = pic
        for name, p in (("top left", (l + 2, t + 2)), ("top right", (r - 2, t + 2)),
                        ("bottom left", (l + 2, b - 2)), ("bottom right", (r - 2, b - 2))):
            plain()
            press(p)
            check(until(lambda: inspect().get("selectedChart") == picture_id, 3),
                  "%s a press inside the picture's %s corner %r selects it: %r"
                  % (what, name, p, inspect().get("selectedChart")))
        for name, p in (("left", (l - 3, (t + b) / 2)), ("above", ((l + r) / 2, t - 3)),
                        ("right", (r + 3, (t + b) / 2)), ("below", ((l + r) / 2, b + 3))):
            plain()
            press(p)
            check(inspect().get("selectedChart") is None,
                  "%s a press just %s the picture %r selects nothing: %r"
                  % (what, name, p, inspect().get("selectedChart")))

        # The selected picture's corner handle, half drawn outside it, takes a drag from there.
        for name, p in (("outer", (r + 3, b + 3)), ("inner", (r - 2, b - 2))):
            plain()
            press(((l + r) / 2, (t + b) / 2))
            wait_until(lambda: inspect().get("selectedChart") == picture_id, "the picture selected", 5)
            before = [o for o in ui.controls()["objects"] if o["id"] == picture_id][0]
            ui.drag(p, (p[0] + 24, p[1] + 16), steps=6)
            after = [o for o in ui.controls()["objects"] if o["id"] == picture_id][0]
            check(after["width"] > before["width"] + 5 and after["height"] > before["height"] + 5
                  and after["at"] == before["at"],
                  "%s a drag from the %s half of the selected picture's corner handle at %r resizes it: "
                  "%r to %r" % (what, name, p, [before[k] for k in ("at", "width", "height")],
                                [after[k] for k in ("at", "width", "height")]))
            if after != before:
                ui.run("edit.undo", {})

    # The pinned note's box, where its yellow is drawn right of H4.
    box = find(pixels, NOTE, (left0 + 7 * cw, top0, W, H))
    check(box is not None, "%s the note's box is drawn" % what)
    if box:
        l, t, r, b = box
        for p in ((r - 2, b - 2), (l + 2, t + 2)):
            plain()
            press(p)
            check(doc().get("activeCell") == "H4",
                  "%s a press inside the note's box at %r selects H4: %r" % (what, p, doc().get("activeCell")))
        plain()
        press((r - 2, b + 4))
        check(doc().get("activeCell") not in ("H4", "A9"),
              "%s a press just below the note's box selects the cell there: %r" % (what, doc().get("activeCell")))

    # The drop-down arrow of B12, where it is drawn right of the cell.
    plain()
    b12 = click_centre(c, "B12", True)
    pixels = still()
    arrow = find(pixels, (0xF5, 0xF5, 0xF5), (b12["x"] + cw / 2 - 2, b12["y"] - 3 * rh, b12["x"] + cw / 2 + 30, b12["y"] + rh))
    check(arrow is not None, "%s the drop-down arrow is drawn" % what)
    if arrow:
        press(((arrow[0] + arrow[2]) / 2, (arrow[1] + arrow[3]) / 2))
        check(until(lambda: ui.controls().get("popupOpen"), 3), "%s a press on the arrow %r opens the list" % (what, arrow))
        ui.shot("zoom-%d-list.png" % percent)
        ui.keys("Escape")

    # The fill handle at the bottom right of B15, dragged down three rows.
    must("cell.set", {"cell": "B15", "input": "5"})
    for a in ("B16", "B17", "B18"):
        must("cell.set", {"cell": a, "input": ""})
    b15 = click_centre(c, "B15", True)
    corner = (b15["x"] + cw / 2, b15["y"] + rh / 2)
    ui.drag(corner, (corner[0], corner[1] + 3 * rh), steps=6)
    check(until(lambda: ui.value("B18") == 5, 3),
          "%s a drag from the fill handle %r fills B16:B18: %r" % (what, corner, [ui.value(a) for a in ("B16", "B17", "B18")]))
    ui.run("edit.undo", {})

    # The edge between C and D in the column headings, dragged 30 pixels right.
    d1 = click_centre(c, "D1")
    edge = (d1["x"] - cw / 2, top0 - 5)
    ui.drag(edge, (edge[0] + 30, edge[1]), steps=6)
    d1_after = click_centre(c, "D1")
    check(abs(d1_after["x"] - d1["x"] - 30) <= 2,
          "%s a drag on the C|D edge at %r widens C by 30 pixels: D1 moved %.1f" % (what, edge, d1_after["x"] - d1["x"]))
    ui.run("edit.undo", {})
    plain()


for percent in (50, 75, 150, 200):
    zoomed(percent)
# From 100 %, to a level no command above set.
must("view.zoom", {"percent": 100})
zoomed(None)

end_walk(ui)
