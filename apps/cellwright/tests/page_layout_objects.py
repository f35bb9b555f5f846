"""Charts, pictures and text boxes moved and resized on the pages of the page layout view, and
the fill handle's outline there, in the real program under a window manager with real X input
(XTest).

Usage: page_layout_objects.py PROGRAM WORKDIR [moves|resizes]. The control channel makes a
sheet with a picture, a chart and a text box and reads state back; every gesture is real
pointer input.
- moves: each object is dragged in the normal view two columns right and three rows down, the
  picture also eleven columns right (the moves measured between cell centres on the screen); the anchors
  written are read and Ctrl+Z takes each back. In page layout view the same moves over the
  pages' cells (eleven columns right is onto the next page, past both pages' margins) write
  the same anchors (the offsets within a pixel and a half of the sheet), each one undo step.
- resizes: each object's resize handle dragged on the page grows it by the screen distance
  over the page's zoom, its anchor kept, as one undo step that Ctrl+Z takes back. Then D10:D11
  (1 and 2) are selected and the fill handle is dragged down to D14: while the button is held
  the window shows the dashed outline of D10:D14 below the selection, and the release fills
  3, 4, 5.
Screenshots are left in WORKDIR. Exits non-zero after the last check when any failed."""
import base64
import os
import subprocess
import sys
import time

from cellwright_control import click_centre, checker, fresh_work, open_person, png_of, quit_checked, until, wait_until
import xinput

program, work = sys.argv[1], sys.argv[2]
# "moves" or "resizes": two halves, each a test of its own.
PART = sys.argv[3] if len(sys.argv) > 3 else "moves"
home = fresh_work(work)
failures = []
check = checker(failures)

wm, errlog, proc, c, win, x, ui = open_person(program, work, home, check)
inspect, doc, controls, run = ui.inspect, ui.doc, ui.controls, ui.run


wait_until(lambda: inspect().get("grid"), "the window's grid drawn", 30)
W, H, ox, oy = ui.measure()
capture, shot = ui.capture, ui.shot


for r in range(1, 9):
    run("cell.set", {"cell": "A%d" % r, "input": "Row %d" % r})
    run("cell.set", {"cell": "B%d" % r, "input": str(r * 5)})
check(run("insert.picture", {"base64": base64.b64encode(png_of(100, 60, (220, 40, 40))).decode(),
                             "at": "B3", "width": 100, "height": 60}).get("ok"), "insert a picture")
check(run("insert.chart", {"range": "A1:B8", "type": "column", "title": "Rows", "at": "F3",
                           "width": 150, "height": 120}).get("ok"), "insert a chart")
check(run("insert.textBox", {"at": "B14", "width": 140, "height": 60, "text": "Note"}).get("ok"),
      "insert a text box")
time.sleep(0.5)


def history():
    """The undo steps' labels, the latest first."""
    return run("history.list", {})["result"]["undo"]


def depth():
    return len(history())


def objects():
    return {(o["kind"], o["id"]): o for o in controls()["objects"]}


def a1_cell(a1):
    letters = "".join(ch for ch in a1 if ch.isalpha())
    col = 0
    for ch in letters:
        col = col * 26 + ord(ch) - 64
    return col - 1, int(a1[len(letters):]) - 1


def a1_of(col, row):
    s, n = "", col + 1
    while n:
        n, k = divmod(n - 1, 26)
        s = chr(65 + k) + s
    return "%s%d" % (s, row + 1)


def centre_of(a1):
    """Where the view shows a cell's centre now (the channel's own click lands there)."""
    r = click_centre(c, a1)
    return r["x"], r["y"]


drag = ui.drag


def undo():
    subprocess.run(["xdotool", "key", "--clearmodifiers", "ctrl+z"], capture_output=True)
    time.sleep(0.3)


def undo_to(steps):
    """Ctrl+Z until the history is back at `steps` deep (never past it: a drag that made no
    step leaves the objects' inserts alone)."""
    for _ in range(4):
        if depth() <= steps:
            return
        undo()


def geometry(o):
    """The object's screen rectangle and the view's scale (screen points per sheet pixel), from
    where the view places the anchor cell and its neighbours."""
    col, row = a1_cell(o["at"])
    c0 = centre_of(a1_of(col, row))
    c1 = centre_of(a1_of(col + 1, row + 1))
    cw, rh = c1[0] - c0[0], c1[1] - c0[1]
    scale = cw / 64.0
    left, top = c0[0] - cw / 2 + o["dx"] * scale, c0[1] - rh / 2 + o["dy"] * scale
    return (left, top, left + o["width"] * scale, top + o["height"] * scale), scale


def moved_by_cells(o, cols, rows):
    """Drags the object from its centre by `cols` columns and `rows` rows as the screen shows
    them; answers the object's record afterwards."""
    rect, _ = geometry(o)
    col, row = a1_cell(o["at"])
    a, b = centre_of(a1_of(col, row)), centre_of(a1_of(col + cols, row + rows))
    start = ((rect[0] + rect[2]) / 2, (rect[1] + rect[3]) / 2)
    drag(start, (start[0] + b[0] - a[0], start[1] + b[1] - a[1]))
    return objects().get((o["kind"], o["id"]), o)


def same_anchor(a, b):
    """The same place on the sheet within a pixel and a half (default columns of 64 and rows
    of 20 pixels): a pointer placed to whole screen pixels at the page's zoom lands that near."""
    (ca, ra), (cb, rb) = a1_cell(a["at"]), a1_cell(b["at"])
    return (abs(ca * 64 + a["dx"] - cb * 64 - b["dx"]) <= 1.5 and
            abs(ra * 20 + a["dy"] - rb * 20 - b["dy"]) <= 1.5)


start = objects()
check(sorted(k for k, _ in start) == ["chart", "image", "shape"], "a chart, a picture and a text box: %r" % start)

def moves_of(key):
    """Two columns right and three rows down; for the picture also eleven columns right."""
    return ((2, 3), (11, 0)) if key[0] == "image" else ((2, 3),)


if PART == "moves":
    # The normal view's moves, each taken back; eleven columns right is, in page layout view,
    # onto the next page past both pages' margins.
    normal = {}
    for key, o in sorted(start.items()):
        for cols, rows in moves_of(key):
            undo0 = depth()
            normal[key, cols] = moved_by_cells(o, cols, rows)
            check(normal[key, cols]["at"] != o["at"], "normal view: the %s moves: %r" % (key[0], normal[key, cols]))
            check(depth() == undo0 + 1, "normal view: the %s's move is one undo step" % key[0])
            undo_to(undo0)
            check(key in objects() and same_anchor(objects()[key], o),
                  "normal view: Ctrl+Z puts the %s back: %r" % (key[0], objects().get(key)))

run("view.pageLayout", {})
time.sleep(0.8)
check(controls()["view"] == "pageLayout", "the page layout view is shown")
shot("objects-on-page-%s.png" % PART)
for key, o in sorted(start.items()):
    if PART == "moves":
        for cols, rows in moves_of(key):
            undo0 = depth()
            got = moved_by_cells(o, cols, rows)
            check(same_anchor(got, normal[key, cols]),
                  "page layout: the %s's move by %d columns and %d rows writes the normal view's anchor: %r, "
                  "normal %r" % (key[0], cols, rows, got, normal[key, cols]))
            check(depth() == undo0 + 1,
                  "page layout: the %s's move is one undo step: %r" % (key[0], history()[:3]))
            shot("page-moved-%s-%d.png" % (key[0], cols))
            undo_to(undo0)
            check(key in objects() and same_anchor(objects()[key], o),
                  "page layout: Ctrl+Z takes the %s's move back: %r" % (key[0], objects().get(key)))
        continue
    undo0 = depth()
    rect, scale = geometry(o)
    corner = (rect[2] - 3, rect[3] - 3)
    drag(corner, (corner[0] + 40, corner[1] + 24))
    sized = objects().get(key, o)
    check(sized["at"] == o["at"] and abs(sized["width"] - (o["width"] + 40 / scale)) <= 2
          and abs(sized["height"] - (o["height"] + 24 / scale)) <= 2,
          "page layout: the %s's handle resizes it by 40 x 24 screen points at %.2f: %r from %r"
          % (key[0], scale, sized, o))
    check(depth() == undo0 + 1, "page layout: the %s's resize is one undo step: %r" % (key[0], history()[:3]))
    shot("page-resized-%s.png" % key[0])
    undo_to(undo0)
    check(key in objects() and abs(objects()[key]["width"] - o["width"]) < 1e-6,
          "page layout: Ctrl+Z takes the %s's resize back: %r" % (key[0], objects().get(key)))

if PART == "resizes":
    # The fill handle's outline on the page while it is dragged.
    run("cell.set", {"cell": "D10", "input": "1"})
    run("cell.set", {"cell": "D11", "input": "2"})
    d10, d11, e12, d14 = centre_of("D10"), centre_of("D11"), centre_of("E12"), centre_of("D14")
    drag(d10, d11)
    check(until(lambda: doc()["selection"] == "D10:D11", 3), "D10:D11 is selected: %r" % doc()["selection"])
    half_w, half_h = (e12[0] - d11[0]) / 2, (e12[1] - d11[1]) / 2
    handle = (d11[0] + half_w - 1, d11[1] + half_h - 1)
    x.move(ox + handle[0], oy + handle[1])
    time.sleep(0.1)
    x.button(True)
    time.sleep(0.15)
    for k in range(1, 9):
        x.move(ox + handle[0], oy + handle[1] + (d14[1] + half_h - 4 - handle[1]) * k / 8)
        time.sleep(0.05)
    time.sleep(0.4)
    held = capture()
    xinput.write_png(os.path.join(work, "fill-outline.png"), held, W, H)


    def dark_grey_rows(px, y0, y1):
        """Rows of the band x = px ± 2 between y0 and y1 that show a dark grey pixel (the outline's
        dashes; grid lines are light)."""
        n = 0
        for yy in range(int(y0), int(y1)):
            for xx in range(int(px) - 2, int(px) + 3):
                i = (yy * W + xx) * 4
                b, g, r = held[i], held[i + 1], held[i + 2]
                if max(r, g, b) < 0x80 and max(r, g, b) - min(r, g, b) < 16:
                    n += 1
                    break
        return n


    # Below the selection, along both sides of column D from row 12 down to row 14.
    band_top, band_bottom = d11[1] + half_h + 3, d14[1] + half_h - 3
    span = band_bottom - band_top
    for side, px in (("left", d11[0] - half_w), ("right", d11[0] + half_w)):
        seen = dark_grey_rows(px, band_top, band_bottom)
        check(seen >= 0.3 * span, "the fill handle's dashed outline shows on the page's %s side of D12:D14 "
              "while it is dragged: %d of %d rows" % (side, seen, span))
    x.button(False)
    time.sleep(0.5)
    got = [c.call("cell.get", {"cell": "D%d" % r})["result"].get("value") for r in (12, 13, 14)]
    check(got == [3, 4, 5], "the release fills the series 3, 4, 5: %r" % got)
    shot("fill-released.png")

quit_checked(c, proc, wm, errlog, check, failures)
