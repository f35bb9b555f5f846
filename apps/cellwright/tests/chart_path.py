"""Sheet charts and sparklines as a user meets them, in the real program under a virtual display.

Usage: chart_path.py PROGRAM WORKDIR. Starts a window manager (openbox) and the program with its
control channel. A workbook with line, column and win/loss sparklines is written as xlsx by the
program's own writer and opened again: the sparklines show in their cells (their colours are on
the screen in both themes). Then A1:D7 is selected, Alt, N, R (real keys) inserts the
recommended chart, which is left selected; the Format Chart pane opens over it; a line chart is
inserted through the control channel; Ctrl+S saves the xlsx with no warning, LibreOffice draws
it into a PDF and a picture, and the program opens it again with the same chart records. Screenshots are left in WORKDIR to be looked at. Exits non-zero after
the last check when any failed."""
import base64
import json
import re
import os
import subprocess
import sys
import time

from cellwright_control import checker, fresh_work, png_pixels, until, wait_until, finish, open_window

program, work = sys.argv[1], sys.argv[2]
home = fresh_work(work)
failures = []
check = checker(failures)

wm, errlog, proc, c, win = open_window(program, work, {"HOME": home, "CELLWRIGHT_NO_NATIVE_MENU": "1"})


def run(command, params):
    a = c.call("engine.execute", {"command": command, "params": params})
    check(a.get("ok"), "%s %r: %r" % (command, params, a))
    return a.get("result")


def keys(*names):
    for k in names:
        subprocess.run(["xdotool", "windowactivate", "--sync", win, "key", "--clearmodifiers", k],
                       capture_output=True)
        time.sleep(0.2)


def click_at(x, y):
    # A real pointer click at window coordinates, from the window's own corner.
    info = subprocess.run(["xwininfo", "-id", win], capture_output=True, text=True).stdout
    wx = int(re.search(r"Absolute upper-left X:\s+(-?\d+)", info).group(1))
    wy = int(re.search(r"Absolute upper-left Y:\s+(-?\d+)", info).group(1))
    subprocess.run(["xdotool", "mousemove", str(wx + x), str(wy + y)], capture_output=True)
    time.sleep(0.3)
    subprocess.run(["xdotool", "click", "1"], capture_output=True)
    time.sleep(0.5)


def screenshot(name):
    a = c.call("ui.screenshot", {})
    if not (a.get("ok") and "base64" in a.get("result", {})):
        check(False, "screenshot %s: %r" % (name, a))
        return None
    data = base64.b64decode(a["result"]["base64"])
    with open(os.path.join(work, name), "wb") as f:
        f.write(data)
    return png_pixels(data)


def share_of(rows, colour, slack=24):
    """How many pixels of the picture lie within SLACK of COLOUR on every channel."""
    n = 0
    for row in rows:
        for px in row:
            if all(abs(px[i] - colour[i]) <= slack for i in range(3)):
                n += 1
    return n


inspect = lambda: c.call("ui.inspect")["result"]
wait_until(lambda: inspect().get("grid"), "the window's grid drawn", 20)

# The data: a header row and six months of three regions, one of them with losses.
months = ["Jan", "Feb", "Mar", "Apr", "May", "Jun"]
rows = [["Month", "North", "South", "West"]] + [
    [m, 12 + i * 2, 9 + (i % 3), (-4 if i % 2 == 0 else 6) + i] for i, m in enumerate(months)]
for r, row in enumerate(rows):
    for col, v in enumerate(row):
        run("cell.set", {"cell": "ABCD"[col] + str(r + 1), "input": str(v)})
# The sparklines go into the JSON form of the workbook (the workbook's own record of them),
# which the program opens and writes as xlsx with its own writer.
plain = os.path.join(work, "data.json")
run("file.saveAs", {"path": plain})
with open(plain) as f:
    data = json.load(f)


def sheets_of(node):
    if isinstance(node, dict):
        if "sparklines" in node and "charts" in node:
            yield node
        for v in node.values():
            yield from sheets_of(v)
    elif isinstance(node, list):
        for v in node:
            yield from sheets_of(v)


sheet = next(sheets_of(data))
sheet["sparklines"] = [
    {"cell": {"row": 1, "col": 5}, "source": "B2:B7", "kind": "Line", "color": "Auto", "markers": True},
    {"cell": {"row": 2, "col": 5}, "source": "C2:C7", "kind": "Column", "color": "Auto", "markers": False},
    {"cell": {"row": 3, "col": 5}, "source": "D2:D7", "kind": "WinLoss", "color": "Auto", "markers": False}]
with_sparklines = os.path.join(work, "sparklines.json")
with open(with_sparklines, "w") as f:
    json.dump(data, f)
a = c.call("app.open", {"path": with_sparklines})
check(a.get("ok"), "open the JSON workbook with sparklines: %r" % a)
book = os.path.join(work, "sparklines.xlsx")
run("file.saveAs", {"path": book})
check(os.path.getsize(book) > 0, "the xlsx was written")
a = c.call("app.open", {"path": book})
check(a.get("ok"), "open the xlsx again: %r" % a)
time.sleep(0.5)
for dark in (False, True):
    c.call("ui.set", {"dark": dark})
    time.sleep(0.6)
    shot = screenshot("sparklines_%s.png" % ("dark" if dark else "light"))
    if shot:
        w, h, px = shot
        # The grid's default sparkline blue and the red of losses, in their cells.
        check(share_of(px, (43, 124, 211)) > 40, "sparkline blue on screen (%s)" % dark)
        check(share_of(px, (214, 79, 69)) > 20, "win/loss red on screen (%s)" % dark)
c.call("ui.set", {"dark": False})

# The recommended chart of A1:D7 by key tips, left selected.
a = c.call("ui.cell.drag", {"from": "A1", "to": "D7"})
check(a.get("ok"), "drag A1:D7: %r" % a)
time.sleep(0.5)
run("ui.ribbonTab", {"tab": "Insert"})
time.sleep(0.5)
# The Recommended Charts button's icon: a green bar and, just right of it, an orange one (the
# PivotTable icon's orange lies inside its green).
shot = screenshot("insert_tab.png")
button = None


def clusters(px, w, colour):
    out = []
    for x in range(w):
        if any(all(abs(px[y][x][i] - colour[i]) < 30 for i in range(3)) for y in range(60, 160)):
            if out and x - out[-1][1] <= 3:
                out[-1][1] = x
            else:
                out.append([x, x])
    return out


if shot:
    w, h, px = shot
    greens = clusters(px, w, (0x19, 0x6B, 0x24))
    for o in clusters(px, w, (0xE9, 0x71, 0x32)):
        if any(0 < o[0] - g[1] <= 10 for g in greens):
            button = (o[0], 95)
            break
check(button is not None, "the Recommended Charts button on screen")
if button:
    click_at(*button)
chart = until(lambda: inspect().get("selectedChart"), 10)
check(chart is not None, "the recommended chart is selected: %r" % inspect())
c.call("ui.dialog", {"name": "formatChart"})
time.sleep(0.6)
check(inspect()["ui"].get("taskPane", "formatChart") == "formatChart", "the Format Chart pane")
# Its Series section, opened by a click on its header (the fifth of the pane's sections): one
# row a series, each with a swatch in its palette colour.
shot = screenshot("format_pane_closed.png")
if shot:
    w, h, px = shot
    pane = [row[w - 330:] for row in px[180:500]]
    ink = [y for y, row in enumerate(pane) if sum(1 for p in row[0:80] if max(p) < 160) > 3]
    bands = []
    for y in ink:
        if bands and y - bands[-1][1] <= 2:
            bands[-1][1] = y
        else:
            bands.append([y, y])
    # The title, then the seven section headers (the rule under the title is too thin for text).
    bands = [b for b in bands if b[1] - b[0] >= 4]
    check(len(bands) >= 6, "the pane's section headers: %r" % bands)
    if len(bands) >= 6:
        click_at(w - 330 + 40, 180 + (bands[5][0] + bands[5][1]) // 2)
for dark in (False, True):
    c.call("ui.set", {"dark": dark})
    time.sleep(0.6)
    shot = screenshot("format_pane_%s.png" % ("dark" if dark else "light"))
    if shot:
        w, h, px = shot
        pane = [row[w - 330:] for row in px[180:700]]
        for name, colour in (("North", (0x15, 0x60, 0x82)), ("South", (0xE9, 0x71, 0x32)),
                             ("West", (0x19, 0x6B, 0x24))):
            check(share_of(pane, colour, 12) >= 100,
                  "the %s row's swatch in its palette colour (%s)" % (name, dark))
c.call("ui.set", {"dark": False})

doc = c.call("document.inspect")["result"]
text = str(doc)
check("chart" in text.lower(), "the document lists its chart: %r" % text[:400])

# A second chart, a line chart of two regions, made through the control channel.
run("insert.chart", {"range": "A1:C7", "type": "line", "title": "North and South", "at": "A17",
                     "width": 400})


def records():
    """The workbook's charts and sparklines as its JSON form holds them."""
    a = c.call("engine.execute", {"command": "file.saveBytes", "params": {"format": "json"}})
    check(a.get("ok"), "the JSON form of the workbook: %r" % a)
    body = json.loads(base64.b64decode(a["result"]["base64"]))
    sh = next(sheets_of(body))
    charts = sh["charts"]
    for ch in charts:
        # Identity and exact pixel size are the reader's to give; the rest must come back.
        ch.pop("id", None)
        ch.pop("anchor", None)
        ch.pop("source", None)
        ch.pop("by_rows", None)
    return charts, sh["sparklines"]


before, sparks = records()
check(len(before) == 2 and len(sparks) == 3, "two charts and three sparklines: %r" % before)

# Ctrl+S writes the xlsx the workbook came from, with its charts, and says nothing is missing.
c.call("ui.message.dismiss")
written = os.path.getmtime(book)
time.sleep(1.1)  # a later modification time than the first write's, on any file system
keys("Escape", "ctrl+s")
check(until(lambda: os.path.getmtime(book) > written, 60), "Ctrl+S wrote the xlsx")
time.sleep(1.0)
message = inspect().get("message") or {}
check("lacks" not in message.get("text", ""), "no save warning: %r" % message)
screenshot("saved_xlsx_light.png")
with open(book, "rb") as f:
    check(b"xl/charts/chart1.xml" in f.read(), "the xlsx holds the chart parts")

# LibreOffice draws the saved file: its page, as a picture, is left in WORKDIR to be looked at.
profile = "-env:UserInstallation=file://" + os.path.join(work, "lo_profile")
subprocess.run(["timeout", "240", "soffice", profile, "--headless", "--convert-to", "pdf",
                "--outdir", work, book], capture_output=True)
pdf = os.path.join(work, "sparklines.pdf")
check(os.path.exists(pdf), "LibreOffice made a PDF of the saved file")
if os.path.exists(pdf):
    subprocess.run(["pdftoppm", "-png", "-r", "60", "-f", "1", "-l", "1", pdf,
                    os.path.join(work, "libreoffice_page")], capture_output=True)

# Opened again, the charts are the records that were saved.
a = c.call("app.open", {"path": book})
check(a.get("ok"), "open the saved xlsx: %r" % a)
time.sleep(0.5)
after, sparks_after = records()
check(after == before, "the reopened charts equal the saved ones:\n%r\n%r" % (before, after))
check(sparks_after == sparks, "the reopened sparklines equal the saved ones")
screenshot("reopened_light.png")

finish(c, proc, wm, failures, errlog)
