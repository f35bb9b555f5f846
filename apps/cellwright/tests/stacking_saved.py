"""The stacking of the sheet's objects is what a press meets, and a save keeps it, with real X
input under a window manager and LibreOffice reading the saved file.

Usage: stacking_saved.py PROGRAM WORKDIR. A red picture, then a chart over part of it and a
green picture over part of the chart are placed. A real press where two overlap selects the
one placed later; Bring Forward lifts the red picture over the chart and Send Backward, one
step at a time, puts the green one under the red, then under the chart, and the presses follow. Saved as xlsx, the file is reopened: the
presses meet the same objects, and LibreOffice, reading the file into its own format, stacks
the three in the same order. Screenshots of each step are left in WORKDIR. Exits non-zero
after the last check when any failed."""
import base64
import os
import re
import subprocess
import time
import zipfile

from cellwright_control import click_centre, end_walk, input_taken, person_walk, png_of, wait_until

work, check, c, x, ui = person_walk()
inspect, doc, must = ui.inspect, ui.doc, ui.must
W, H, ox, oy = ui.W, ui.H, ui.ox, ui.oy

for r, v in enumerate([5, 8, 3, 6, 2], start=1):
    must("cell.set", {"cell": "A%d" % r, "input": str(v)})
RED, GREEN = (220, 40, 40), (40, 160, 60)


def picture(rgb, at):
    must("insert.picture", {"base64": base64.b64encode(png_of(40, 40, rgb)).decode(), "at": at,
                            "width": 120, "height": 80})


picture(RED, "C3")
must("insert.chart", {"range": "A1:A5", "type": "column", "at": "D5", "width": 200, "height": 150})
picture(GREEN, "F9")
ids = {}
for o in ui.controls()["objects"]:
    ids["red" if o["at"] == "C3" else "green" if o["at"] == "F9" else "chart"] = o["id"]
check(sorted(ids) == ["chart", "green", "red"], "three objects placed: %r" % ui.controls()["objects"])


def rects():
    """Each object where the window shows it, (left, top, right, bottom) in its pixels, from the
    grid's own measure of the cells."""
    a1 = click_centre(c, "A1")
    b2 = click_centre(c, "B2")
    cw, rh = b2["x"] - a1["x"], b2["y"] - a1["y"]
    left0, top0 = a1["x"] - cw / 2, a1["y"] - rh / 2
    scale = rh / 20.0  # sheet rows are 20 points high
    out = {}
    for o in ui.controls()["objects"]:
        col, row = ord(o["at"][0]) - 65, int(o["at"][1:]) - 1
        l, t = left0 + col * cw + o["dx"] * scale, top0 + row * rh + o["dy"] * scale
        name = [k for k, v in ids.items() if v == o["id"]][0]
        out[name] = (l, t, l + o["width"] * scale, t + o["height"] * scale)
    return out


def overlap(a, b):
    return ((max(a[0], b[0]) + min(a[2], b[2])) / 2, (max(a[1], b[1]) + min(a[3], b[3])) / 2)


def press(p, shot):
    click_centre(c, "A12", True)
    input_taken(c)
    x.move(int(ox + p[0]), int(oy + p[1]))
    time.sleep(0.1)
    x.button(True)
    x.button(False)
    time.sleep(0.4)
    ui.shot(shot)
    got = inspect().get("selectedChart")
    return [k for k, v in ids.items() if v == got][0] if got in ids.values() else got


def presses(what, want_red_chart, want_chart_green):
    r = rects()
    got = press(overlap(r["red"], r["chart"]), "%s-red-chart.png" % what)
    check(got == want_red_chart, "%s: a press where the red picture and the chart overlap selects the %s: %r"
          % (what, want_red_chart, got))
    got = press(overlap(r["chart"], r["green"]), "%s-chart-green.png" % what)
    check(got == want_chart_green, "%s: a press where the chart and the green picture overlap selects the %s: %r"
          % (what, want_chart_green, got))


def libreoffice_order(book):
    """The objects of the saved book from bottom to top as LibreOffice stacks them, read from its
    own ODS export, where each object lies in its anchor cell: the frames come in the rows'
    order, the red picture's (C3), the chart's (D5), then the green picture's (F9)."""
    profile = os.path.join(work, "lo-profile")
    subprocess.run(["/usr/bin/soffice", "-env:UserInstallation=file://" + profile, "--headless",
                    "--convert-to", "ods", "--outdir", work, book], capture_output=True, timeout=180)
    ods = os.path.splitext(book)[0] + ".ods"
    if not os.path.exists(ods):
        return None
    xml = zipfile.ZipFile(ods).read("content.xml").decode("utf-8")
    z = [int((re.search(r'draw:z-index="(\d+)"', m.group(1)) or [0, -1])[1])
         for m in re.finditer(r"<draw:frame\b([^>]*)>", xml)]
    if len(z) != 3:
        return z
    return [name for _, name in sorted(zip(z, ["red", "chart", "green"]))]


# As placed: each later object over the earlier ones.
presses("placed", "chart", "green")
# Bring Forward lifts the red picture over the chart; Send Backward twice puts the green one
# under the red, then under the chart.
must("arrange.bringForward", {"kind": "image", "id": ids["red"]})
must("arrange.sendBackward", {"kind": "image", "id": ids["green"]})
presses("green sent back once", "red", "green")
must("arrange.sendBackward", {"kind": "image", "id": ids["green"]})
presses("restacked", "red", "chart")

book = os.path.join(work, "stacked.xlsx")
check(c.call("app.save", {"path": book}).get("ok"), "the workbook is saved as xlsx")
check(c.call("app.open", {"path": book}).get("ok"), "the saved workbook reopens")
wait_until(lambda: len(ui.controls()["objects"]) == 3, "the reopened workbook's three objects", 20)
ids = {}
for o in ui.controls()["objects"]:
    ids["red" if o["at"] == "C3" else "green" if o["at"] == "F9" else "chart"] = o["id"]
time.sleep(0.5)
presses("reopened", "red", "chart")

order = libreoffice_order(book)
check(order == ["green", "chart", "red"],
      "LibreOffice stacks the saved objects green, chart, red from the bottom: %r" % order)

end_walk(ui)
