"""A text turned from the ribbon is drawn whole, its row raised to hold it, in the real program
under a window manager with real keys and clicks.

Usage: turned_text.py PROGRAM WORKDIR. "Quarterly total" is typed into B3 with real keys and
turned by Home › Orientation › Rotate Text Up (key tips Alt H F Q and a real click on the menu
item); the same text stands level in D10 for reference. On the window's own picture the turned
text's ink runs down the cell as far as the level text's runs across (within four pixels, as
turned glyphs are smoothed apart), so no letter is cut; row 3 has grown to hold it, and Ctrl+Z
turns the text back level and gives the row its height again. Screenshots are left in WORKDIR. Exits non-zero after the last check
when any failed."""
import subprocess

from cellwright_control import (click_centre, end_walk, input_taken, person_walk, quiet_capture,
                                until)

work, check, c, x, ui = person_walk()
TEXT = "Quarterly total"
ui.must("cell.set", {"cell": "D10", "input": TEXT})
click_centre(c, "B3", True)
input_taken(c)
subprocess.run(["xdotool", "type", "--delay", "40", "--", TEXT], capture_output=True)
ui.keys("Return")
check(ui.value("B3") == TEXT, "B3 took the typed text: %r" % ui.value("B3"))


def row_height(r):
    """Row R's height on screen, from the centres the channel gives for it and the next row."""
    return click_centre(c, "H%d" % (r + 1))["y"] - click_centre(c, "H%d" % r)["y"]


level = row_height(3)
click_centre(c, "B3", True)
ui.keys("alt", "h", "f", "q")
check(until(lambda: ui.button("Rotate Text Up"), 5), "Alt H F Q opens the Orientation menu")
ui.click_button("Rotate Text Up")
check(until(lambda: c.call("cell.get", {"cell": "B3"})["result"]["style"]["align"]["rotation"] == 90, 5),
      "Rotate Text Up turns B3: %r" % c.call("cell.get", {"cell": "B3"})["result"]["style"]["align"])
click_centre(c, "H20", True)
# Row 3 takes about the two halves of rows 3 and 4 between their centres.
turned_rows = row_height(3)
check(turned_rows > level + 20, "row 3 grows to hold the turned text: %.1f to %.1f" % (level, turned_rows))


def ink(pixels, box):
    """(left, top, right, bottom) of the dark pixels inside BOX."""
    l, t, r, b = (int(v) for v in box)
    xs, ys = [], []
    for y in range(max(t, 0), min(b, ui.H)):
        line = pixels[y * ui.W * 4:(y + 1) * ui.W * 4]
        for xx in range(max(l, 0), min(r, ui.W)):
            if sum(line[xx * 4:xx * 4 + 3]) < 400:
                xs.append(xx)
                ys.append(y)
    return (min(xs), min(ys), max(xs), max(ys)) if xs else None


input_taken(c)
pixels = quiet_capture(ui.capture, 0.4, 10)
ui.shot("turned.png")
b3, b4, c3 = click_centre(c, "B3"), click_centre(c, "B4"), click_centre(c, "C3")
d10, d11 = click_centre(c, "D10"), click_centre(c, "D11")
click_centre(c, "H20", True)
b2 = click_centre(c, "B2")
half_w = (c3["x"] - b3["x"]) / 2
# Rows 2 and 4 keep the default height, half of which lies either side of their centres.
half_h = row_height(20) / 2
top, bottom = b2["y"] + half_h + 1, b4["y"] - half_h - 1
turned = ink(pixels, (b3["x"] - half_w + 1, top, b3["x"] + half_w - 1, bottom))
level_ink = ink(pixels, (d10["x"] - half_w + 1, d10["y"] - (d11["y"] - d10["y"]) / 2 + 1, ui.W - 40,
                         d10["y"] + (d11["y"] - d10["y"]) / 2 - 1))
check(turned and level_ink and abs((turned[3] - turned[1]) - (level_ink[2] - level_ink[0])) <= 4,
      "the turned text runs down as far as the level one runs across: %r against %r" % (turned, level_ink))
check(turned and turned[1] > top and turned[3] < bottom, "the turned text stays inside its row: %r in %.1f..%.1f"
      % (turned, top, bottom))

ui.tap("z", "Control_L")
check(until(lambda: c.call("cell.get", {"cell": "B3"})["result"]["style"]["align"]["rotation"] == 0, 5),
      "Ctrl+Z turns B3 back level")
check(until(lambda: abs(row_height(3) - level) < 1, 5), "and row 3 has its height again: %.1f" % row_height(3))
ui.shot("level-again.png")
end_walk(ui)
