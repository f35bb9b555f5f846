"""A picture anchored in frozen rows that reaches below them shows, in the scrolling pane, the
part the scroll brings there, as Excel shows it: scrolled on, that part slides up under the
frozen rows with the cells it covers, and a press meets the picture only where it is seen.
Real X input under a window manager, at 50, 100 and 200 per cent.

Usage: frozen_split_objects.py PROGRAM WORKDIR. Rows 1 to 4 are frozen and a green picture sits
at C2, 160 x 140 points, so its lower 80 points lie on rows 5 to 8. At each zoom the sheet is
scrolled to the top, then one row down and then past row 8 by the wheel; each time the
window's own picture is read down a line through the picture: the green must run from the
picture's top to where the sheet puts its bottom in the scrolling pane (never further), and
real presses just above and just below the split, and on the picture's scrolled part, select
the picture or the cell shown there. Then columns A and B alone are frozen and a blue picture
at A8 reaching past them is scrolled right by the wheel: it shows up to the split and no
further, and a press beyond the split selects the cell there. Screenshots are left in WORKDIR. Exits non-zero after the
last check when any failed."""
import base64
import time

from cellwright_control import end_walk, input_taken, person_walk, png_of, quiet_capture, wait_until

work, check, c, x, ui = person_walk(settle=0.2)
inspect, must = ui.inspect, ui.must
W, H, ox, oy = ui.W, ui.H, ui.ox, ui.oy
GREEN = (40, 160, 60)
TOP, HEIGHT, FROZEN = 20.0, 140.0, 80.0  # sheet points: the picture's top, height, frozen rows

must("insert.picture", {"base64": base64.b64encode(png_of(40, 40, GREEN)).decode(), "at": "C2",
                        "width": 160, "height": HEIGHT})
check([o["at"] for o in ui.controls()["objects"]] == ["C2"], "the picture at C2: %r"
      % ui.controls()["objects"])
pid = ui.controls()["objects"][0]["id"]
must("view.freezePanes", {"cell": "A5"})


def wheel(button, until, what):
    """Real wheel notches over the cells until UNTIL(scroll y) holds."""
    g = inspect()["grid"]
    x.move(int(ox + g[0] + g[2] - 60), int(oy + g[1] + g[3] - 60))
    for _ in range(200):
        if until(inspect()["scroll"][1]):
            break
        x.button(True, button)
        x.button(False, button)
        time.sleep(0.03)
        input_taken(c)
    wait_until(lambda: until(inspect()["scroll"][1]), what, 10)


def green_run(pixels, px, y0, y1):
    """The first and last y between Y0 and Y1 where column PX shows the picture's green."""
    ys = []
    for y in range(max(int(y0), 0), min(int(y1), H)):
        i = (y * W + px) * 4
        if pixels[i:i + 3] == bytes((GREEN[2], GREEN[1], GREEN[0])):
            ys.append(y)
    return (ys[0], ys[-1]) if ys else None


def press(px, py):
    """A real press at (PX, PY) after a channel click far away; answers what it selected."""
    c.call("ui.cell.click", {"cell": "Z40"})
    input_taken(c)
    ui.click_at(px, py)
    return inspect().get("selectedChart"), ui.doc().get("activeCell")


for zoom in (50, 100, 200):
    must("view.zoom", {"percent": zoom})
    s = 0.8 * zoom / 100
    wheel(4, lambda y: y <= 0, "the wheel scrolls the sheet to the top at %d %%" % zoom)
    # Past row 8 last: the picture's scrolled part is then wholly under the frozen rows.
    for name, target in (("top", 0), ("one row", 20), ("past", HEIGHT + TOP - FROZEN + 1)):
        if target > 0:
            wheel(5, lambda y: y >= target, "the wheel scrolls %d points at %d %%" % (target, zoom))
        input_taken(c)
        pixels = quiet_capture(ui.capture, 0.4, 10)
        ui.shot("split-%d-%s.png" % (zoom, name))
        g = inspect()["grid"]
        sy = inspect()["scroll"][1]
        left, top = g[0], g[1]
        split = top + FROZEN * s
        px = int(left + (64 * 2 + 80) * s)  # through the picture's middle, in column D
        pic_top = top + TOP * s
        # Where the sheet puts the picture's bottom in the scrolling pane, scrolled by sy.
        bottom = split + (TOP + HEIGHT - FROZEN - sy) * s
        run = green_run(pixels, px, top, top + g[3])
        where = "at %d %% scrolled %s (%.1f points)" % (zoom, name, sy)
        check(run is not None and abs(run[0] - pic_top) <= 2,
              "the picture shows from its top %.1f %s: %r" % (pic_top, where, run))
        if bottom > split + 3:
            check(run is not None and abs(run[1] - bottom) <= 2,
                  "the picture's part below the split ends at %.1f %s: %r" % (bottom, where, run))
        else:
            check(run is not None and run[1] <= split + 1,
                  "the picture ends at the split %.1f %s: %r" % (split, where, run))
        got = press(px, split - 3)
        check(got[0] == pid, "a press just above the split selects the picture %s: %r" % (where, got))
        if bottom > split + 6:
            got = press(px, (split + bottom) / 2)
            check(got[0] == pid, "a press on its scrolled part selects it %s: %r" % (where, got))
        # Below what the scrolling pane shows of it: the cell there, not the picture.
        below = max(bottom, split) + 6
        got = press(px, below)
        row = int(FROZEN + sy + (below - split) / s) // 20 + 1
        check(got[0] is None and got[1] == "D%d" % row,
              "a press below it %s selects D%d, not the picture: %r" % (where, row, got))
        # A right press there opens the cell's menu, leaving the picture unselected.
        c.call("ui.cell.click", {"cell": "Z40"})
        input_taken(c)
        x.move(int(ox + px), int(oy + below))
        time.sleep(0.1)
        x.button(True, 3)
        x.button(False, 3)
        input_taken(c)
        wait_until(lambda: ui.controls().get("popupOpen"), "a right press below it opens a menu %s" % where, 5)
        check(inspect().get("selectedChart") is None,
              "the right press below it %s leaves the picture unselected: %r" % (where, inspect().get("selectedChart")))
        x.tap("Escape")
        input_taken(c)
        wait_until(lambda: not ui.controls().get("popupOpen"), "Escape closes the menu", 5)

# The same across frozen columns: columns A and B frozen, a blue picture at A8 reaching 72
# points past them, scrolled right by the wheel until that part has slid under them.
BLUE = (40, 60, 220)
must("view.zoom", {"percent": 100})
must("view.unfreezePanes", {})
wheel(4, lambda y: y <= 0, "the wheel scrolls the sheet back to the top")
must("view.freezePanes", {"cell": "C1"})
must("insert.picture", {"base64": base64.b64encode(png_of(40, 40, BLUE)).decode(), "at": "A8",
                        "width": 200, "height": 60})
blue = [o["id"] for o in ui.controls()["objects"] if o["at"] == "A8"]
check(len(blue) == 1, "the blue picture at A8: %r" % ui.controls()["objects"])


def scroll_x():
    return inspect()["scroll"][0]


g = inspect()["grid"]
x.move(int(ox + g[0] + g[2] - 60), int(oy + g[1] + g[3] - 60))
for _ in range(200):
    if scroll_x() > 80:
        break
    x.button(True, 7)
    x.button(False, 7)
    time.sleep(0.03)
    input_taken(c)
wait_until(lambda: scroll_x() > 80, "the wheel scrolls the sheet right past the picture's part", 10)
input_taken(c)
pixels = quiet_capture(ui.capture, 0.4, 10)
ui.shot("split-columns.png")
s = 0.8
g = inspect()["grid"]
split = g[0] + 128 * s
py = int(g[1] + (7 * 20 + 30) * s)  # through the picture's middle, on row 9
xs = [px for px in range(int(g[0]), int(g[0] + g[2]))
      if pixels[(py * W + px) * 4:(py * W + px) * 4 + 3] == bytes((BLUE[2], BLUE[1], BLUE[0]))]
check(xs and abs(xs[0] - g[0]) <= 2 and xs[-1] <= split + 1,
      "scrolled right, the blue picture shows from the cells' left edge %.1f to the split %.1f: %r"
      % (g[0], split, (xs[0], xs[-1]) if xs else None))
if blue:
    c.call("ui.cell.click", {"cell": "Z40"})
    input_taken(c)
    ui.click_at(split - 3, py)
    check(inspect().get("selectedChart") == blue[0],
          "a press left of the column split selects the blue picture: %r" % inspect().get("selectedChart"))
    c.call("ui.cell.click", {"cell": "Z40"})
    input_taken(c)
    ui.click_at(split + 6, py)
    got = inspect().get("selectedChart"), ui.doc().get("activeCell")
    check(got[0] is None and got[1] is not None and got[1][0] != "A" and got[1][1:] == "9",
          "a press right of the split, where the picture's part has scrolled away, selects a cell on row 9: %r" % (got,))

end_walk(ui)
