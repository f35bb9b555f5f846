"""What is drawn over the sheet's objects takes the pointer there, with real X input under a
window manager.

Usage: drawn_over_objects.py PROGRAM WORKDIR. A list-validated cell stands left of a chart,
so that its drop-down arrow, shown when the cell is active, is drawn over the chart: a click on
the arrow opens the list and a drag from it leaves the chart where it is, and the chart beside
the arrow still takes a press. A pinned note's box lies over a picture: a right press on the
box selects the note's cell and opens the cells' menu, not the picture beneath. A cell with a
note and one with a link lie under the chart: the pointer resting on the chart over them
shows neither the note nor the link's tip (the window reports no cell under the pointer),
while it does over a free cell with a note. A selected cell's input message lies over the
chart and over a cell with a note: a press, a right press, a double click or a drag on it
leaves the cell selected, moves and selects nothing beneath it and opens only the cells' menu,
and the pointer resting on it points at no cell. A pinned note's box over another cell's
drop-down arrow takes a press and a right press there for the note's cell and opens no list.
Notes pinned on the last rows and the last column shown are cut at the cells' edge instead of
lying over the sheet tabs, the status bar and the scroll bar, and the tab beneath takes a press.
Screenshots of each step are left in WORKDIR.
Exits non-zero after the last check when any failed."""
import base64
import time

from cellwright_control import end_walk, person_walk, png_of, until, wait_until

work, check, c, x, ui = person_walk()
inspect, doc, must = ui.inspect, ui.doc, ui.must
W, H, ox, oy = ui.W, ui.H, ui.ox, ui.oy

for r, v in enumerate([5, 8, 3, 6, 2], start=1):
    must("cell.set", {"cell": "A%d" % r, "input": str(v)})
must("data.validation", {"range": "C5", "type": "list", "formula1": "Yes,No"})
must("insert.chart", {"range": "A1:A5", "type": "column", "at": "D3", "width": 200, "height": 150})
must("insert.picture", {"base64": base64.b64encode(png_of(40, 40, (40, 60, 220))).decode(),
                        "at": "L3", "width": 140, "height": 90})
must("review.newNote", {"cell": "K3", "text": "A note pinned over the picture"})
must("review.showNote", {"cell": "K3"})
must("review.newNote", {"cell": "E6", "text": "A note under the chart"})
must("insert.link", {"cell": "E7", "target": "https://example.com/"})
must("review.newNote", {"cell": "A9", "text": "A note on a free cell"})
time.sleep(0.5)

objects = {o["kind"]: o for o in ui.controls()["objects"]}
check(sorted(objects) == ["chart", "image"], "a chart and a picture placed: %r" % sorted(objects))
chart_id, picture_id = objects["chart"]["id"], objects["image"]["id"]

# The grid's own measure: the first cell's centre and the next ones' give the cells' size.
a1 = c.call("ui.cell.click", {"cell": "A1"})["result"]
b2 = c.call("ui.cell.click", {"cell": "B2"})["result"]
cw, rh = b2["x"] - a1["x"], b2["y"] - a1["y"]
left0, top0 = a1["x"] - cw / 2, a1["y"] - rh / 2
wait_until(lambda: inspect().get("queuedInput") == 0, "the window to take the channel's clicks", 5)


def centre(a1):
    col, row = ord(a1[0]) - 65, int(a1[1:]) - 1
    return left0 + col * cw + cw / 2, top0 + row * rh + rh / 2


def popup_open():
    return ui.controls().get("popupOpen")


def anchor_of(kind):
    o = {k["kind"]: k for k in ui.controls()["objects"]}[kind]
    return o["at"], o["dx"], o["dy"], o["width"], o["height"]


# The validated cell, pressed for real, shows its arrow over the chart's left edge.
ui.click_at(*centre("C5"))
check(until(lambda: doc().get("activeCell") == "C5", 5), "C5 selected: %r" % doc().get("activeCell"))
ui.shot("arrow-over-chart.png")
side = min(max(rh, 14), 22)
arrow = (left0 + 3 * cw + 1 + side / 2, top0 + 5 * rh - side / 2)
chart_left = left0 + 3 * cw
check(arrow[0] > chart_left + 4, "the arrow lies over the chart: %r against %r" % (arrow, chart_left))

ui.click_at(*arrow)
check(until(popup_open, 5), "a click on the arrow over the chart opens the list")
ui.shot("arrow-clicked-list.png")
check(inspect().get("selectedChart") is None,
      "the chart under the arrow is not selected: %r" % inspect().get("selectedChart"))
ui.keys("Escape")
check(until(lambda: not popup_open(), 5), "Escape closes the list")

# A drag that starts on the arrow is no drag of the chart beneath it.
before = anchor_of("chart")
ui.drag(arrow, (arrow[0] + 4 * cw, arrow[1] + 3 * rh))
ui.shot("arrow-dragged.png")
check(anchor_of("chart") == before, "the chart stays where it was: %r, was %r" % (anchor_of("chart"), before))
check(inspect().get("selectedChart") is None,
      "the drag from the arrow selects no object: %r" % inspect().get("selectedChart"))
ui.keys("Escape")
wait_until(lambda: not popup_open(), "Escape closing the list", 5)

# Beside the arrow the chart is on top and takes the press.
ui.click_at(arrow[0] + side + 2 * cw, arrow[1])
check(until(lambda: inspect().get("selectedChart") == chart_id, 5),
      "the chart beside the arrow is selected: %r" % inspect().get("selectedChart"))
ui.shot("chart-beside-arrow.png")

# A right press on the pinned note's box, over the picture, is for the note's cell.
note_at = (left0 + 11 * cw + 30, top0 + 2 * rh + 12)
picture_left = left0 + 11 * cw
check(note_at[0] > picture_left, "the note's box lies over the picture")
x.move(int(ox + note_at[0]), int(oy + note_at[1]))
time.sleep(0.1)
x.button(True, 3)
x.button(False, 3)
check(until(popup_open, 5), "a right press on the note's box opens the cells' menu")
ui.shot("note-right-pressed.png")
check(inspect().get("selectedChart") is None,
      "the picture under the note's box is not selected: %r" % inspect().get("selectedChart"))
check(doc().get("activeCell") == "K3", "the note's cell is selected: %r" % doc().get("activeCell"))
ui.keys("Escape")
check(until(lambda: not popup_open(), 5), "Escape closes the cells' menu")


def rest_on(a1):
    px, py = centre(a1)
    x.move(int(ox + px) - 3, int(oy + py))
    time.sleep(0.15)
    x.move(int(ox + px), int(oy + py))
    time.sleep(0.6)
    return ui.controls().get("hoverCell")


# A free cell with a note shows it while the pointer rests there...
check(until(lambda: rest_on("A9") == "A9", 5), "the pointer on A9 points at it: %r" % rest_on("A9"))
ui.shot("note-on-free-cell.png")
# ...but on the chart over a cell with a note, or with a link, the chart is what is pointed at.
for a in ("E6", "E7"):
    got = rest_on(a)
    ui.shot("pointer-on-chart-over-%s.png" % a)
    check(got is None, "the pointer on the chart over %s points at no cell: %r" % (a, got))

# The input message of a selected cell is drawn over the chart beside it and over the cells
# below: a press, a right press, a double click or a drag on the box is for the selected cell,
# not for the chart or the cell beneath it, and the pointer resting on it points at no cell.
must("data.validation", {"range": "C7", "type": "whole", "operator": "between", "formula1": "1",
                         "formula2": "9", "inputTitle": "Amount",
                         "inputMessage": "A whole number from 1 to 9, typed in the cell as it is asked for"})
must("review.newNote", {"cell": "C9", "text": "A note under the input message"})
ui.click_at(*centre("C7"))
check(until(lambda: doc().get("activeCell") == "C7", 5), "C7 selected: %r" % doc().get("activeCell"))
check(inspect().get("selectedChart") is None, "no object selected with C7")
time.sleep(0.4)
ui.shot("input-message-over-chart.png")


def message_box():
    """The input message's box as drawn, its note-yellow pixels below C7: (left, top, right,
    bottom) in the window's pixels, or None."""
    pixels = ui.capture()
    x0, y0 = int(left0 + 2 * cw), int(top0 + 7 * rh)
    xs, ys = [], []
    for y in range(y0, min(H, y0 + 200)):
        for xx in range(x0, min(W, x0 + 320)):
            i = (y * W + xx) * 4
            if pixels[i:i + 3] == b"\xe1\xff\xff":
                xs.append(xx)
                ys.append(y)
    return (min(xs), min(ys), max(xs), max(ys)) if xs else None


box = until(message_box, 5)
at, dx, dy, cw_pt, ch_pt = anchor_of("chart")
scale = rh / 20.0  # sheet rows are 20 points high
chart = (left0 + 3 * cw + dx * scale, top0 + 2 * rh + dy * scale,
         left0 + 3 * cw + (dx + cw_pt) * scale, top0 + 2 * rh + (dy + ch_pt) * scale)
check(box is not None, "the input message is shown below C7")
if box:
    over_chart = (chart[0] + 20, box[1] + 12)
    over_note = (left0 + 2 * cw + (box[0] - left0 - 2 * cw + cw) / 2, top0 + 8.5 * rh)
    above = (over_chart[0], (chart[1] + box[1]) / 2)
    check(box[0] < over_chart[0] < box[2] and over_chart[1] < chart[3] - 4,
          "the box %r lies over the chart %r" % (box, chart))
    check(box[0] < over_note[0] < box[2] and box[1] < over_note[1] < box[3],
          "the box %r lies over C9 at %r" % (box, over_note))
    check(chart[1] + 8 < above[1] < box[1] - 8, "the chart %r shows above the box %r" % (chart, box))

    def reset():
        ui.keys("Escape")
        wait_until(lambda: not popup_open(), "Escape closing the menu", 5)
        if doc().get("activeCell") != "C7" or inspect().get("selectedChart") is not None:
            ui.click_at(*centre("C7"))
            wait_until(lambda: doc().get("activeCell") == "C7" and inspect().get("selectedChart") is None, "C7 selected again, no object", 5)

    def left(p):
        ui.click_at(*p)

    def right(p):
        x.move(int(ox + p[0]), int(oy + p[1]))
        time.sleep(0.1)
        x.button(True, 3)
        x.button(False, 3)
        time.sleep(0.4)

    def double(p):
        x.move(int(ox + p[0]), int(oy + p[1]))
        time.sleep(0.1)
        for _ in range(2):
            x.button(True)
            x.button(False)
            time.sleep(0.05)
        time.sleep(0.4)

    def drag(p):
        ui.drag(p, (p[0] + 2 * cw, p[1] + 2 * rh))

    for name, act, p, menu in (("a press on the box over the chart", left, over_chart, False),
                               ("a press on the box over C9", left, over_note, False),
                               ("a right press on the box over the chart", right, over_chart, True),
                               ("a double click on the box over the chart", double, over_chart, False),
                               ("a drag from the box over the chart", drag, over_chart, False)):
        reset()
        before = anchor_of("chart")
        act(p)
        ui.shot("input-message-%s.png" % name.split(" ", 1)[1].replace(" ", "-"))
        check(inspect().get("selectedChart") is None,
              "%s selects no object: %r" % (name, inspect().get("selectedChart")))
        check(doc().get("activeCell") == "C7" and doc().get("selection") == "C7",
              "%s leaves C7 selected: %r" % (name, doc().get("selection")))
        check(anchor_of("chart") == before, "%s leaves the chart where it was: %r" % (name, anchor_of("chart")))
        check(inspect().get("editor") is None, "%s begins no entry" % name)
        check(bool(popup_open()) == menu, "%s %s the cells' menu" % (name, "opens" if menu else "opens no"))

    reset()
    for p, what in ((over_chart, "the chart"), (over_note, "C9")):
        x.move(int(ox + p[0]) - 3, int(oy + p[1]))
        time.sleep(0.15)
        x.move(int(ox + p[0]), int(oy + p[1]))
        time.sleep(0.6)
        got = ui.controls().get("hoverCell")
        check(got is None, "the pointer on the box over %s points at no cell: %r" % (what, got))
    ui.shot("input-message-hovered.png")

    # A note pinned on A8 shows its box over the input message: a press where the two meet is
    # the note's, drawn last, and selects A8.
    plain = ui.capture()
    must("review.newNote", {"cell": "A8", "text": "A pinned note over the input message"})
    must("review.showNote", {"cell": "A8"})
    time.sleep(0.4)
    pinned = ui.capture()
    changed = [(i // 4 % W, i // 4 // W) for i in range(0, len(pinned), 4)
               if pinned[i:i + 3] != plain[i:i + 3] and box[0] <= i // 4 % W <= box[2]
               and box[1] <= i // 4 // W <= box[3]]
    ui.shot("note-over-input-message.png")
    check(changed, "the note's box is drawn over the input message")
    if changed:
        meet = (min(p[0] for p in changed) + 6, min(p[1] for p in changed) + 6)
        reset()
        ui.click_at(*meet)
        check(doc().get("activeCell") == "A8",
              "a press where the note's box lies over the input message selects A8: %r" % doc().get("activeCell"))
        check(inspect().get("selectedChart") is None, "nor any object: %r" % inspect().get("selectedChart"))

    # Above the box the chart is on top again and takes the press.
    ui.click_at(*above)
    check(until(lambda: inspect().get("selectedChart") == chart_id, 5),
          "the chart above the box is selected: %r" % inspect().get("selectedChart"))

# A note pinned on B13 shows its box over the drop-down arrow of C14 below it, drawn over the
# arrow: a press and a right press where the box covers the arrow are the note's and select
# B13, a drag from there selects and opens nothing; once the note is hidden again the same
# press opens the list.
must("data.validation", {"range": "C14", "type": "list", "formula1": "Yes,No"})
must("review.newNote", {"cell": "B13", "text": "A pinned note\nover the arrow\nof the cell below"})
must("review.showNote", {"cell": "B13"})
# The box covers C14's centre too: C14 is selected by the engine, as the name box would.
must("selection.set", {"cell": "C14"})
check(until(lambda: doc().get("activeCell") == "C14", 5), "C14 selected: %r" % doc().get("activeCell"))
time.sleep(0.4)
ui.shot("note-over-arrow.png")
side = min(max(rh, 14), 22)
arrow_box = (left0 + 3 * cw + 1, top0 + 14 * rh - side, left0 + 3 * cw + 1 + side, top0 + 14 * rh)
pixels = ui.capture()


def note_fill(px, py):
    i = (int(py) * W + int(px)) * 4
    return pixels[i:i + 3] == bytes((0xE1, 0xFF, 0xFF))


covered = [(px, py) for px in range(int(arrow_box[0]) + 2, int(arrow_box[2]) - 1)
           for py in range(int(arrow_box[1]) + 2, int(arrow_box[3]) - 1) if note_fill(px, py)]
check(covered, "the note's box is drawn over C14's arrow %r" % (arrow_box,))
if covered:
    on_arrow = covered[len(covered) // 2]
    for how in ("press", "drag", "right press"):
        must("selection.set", {"cell": "C14"})
        wait_until(lambda: doc().get("activeCell") == "C14", "C14 selected again", 5)
        if how == "press":
            ui.click_at(*on_arrow)
        elif how == "drag":
            ui.drag(on_arrow, (on_arrow[0] + 3 * cw, on_arrow[1] + 2 * rh))
        else:
            x.move(int(ox + on_arrow[0]), int(oy + on_arrow[1]))
            time.sleep(0.1)
            x.button(True, 3)
            x.button(False, 3)
            check(until(popup_open, 5), "a right press on the note over the arrow opens the cells' menu")
        time.sleep(0.3)
        ui.shot("note-over-arrow-%s.png" % how.replace(" ", "-"))
        # A drag that starts on a box moves and selects nothing, as on the input message.
        want = "C14" if how == "drag" else "B13"
        check(doc().get("activeCell") == want,
              "a %s where the note covers the arrow leaves %s selected: %r" % (how, want, doc().get("activeCell")))
        if how != "right press":
            check(not popup_open(), "a %s where the note covers the arrow opens no list" % how)
        ui.keys("Escape")
        wait_until(lambda: not popup_open(), "Escape closing the menu", 5)
    # With the note no longer pinned the arrow is on top there again and opens the list.
    must("review.showNote", {"cell": "B13"})
    must("selection.set", {"cell": "C14"})
    time.sleep(0.4)
    pixels = ui.capture()
    check(not note_fill(*on_arrow), "the note's box is gone from over the arrow")
    ui.click_at(*on_arrow)
    check(until(popup_open, 5), "a press on the arrow no box covers opens the list")
    ui.keys("Escape")
    wait_until(lambda: not popup_open(), "Escape closing the list", 5)

# A note pinned on a cell of the last rows shown, and one on the last column shown, would
# reach below the cells over the sheet tabs and the status bar, and right over the scroll bar:
# their boxes are cut at the cells' edge, as Excel cuts them at the sheet window's, so the tab
# under where the box would reach shows and takes the press.
must("home.insertSheet", {})
must("sheet.activate", {"sheet": "Sheet1"})
g = inspect()["grid"]
cells_right, cells_bottom = g[0] + g[2], g[1] + g[3]
last_row = int(g[3] // rh)
lines = "\n".join("line %d of a long note" % i for i in range(1, 9))
must("review.newNote", {"cell": "B%d" % (last_row - 1), "text": lines})
must("review.showNote", {"cell": "B%d" % (last_row - 1)})
n = int(g[2] // cw)  # the last column wholly shown, one-based
right_col = (chr(64 + (n - 1) // 26) if n > 26 else "") + chr(65 + (n - 1) % 26)
must("review.newNote", {"cell": "%s3" % right_col, "text": "A note on the last column shown"})
must("review.showNote", {"cell": "%s3" % right_col})
must("selection.set", {"cell": "A1"})
wait_until(lambda: inspect().get("queuedInput") == 0, "the window to take the channel's clicks", 5)
time.sleep(0.5)
ui.shot("notes-at-the-edges.png")
pixels = ui.capture()
below = [(px, py) for px in range(int(g[0]), int(cells_right), 2) for py in range(int(cells_bottom) + 2, H - 1, 2)
         if note_fill(px, py)]
check(not below, "no note's box shows below the cells, over the sheet tabs or the status bar: %r" % below[:4])
beside = [(px, py) for px in range(int(cells_right) + 2, W - 1) for py in range(int(g[1]), int(cells_bottom), 2)
          if note_fill(px, py)]
check(not beside, "no note's box shows right of the cells, over the scroll bar: %r" % beside[:4])
inside = [(px, py) for px in range(int(g[0]), int(cells_right), 3) for py in range(int(g[1]), int(cells_bottom), 3)
          if note_fill(px, py)]
check(len(inside) > 20, "the two notes' boxes show over the cells up to their edge")
# The Sheet2 tab, right of Sheet1's in the strip below the cells, lies where the first note's
# box would reach: seen there, it takes a real press.
tab = (200, cells_bottom + 15)
check(any(note_fill(px, cells_bottom - 4) for px in range(int(tab[0]) - 20, int(tab[0]) + 20)),
      "the first note's box reaches the cells' bottom edge above the Sheet2 tab")
ui.click_at(*tab)
check(until(lambda: doc().get("activeSheet") == 1, 5), "a press on the Sheet2 tab shows Sheet2: %r" % doc().get("activeSheet"))

end_walk(ui)
