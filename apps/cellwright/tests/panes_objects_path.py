"""Objects over frozen panes, hidden rows and columns and merged cells take a press exactly where
they show, with real X input under a window manager.

Usage: panes_objects_path.py PROGRAM WORKDIR. Rows 1 to 4 and columns A and B are frozen and
the sheet is scrolled down and right by the wheel; a red picture anchored in the scrolling part runs under
the frozen rows, a green one anchored in the frozen rows reaches across the split, a blue one
sits on rows of which the first is hidden, a yellow one on a hidden column, and merged cells lie
under them. Points on a grid over all of them are pressed for real, one by one: where the
window's own picture shows a picture's colour, the press selects that picture; where it shows
none, the press selects no picture. Screenshots are left in WORKDIR. Exits non-zero after the last check when any
failed."""
import base64
import time

from cellwright_control import click_centre, end_walk, input_taken, person_walk, png_of, quiet_capture, wait_until

work, check, c, x, ui = person_walk(settle=0.2)
inspect, doc, must = ui.inspect, ui.doc, ui.must
W, H, ox, oy = ui.W, ui.H, ui.ox, ui.oy

COLOURS = {"red": (220, 40, 40), "green": (40, 160, 60), "blue": (40, 60, 220), "yellow": (230, 200, 20)}


def picture(name, at, w, h):
    must("insert.picture", {"base64": base64.b64encode(png_of(40, 40, COLOURS[name])).decode(), "at": at,
                            "width": w, "height": h})


must("home.mergeCells", {"range": "E12:G14"})
must("home.mergeCells", {"range": "C3:D3"})
picture("red", "E8", 150, 110)
picture("green", "C2", 110, 90)
must("home.hideRows", {"rows": "11:11"})
picture("blue", "I11", 110, 80)
must("home.hideColumns", {"cols": "L:L"})
picture("yellow", "L6", 90, 70)
names = {}
for o in ui.controls()["objects"]:
    names[o["id"]] = {"E8": "red", "C2": "green", "I11": "blue", "L6": "yellow"}[o["at"]]
check(len(names) == 4, "four pictures placed: %r" % ui.controls()["objects"])
must("view.freezePanes", {"cell": "C5"})
# Scrolled three rows and one column on, by the wheel over the cells.
a1 = click_centre(c, "H20")
x.move(int(ox + a1["x"]), int(oy + a1["y"]))
before = inspect()["scroll"]
for _ in range(1):
    x.button(True, 5)
    x.button(False, 5)
    time.sleep(0.05)
wait_until(lambda: inspect()["scroll"][1] > before[1], "the wheel scrolls the sheet down", 5)
for _ in range(1):
    x.button(True, 7)
    x.button(False, 7)
    time.sleep(0.05)
input_taken(c)
pixels = quiet_capture(ui.capture, 0.5, 10)
ui.shot("panes.png")
print("scroll", inspect()["scroll"], flush=True)


def colour_at(p):
    i = (int(p[1]) * W + int(p[0])) * 4
    bgr = pixels[i:i + 3]
    for name, rgb in COLOURS.items():
        if bytes((rgb[2], rgb[1], rgb[0])) == bgr:
            return name
    return None


grid = inspect()["grid"]
gl, gt = grid[0], grid[1]
# Spaced so that each picture's edges fall between points in both directions.
points = [(gl + 8 + i * 23, gt + 4 + j * 17) for i in range(27) for j in range(12)]
shown = [(p, colour_at(p)) for p in points]
check(sum(1 for _, n in shown if n) >= 20, "pictures show under some of the points: %r"
      % sorted(set(n for _, n in shown if n)))
wrong = []
for p, name in shown:
    click_centre(c, "Z40")
    ui.click_at(*p)
    got = inspect().get("selectedChart")
    got = names.get(got, got)
    if got != name:
        wrong.append("%r shows %s, a press selects %s" % (p, name, got))
check(not wrong, "%d of %d presses meet what is shown: %s" % (len(wrong), len(shown), wrong[:6]))

end_walk(ui)
