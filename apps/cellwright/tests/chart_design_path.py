"""Chart Design, the Format Chart pane and sparklines as a user drives them, in the real program.

Usage: chart_design_path.py PROGRAM WORKDIR. Starts a window manager (openbox) and the program
with its control channel. A1:D7 (regions down, quarters across) is selected by a drag, then with
real keys and clicks: Insert › Column › Clustered Column (the new chart is selected and the Chart
Design tab shows), Switch Row/Column (six series), Add Chart Element › Legend: Bottom, the
Format Pane button and Quick Layout 3 in the pane; a trendline by "chart.addElement" (no button
has one); B2:E2 selected and Sparklines by the key tips N Z K S L with the form's location typed.
Every step is undone and redone once through the engine. Insert Chart shows the engine's
recommendations with a drawn preview. The workbook is saved as JSON and opened again: the charts
and sparklines read back equal; saved as xlsx it warns of nothing and reads back the chart's six
series, its trendline and the sparkline. Last, Alt N R inserts the recommended chart and selects it. Screenshots are left in WORKDIR to be looked at.
Exits non-zero after the last check when any failed."""
import base64
import json
import os
import subprocess
import sys
import time

from cellwright_control import checker, fresh_work, png_pixels, until, wait_until, finish, open_window

program, work = sys.argv[1], sys.argv[2]
home = fresh_work(work)
failures = []
check = checker(failures)

wm, errlog, proc, c, win = open_window(program, work, {"HOME": home, "CELLWRIGHT_NO_NATIVE_MENU": "1",
                                                       "CELLWRIGHT_NO_PREFS": "1"})


def run(command, params=None):
    a = c.call("engine.execute", {"command": command, "params": params or {}})
    check(a.get("ok"), "%s %r: %r" % (command, params, a))
    return a.get("result")


def drag(start_cell, end_cell):
    """Selects by a pointer drag. Its input reaches the window one step a frame: the selection
    is waited for, then two frames more (a screenshot is taken in a frame of its own) for the
    button's release, so that keys that follow are not pressed during the drag."""
    a = c.call("ui.cell.drag", {"from": start_cell, "to": end_cell})
    check(a.get("ok"), "drag %s:%s: %r" % (start_cell, end_cell, a))
    want = "%s:%s" % (start_cell, end_cell)
    check(until(lambda: c.call("document.inspect")["result"].get("selection") == want, 15),
          "%s selected: %r" % (want, c.call("document.inspect")["result"].get("selection")))
    screenshot()
    screenshot()


def inspect():
    return c.call("ui.inspect")["result"]


def keys(*names):
    for k in names:
        subprocess.run(["xdotool", "windowactivate", "--sync", win, "key", "--clearmodifiers", k],
                       capture_output=True)
        time.sleep(0.3)


def click_at(x, y):
    """A real pointer click at window coordinates."""
    subprocess.run(["xdotool", "mousemove", "--window", win, str(int(x)), str(int(y)), "click", "1"],
                   capture_output=True)
    time.sleep(0.5)


def screenshot(name=None):
    a = c.call("ui.screenshot", {})
    if not (a.get("ok") and "base64" in a.get("result", {})):
        check(False, "screenshot %s: %r" % (name, a))
        return None
    data = base64.b64decode(a["result"]["base64"])
    if name:
        with open(os.path.join(work, name), "wb") as f:
            f.write(data)
    return png_pixels(data)


def changed_box(before, after, top, bottom, left=0):
    """The bounding box (left, top, right, bottom) of the pixels that differ between two
    screenshots within the rows TOP..BOTTOM and right of LEFT, or None."""
    _, _, a = before
    _, _, b = after
    box = None
    for y in range(top, min(bottom, len(a), len(b))):
        ra, rb = a[y], b[y]
        for x in range(left, min(len(ra), len(rb))):
            if max(abs(ra[x][i] - rb[x][i]) for i in range(3)) > 40:
                box = (x, y, x, y) if box is None else (min(box[0], x), min(box[1], y),
                                                        max(box[2], x), max(box[3], y))
    return box


def icon_columns(shot, top, bottom, right):
    """The x ranges holding ink (pixels well away from white) in the rows TOP..BOTTOM, left of
    RIGHT: one range per ribbon button icon, in order."""
    _, _, px = shot
    out = []
    for x in range(right):
        if any(min(px[y][x][:3]) < 180 for y in range(top, bottom)):
            if out and x - out[-1][1] <= 6:
                out[-1][1] = x
            else:
                out.append([x, x])
    return [r for r in out if r[1] - r[0] >= 8]


def pane_lines(shot):
    """The y ranges of the text lines at the left of the task pane (its right 300 pixels)."""
    w, h, px = shot
    ink = [y for y in range(170, min(h, 700))
           if sum(1 for x in range(w - 300, w - 200) if max(px[y][x][:3]) < 160) > 3]
    bands = []
    for y in ink:
        if bands and y - bands[-1][1] <= 2:
            bands[-1][1] = y
        else:
            bands.append([y, y])
    return [b for b in bands if b[1] - b[0] >= 4]


def text_runs(shot, top, bottom, left, right):
    """The x ranges of dark text in the rows TOP..BOTTOM, words a few pixels apart joined."""
    _, _, px = shot
    out = []
    for x in range(left, right):
        if any(max(px[y][x][:3]) < 160 for y in range(top, bottom)):
            if out and x - out[-1][1] <= 6:
                out[-1][1] = x
            else:
                out.append([x, x])
    # The pane's edge and the buttons' frames are lines, not words.
    return [r for r in out if r[1] - r[0] >= 12]


def workbook():
    """The active workbook as its JSON file holds it, encoded by the program."""
    r = run("file.saveBytes", {"format": "json"})
    return json.loads(base64.b64decode(r["base64"])) if r else {}


def sheets_of(node):
    if isinstance(node, dict):
        if "sparklines" in node and "charts" in node:
            yield node
        for v in node.values():
            yield from sheets_of(v)
    elif isinstance(node, list):
        for v in node:
            yield from sheets_of(v)


def first_sheet():
    return next(sheets_of(workbook()), {})


def chart_record():
    charts = first_sheet().get("charts") or [{}]
    return charts[-1]


def chart_becomes(pred, what, timeout=20):
    """Waits until the chart's record meets PRED (a click is handled in a later frame)."""
    got = until(lambda: (lambda r: r if pred(r) else None)(chart_record()), timeout, 0.2)
    check(got is not None, "%s: %r" % (what, chart_record()))
    return got or {}


def menu_after(before, action, top, left=0, name=None):
    """Runs ACTION (keys or a click that opens a menu) and answers the box of what changed
    below TOP once something did."""
    action()
    box = [None]

    def opened():
        after = screenshot(name)
        box[0] = changed_box(before, after, top, 420, left) if before and after else None
        return box[0]

    until(opened, 15, 0.3)
    return box[0]


def undo_redo(what):
    """Undo and redo of the last step give back what was there before and after it."""
    after = first_sheet()
    run("edit.undo")
    undone = first_sheet()
    check(undone != after, "undo takes back %s" % what)
    run("edit.redo")
    check(first_sheet() == after, "redo brings back %s" % what)


wait_until(lambda: inspect().get("grid"), "the window's grid drawn", 30)

rows = [["Region", "Q1", "Q2", "Q3"]] + [["R%d" % r, 10 * r, 10 * r + 3, 10 * r + 7] for r in range(2, 8)]
for r, row in enumerate(rows):
    for col, v in enumerate(row):
        run("cell.set", {"cell": "ABCD"[col] + str(r + 1), "input": str(v)})

# Insert › Column › Clustered Column over A1:D7, through the column family's menu.
drag("A1", "D7")
run("ui.ribbonTab", {"tab": "Insert"})
time.sleep(0.6)
before = screenshot("insert_tab.png")
menu = menu_after(before, lambda: keys("alt", "n", "c", "1"), 80, 200, "column_menu.png")
check(menu is not None, "the column family's menu opened")
if menu:
    # The first entry, "Clustered Column", is the menu's top line.
    click_at(menu[0] + 40, menu[1] + 12)
chart = until(lambda: inspect().get("selectedChart"), 20)
check(chart is not None, "the new chart is selected: %r" % inspect())
check(inspect()["ui"].get("ribbonTab") == "Insert", "the Insert tab stays the tab shown")
chart_becomes(lambda r: r.get("kind") == "ColumnClustered" and len(r.get("series", [])) == 3,
              "a clustered column chart of three series")
undo_redo("the inserted chart")

# Chart Design: its tab is offered while the chart is selected.
run("ui.ribbonTab", {"tab": "Chart Design"})
# Its body draws only while a chart is selected: seven big buttons in a row.
def design_buttons():
    shot = screenshot()
    found = icon_columns(shot, 72, 104, 700) if shot else []
    return found if len(found) == 7 else None


buttons = until(design_buttons, 15, 0.3) or []
screenshot("chart_design.png")
check(len(buttons) == 7, "seven Chart Design buttons: %r" % buttons)
centre = lambda i: ((buttons[i][0] + buttons[i][1]) / 2, 88)

if len(buttons) == 7:
    # Switch Row/Column: six series by rows.
    click_at(*centre(1))
    chart_becomes(lambda r: len(r.get("series", [])) == 6 and r.get("by_rows") is True,
                  "six series by rows after the switch")
    undo_redo("the switch")

    # Add Chart Element › Legend: Bottom, on a chart whose legend is on the right first.
    run("chart.set", {"chart": chart, "legend": "right"})
    before = screenshot()
    menu = menu_after(before, lambda: click_at(*centre(0)), 136, 0, "add_chart_element.png")
    check(menu is not None, "the Add Chart Element menu opened")
    if menu:
        click_at(menu[0] + 40, menu[1] + 12)  # its first entry, "Legend: Bottom"
    chart_becomes(lambda r: r.get("legend") == "Bottom", "Legend: Bottom")
    undo_redo("the legend")

    # The Format Pane button, then Quick Layout 3 in its Colors & Layout section.
    run("chart.set", {"chart": chart, "dataLabels": True, "legend": "top"})
    click_at(*centre(4))
    # The pane's title and its seven section headers stand at the right of the window.
    pane = until(lambda: (lambda p: p if p and len(pane_lines(p)) >= 8 else None)(screenshot()), 15, 0.3)
    pane = pane or screenshot()
    screenshot("format_pane.png")
    headers = pane_lines(pane) if pane else []
    check(len(headers) >= 8, "the pane's title and seven section headers: %r" % headers)
    if len(headers) >= 8:
        w = pane[0]
        click_at(w - 250, (headers[6][0] + headers[6][1]) / 2)  # Colors & Layout
        opened = until(lambda: (lambda p: p if p and len(pane_lines(p)) >= 11 else None)(screenshot()),
                       15, 0.3)
        screenshot("colors_and_layout.png")
        lines = pane_lines(opened) if opened else []
        # The title, six headers, two lines of palettes, then the layouts.
        check(len(lines) >= 11, "the section's lines: %r" % lines)
        if len(lines) >= 11:
            y0, y1 = lines[9]
            words = text_runs(opened, y0, y1 + 1, w - 340, w)
            check(len(words) >= 5, "the layout buttons: %r" % words)
            if len(words) >= 5:
                click_at((words[2][0] + words[2][1]) / 2, (y0 + y1) / 2)  # Layout 3
        chart_becomes(lambda r: r.get("legend") == "Bottom" and r.get("data_labels") is False and
                      r.get("gridlines") is True, "Quick Layout 3")
        undo_redo("the quick layout")
        screenshot("layout_3.png")

    # A trendline: no button has one, so through the engine as a script would.
    run("chart.addElement", {"chart": chart, "element": "trendline", "series": 0,
                             "type": "linearForecast"})
    rec = chart_record()
    trend = rec.get("series", [{}])[0].get("trendlines", [])
    check(len(trend) == 1 and trend[0].get("forward") == 2, "a forecast trendline: %r" % trend)
    undo_redo("the trendline")
    a = c.call("engine.execute", {"command": "chart.addElement",
                                  "params": {"element": "trendline", "type": "cubic"}})
    check(not a.get("ok") and "unknown trendline type" in str(a), "a bad trendline type: %r" % a)

# More Charts… shows the engine's recommendations for A1:D7 with a drawn preview (the grid
# itself draws no charts yet); Cancel leaves the workbook alone.
drag("A1", "D7")
a = c.call("ui.dialog", {"name": "recommendedCharts"})
check(a.get("ok") and (a.get("result") or {}).get("dialog") == "recommendedCharts",
      "the Insert Chart page opens: %r" % a)
page = until(lambda: inspect().get("dialog"), 10) or {}
check(page.get("values") == {"type": "column", "subtype": ""},
      "the first recommendation is picked: %r" % page)
preview = screenshot("insert_chart_page.png")
if preview:
    w, h, px = preview
    # The series colours of the preview: the palette's first blue and orange.
    blue = sum(1 for row in px for p in row if abs(p[0] - 0x15) < 24 and abs(p[1] - 0x60) < 24
               and abs(p[2] - 0x82) < 24)
    check(blue > 200, "the preview draws the chart's columns (%d blue pixels)" % blue)
c.call("ui.dialog.cancel", {})
check(len(first_sheet().get("charts", [])) == 1, "Cancel inserts nothing")

# Sparklines over B2:E2 by key tips, the location typed in the form.
drag("B2", "E2")
keys("alt", "n", "z", "k", "s", "l")
form = until(lambda: inspect().get("dialog"), 20)
check(form and form.get("name") == "sparkline", "the Create Sparklines form: %r" % form)
screenshot("sparkline_form.png")
if form:
    check(form["values"].get("range") == "B2:E2", "the form takes the selection: %r" % form)
    c.call("ui.dialog.set", {"field": "location", "value": "F2"})
    c.call("ui.dialog.confirm", {})
    wait_until(lambda: not inspect().get("dialog"), "the sparkline form closed by OK", 20)
spark = first_sheet().get("sparklines", [])
check(len(spark) == 1 and spark[0].get("source") == "B2:E2" and spark[0].get("kind") == "Line",
      "one line sparkline from B2:E2: %r" % spark)
undo_redo("the sparkline")
time.sleep(0.5)
screenshot("sparkline.png")

# Saved as JSON and opened again: the same charts and sparklines.
saved = os.path.join(work, "charts.json")
run("file.saveAs", {"path": saved})
kept = first_sheet()
a = c.call("app.open", {"path": saved})
check(a.get("ok"), "open the JSON workbook again: %r" % a)
time.sleep(0.5)
again = first_sheet()
check(again.get("charts") == kept.get("charts") and again.get("sparklines") == kept.get("sparklines"),
      "the reopened workbook's charts and sparklines are equal to the saved ones")
check(len(again.get("charts", [])) == 1, "one chart after reopening")
screenshot("reopened.png")

# As xlsx the chart and the sparkline go along: the save warns of nothing, and the file opened
# again has the six series, the trendline and the sparkline.
book = os.path.join(work, "charts.xlsx")
a = c.call("engine.execute", {"command": "file.saveAs", "params": {"path": book}})
check(a.get("ok") and "lacks" not in str(a.get("result")), "the xlsx save warns of nothing: %r" % a)
check(not inspect().get("message"), "no alert after the xlsx save: %r" % inspect().get("message"))
a = c.call("app.open", {"path": book})
check(a.get("ok"), "open the xlsx again: %r" % a)
from_xlsx = first_sheet()
charts = from_xlsx.get("charts", [])
check(len(charts) == 1 and len(charts[0].get("series", [])) == 6,
      "the chart of six series read back from xlsx: %r" % charts)
if charts and charts[0].get("series"):
    trend = charts[0]["series"][0].get("trendlines", [])
    check(len(trend) == 1 and trend[0].get("forward") == 2, "its trendline: %r" % trend)
check([sp.get("source") for sp in from_xlsx.get("sparklines", [])] == ["B2:E2"],
      "the sparkline read back from xlsx: %r" % from_xlsx.get("sparklines"))
screenshot("reopened_xlsx.png")

# Alt, N, R inserts the recommended chart and selects it, as the button does.
drag("A1", "D7")
keys("alt", "n", "r")
charts = until(lambda: (lambda l: l if len(l) == 2 else None)(first_sheet().get("charts", [])), 20)
check(charts is not None, "Alt N R inserts a second chart: %r" % inspect())
screenshot("alt_n_r.png")
if charts:
    check(until(lambda: inspect().get("selectedChart") == charts[1]["id"], 10),
          "the recommended chart is selected: %r" % inspect().get("selectedChart"))
    check(charts[1]["kind"] == "ColumnClustered", "the first recommendation: %r" % charts[1]["kind"])

finish(c, proc, wm, failures, errlog)
