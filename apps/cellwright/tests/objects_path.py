"""The sheet's floating objects and annotations as a user meets them, in the real program
under a window manager, with real pointer input from xdotool.

Usage: objects_path.py PROGRAM WORKDIR. openpyxl writes a workbook with two pictures, a note,
a hyperlink, a list validation with an input message and a second sheet saved in page break
preview. The program shows the pictures at their anchors; a click selects one; a drag moves it
(the moves landing as it goes) and a drag of its corner resizes it; Delete removes it. The pointer hovers the note
and the link; Formulas › Trace Precedents draws its arrows. The workbook is saved, and
openpyxl and LibreOffice find the remaining picture at the same anchor. Then in a JSON
workbook a text box is double-clicked, typed into and left ("shape.setText"), and the pen
draws a stroke ("draw.stroke"). Screenshots of each step are left in WORKDIR. Exits non-zero
on the first failure."""
import os
import re
import subprocess
import sys
import time
import zipfile

from cellwright_control import click_centre, checker, fresh_work, png_pixels, until, wait_until, open_window

program, work = sys.argv[1], sys.argv[2]
home = fresh_work(work)
failures = []
check = checker(failures)

import openpyxl
from openpyxl.comments import Comment
from openpyxl.drawing.image import Image as XlImage
from openpyxl.worksheet.datavalidation import DataValidation
from PIL import Image

red = os.path.join(work, "red.png")
blue = os.path.join(work, "blue.png")
Image.new("RGB", (120, 80), (220, 40, 40)).save(red)
Image.new("RGB", (90, 60), (40, 80, 220)).save(blue)

wb = openpyxl.Workbook()
ws = wb.active
ws.title = "Pictures"
ws["A1"] = "Docs"
ws["A1"].hyperlink = "https://example.com/docs"
for r in range(2, 8):
    ws.cell(row=r, column=1, value=r * 10)
ws["B12"] = "=SUM(A2:A4)+A6"
ws["D3"] = "noted"
ws["D3"].comment = Comment("Check the totals", "Ann")
dv = DataValidation(type="list", formula1='"Yes,No,Maybe"', allow_blank=True)
dv.promptTitle = "Answer"
dv.prompt = "Pick Yes, No or Maybe"
dv.showInputMessage = True
ws.add_data_validation(dv)
dv.add("H2:H6")
ws.add_image(XlImage(red), "C5")
ws.add_image(XlImage(blue), "G9")
ps = wb.create_sheet("Print")
for r in range(1, 61):
    ps.append(["Row %d" % r, r, r * 2, r * 3])
ps.sheet_view.view = "pageBreakPreview"
book = os.path.join(work, "objects.xlsx")
wb.save(book)

env = {"HOME": home, "CELLWRIGHT_NO_NATIVE_MENU": "1", "PATH": os.environ.get("PATH", "")}
wm, errlog, proc, c, win = open_window(program, work, env)


def pointer_state():
    """The sheet's objects, the cell under the pointer and an open text-box edit, which the
    control channel answers beside the controls."""
    return c.call("ui.controls")["result"]


def inspect():
    return c.call("ui.inspect", {})["result"]


def journal():
    return c.call("engine.journal", {})["result"]


def run(command, params=None):
    return c.call("command", {"command": command, "params": params or {}})


def xdo(*args):
    subprocess.run(["xdotool"] + [str(a) for a in args], capture_output=True)


def move(x, y):
    xdo("mousemove", "--window", win, int(round(x)), int(round(y)))
    time.sleep(0.15)


def click(x, y, n=1):
    move(x, y)
    xdo("click", "--repeat", n, "--delay", 80, 1)
    time.sleep(0.4)


def drag(a, b, steps=8):
    move(*a)
    xdo("mousedown", 1)
    time.sleep(0.2)
    for i in range(1, steps + 1):
        move(a[0] + (b[0] - a[0]) * i / steps, a[1] + (b[1] - a[1]) * i / steps)
    xdo("mouseup", 1)
    time.sleep(0.5)


def shot(name):
    c.call("ui.screenshot", {"path": os.path.join(work, name + ".png")})


def objects(kind=None):
    return [o for o in pointer_state().get("objects", []) if kind is None or o["kind"] == kind]


def count(name):
    return sum(1 for e in journal() if e["command"] == name)


a = c.call("app.open", {"path": book})
check(a.get("ok"), "app.open: %r" % a)
check(until(lambda: inspect().get("grid"), 15), "the grid reports its cell area")
time.sleep(0.6)
shot("01-opened")
pics = objects("image")
check([p["at"] for p in pics] == ["C5", "G9"], "the pictures sit at their anchors: %r" % pics)

# Where cells are on screen: two empty cells' centres give the origin and the cell size.
p1, p2 = click_centre(c, "M30", True), click_centre(c, "N31", True)
cw, rh = p2["x"] - p1["x"], p2["y"] - p1["y"]
left0, top0 = p1["x"] - 12.5 * cw, p1["y"] - 29.5 * rh
scale = cw / 64.0


def cell_xy(col, row, dx=0.0, dy=0.0):
    """The screen point of a sheet position: column and row from 0, offsets in sheet units."""
    return left0 + col * cw + dx * scale, top0 + row * rh + dy * scale


red_pic = pics[0] if pics else {"at": "C5", "dx": 0, "dy": 0, "width": 120, "height": 80, "id": 0}
rx, ry = cell_xy(2, 4, red_pic["dx"], red_pic["dy"])
rw, rhh = red_pic["width"] * scale, red_pic["height"] * scale
centre = (rx + rw / 2, ry + rhh / 2)

click(*centre)
check(until(lambda: inspect().get("selectedChart") == red_pic["id"], 5),
      "a click selects the picture: %r" % inspect().get("selectedChart"))
shot("02-selected")

# The drag moves it: the moves land as it goes, each frame's step merged into one undo step.
moves_before = count("object.move")
drag(centre, (centre[0] + 2 * cw, centre[1] + 3 * rh))
shot("03-moved")
check(count("object.move") > moves_before, "the drag's moves landed")
moved = objects("image")[0]
check(moved["at"] == "E8", "the moved picture is anchored at E8: %r" % moved)
undo_labels = [e for e in journal() if e["command"] == "object.move"]
check(undo_labels and all("at" in e["params"] for e in undo_labels), "every step sent an anchor cell")

# The corner resizes it.
mx, my = cell_xy(4, 7, moved["dx"], moved["dy"])
corner = (mx + moved["width"] * scale - 2, my + moved["height"] * scale - 2)
drag(corner, (corner[0] + 40, corner[1] + 24))
shot("04-resized")
resized = objects("image")[0]
check(resized["width"] > moved["width"] + 30 and resized["height"] > moved["height"] + 15,
      "the corner drag resized it: %r" % resized)
check(resized["at"] == "E8", "a resize keeps the anchor: %r" % resized)

# Delete removes the selected picture only.
xdo("key", "--window", win, "Delete")
time.sleep(0.6)
check(count("object.delete") == 1, "Delete ran object.delete")
check([p["at"] for p in objects("image")] == ["G9"], "only the blue picture is left: %r" % objects("image"))
check(inspect().get("selectedChart") is None, "nothing stays selected")
shot("05-deleted")

# Hover the note, then the link.
move(*cell_xy(3.5, 2.5))
check(until(lambda: pointer_state().get("hoverCell") == "D3", 5), "the pointer is over D3")
time.sleep(0.4)
shot("06-note-hover")
move(*cell_xy(0.3, 0.5))
check(until(lambda: pointer_state().get("hoverCell") == "A1", 5), "the pointer is over A1")
time.sleep(0.4)
shot("07-link-hover")

# The validation's input message under the active cell.
click(*cell_xy(7.5, 2.5))
time.sleep(0.3)
shot("08-input-message")

# Formulas › Trace Precedents on B12, by its key tips with real keys (Alt, M, P): the arrows'
# blue appears on screen.
click(*cell_xy(1.5, 11.5))
for k in ("alt", "m", "p"):
    xdo("windowactivate", "--sync", win, "key", "--clearmodifiers", k)
    time.sleep(0.3)
time.sleep(0.6)
shot("09-trace-precedents")
shot_path = os.path.join(work, "09-trace-precedents.png")
wait_until(lambda: os.path.exists(shot_path) and os.path.getsize(shot_path) > 0, "the screenshot written", 10)
_, _, px = png_pixels(open(shot_path, "rb").read())
blue_px = sum(1 for row in px for p in row
              if abs(p[0] - 0x1F) < 12 and abs(p[1] - 0x5F) < 12 and abs(p[2] - 0xC9) < 12)
check(blue_px > 40, "the tracer arrows' blue is on screen (%d pixels)" % blue_px)

# The sheet saved in page break preview.
c.call("sheet.next", {})
time.sleep(0.8)
shot("10-page-break-preview")
c.call("sheet.previous", {})
time.sleep(0.4)

stamp = os.path.getmtime(book)
xdo("windowactivate", "--sync", win, "key", "--clearmodifiers", "ctrl+s")
check(until(lambda: os.path.getmtime(book) != stamp, 15), "Ctrl+S saved the workbook")
time.sleep(0.5)
back = openpyxl.load_workbook(book)
bs = back["Pictures"]
anchors = [(i.anchor._from.col, i.anchor._from.row) for i in bs._images]
check(anchors == [(6, 8)], "openpyxl finds the blue picture at G9: %r" % anchors)

# LibreOffice: the same picture anchored to the same cell, read from its own ODS export.
profile = os.path.join(work, "lo-profile")
subprocess.run(["/usr/bin/soffice", "-env:UserInstallation=file://" + profile, "--headless",
                "--convert-to", "ods", "--outdir", work, book], capture_output=True, timeout=180)
ods = os.path.join(work, "objects.ods")
lo_cells = []
if os.path.exists(ods):
    xml = zipfile.ZipFile(ods).read("content.xml").decode("utf-8")
    table = xml[xml.find('table:name="Pictures"'):]
    table = table[:table.find("</table:table>")]
    row = 0
    for rm in re.finditer(r"<table:table-row\b([^>]*?)(/>|>(.*?)</table:table-row>)", table, re.S):
        rep = int((re.search(r'number-rows-repeated="(\d+)"', rm.group(1)) or [0, 1])[1])
        col = 0
        for cm in re.finditer(r"<table:(?:covered-)?table-cell\b([^>]*?)(/>|>(.*?)</table:(?:covered-)?table-cell>)",
                              rm.group(3) or "", re.S):
            crep = int((re.search(r'number-columns-repeated="(\d+)"', cm.group(1)) or [0, 1])[1])
            if cm.group(3) and "<draw:frame" in cm.group(3):
                lo_cells.append((col, row))
            col += crep
        row += rep
check(lo_cells == [(6, 8)], "LibreOffice finds the picture anchored at G9: %r" % lo_cells)

# A JSON workbook: a text box edited in place, and the pen.
run("file.new", {})
time.sleep(0.5)
check(run("insert.textBox", {"at": "C4", "width": 220, "height": 90, "text": "Draft"}).get("ok"),
      "insert a text box")
jbook = os.path.join(work, "notes.json")
check(c.call("app.save", {"path": jbook}).get("ok"), "save the JSON workbook")
check(c.call("app.open", {"path": jbook}).get("ok"), "reopen the JSON workbook")
time.sleep(0.8)
boxes = objects("shape")
check(len(boxes) == 1, "the text box is back: %r" % boxes)
if boxes:
    bx, by = cell_xy(2, 3, boxes[0]["dx"], boxes[0]["dy"])
    inside = (bx + 60 * scale, by + 30 * scale)
    click(*inside, n=2)
    check(until(lambda: pointer_state().get("textBox") is not None, 5), "a double-click edits the text box")
    xdo("key", "--window", win, "ctrl+End")
    xdo("type", "--delay", 40, " revised")
    time.sleep(0.4)
    shot("11-text-box-editing")
    click(*cell_xy(9.5, 14.5))
    check(until(lambda: pointer_state().get("textBox") is None, 5), "a click away ends the edit")
    sets = [e for e in journal() if e["command"] == "shape.setText"]
    check(sets and sets[-1]["params"]["text"].endswith("revised"),
          "shape.setText stored the typed text: %r" % sets)
    shot("12-text-box-stored")

# The pen: "draw.pen" turns it on; a drag over the cells draws one stroke.
check(run("draw.pen", {"on": True}).get("ok"), "draw.pen")
strokes_before = count("draw.stroke")
drag(cell_xy(1, 10), cell_xy(5, 13), steps=12)
shot("13-pen-stroke")
check(count("draw.stroke") == strokes_before + 1, "the drag drew one stroke")
check(any(o["kind"] == "shape" and o["id"] != boxes[0]["id"] for o in objects("shape")) if boxes else False,
      "the stroke is a shape on the sheet: %r" % objects())
run("draw.pen", {"on": False})

c.call("app.quit", {})
try:
    proc.wait(timeout=20)
except subprocess.TimeoutExpired:
    proc.kill()
wm.terminate()
if failures:
    print("%d failure(s)" % len(failures))
    sys.exit(1)
print("objects path: all checks passed")
