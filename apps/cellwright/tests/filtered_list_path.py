"""Commands over a filtered list as a person gives them, in the real program under a window
manager, with real keys and clicks from xdotool.

Usage: filtered_list_path.py PROGRAM WORKDIR. openpyxl writes a list A1:B7 (fruit over the
quantities 1 to 6) filtered to apple, so rows 3, 5 and 7 are hidden. A click on B2 and a
Shift+click on B6 select the shown quantities; then Ctrl+D, 9 typed and Ctrl+Enter, Delete and
Ctrl+B each change the shown rows 2, 4 and 6 alone, and Ctrl+Z takes each back exactly. The
workbook saved after Ctrl+D and Ctrl+B is read back by openpyxl: the hidden rows hold their
numbers in a plain font. A1:B6 copied by Ctrl+C reaches other programs (xclip) as the shown
rows alone, in text and HTML, and Ctrl+V on G10 pastes just those rows. A chart that moves and sizes with its cells is drawn at D10 until
rows 10 to 30 are hidden by hand, when it is neither drawn nor met by a click, and is back when
they are shown. Selected, it takes the keys typed: the cell under it keeps its value and no
entry starts. Ctrl+Down and Ctrl+Shift+Down from the header stop on the last shown row, 6;
Sort Z to A from the Data tab leaves apples alone in view, and Alt+= under the list totals the
rows shown. Rows 2 to 7 selected and deleted with Ctrl+- take the apples shown and leave the
rows the filter hides, as Excel does; Ctrl+Z brings the apples back. Screenshots of each step are
left in WORKDIR. Exits non-zero after the last check when any failed."""
import os
import subprocess
import sys
import time

from cellwright_control import checker, click_centre, fresh_work, open_person, quit_checked, until, wait_until

program, work = sys.argv[1], sys.argv[2]
home = fresh_work(work)
failures = []
check = checker(failures)

import openpyxl

book = os.path.join(work, "list.xlsx")
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "List"
ws.append(["Fruit", "Qty"])
for i, fruit in enumerate(["apple", "pear", "apple", "kiwi", "apple", "pear"]):
    ws.append([fruit, i + 1])
ws.auto_filter.ref = "A1:B7"
ws.auto_filter.add_filter_column(0, ["apple"])
for r in (3, 5, 7):
    ws.row_dimensions[r].hidden = True
wb.save(book)

wm, errlog, proc, c, win, x, ui = open_person(program, work, home, check, settle=0.35)
inspect, doc, run = ui.inspect, ui.doc, ui.run
check(c.call("app.open", {"path": book}).get("ok"), "the list opens")
wait_until(lambda: inspect().get("grid"), "the window's grid drawn", 30)
time.sleep(0.5)
ui.measure()


xdo, value = ui.keys, ui.value


def quantities():
    return [value("B%d" % r) for r in range(2, 8)]


def bold_rows():
    """The rows of B2:B7 whose cell is bold, as the engine's style read answers."""
    out = []
    for r in range(2, 8):
        a = c.call("cell.get", {"cell": "B%d" % r})
        style = (a.get("result") or {}).get("style") or {}
        if (style.get("font") or {}).get("bold"):
            out.append(r)
    return out


start = [1, 2, 3, 4, 5, 6]
check(until(lambda: quantities() == start, 10), "the list reads 1 to 6: %r" % quantities())
check(doc().get("activeCell") is not None, "a document is open")


def select_quantities():
    """B2 clicked, then B6 with Shift held: the shown quantities, hidden rows between."""
    b2 = click_centre(c, "B2", True)
    b6 = click_centre(c, "B6", True)
    ui.click_at(b2["x"], b2["y"])
    x.key("Shift_L", True)
    ui.click_at(b6["x"], b6["y"])
    x.key("Shift_L", False)
    time.sleep(0.2)
    check(until(lambda: doc().get("selection") in ("B2:B6", ["B2:B6"]), 5),
          "B2:B6 selected by a click and a Shift+click: %r" % doc().get("selection"))


select_quantities()
ui.shot("01-selected.png")
steps = [
    ("Ctrl+D", lambda: xdo("ctrl+d"), [1, 2, 1, 4, 1, 6]),
    ("9 and Ctrl+Enter", lambda: (subprocess.run(["xdotool", "type", "9"], capture_output=True),
                                  time.sleep(0.3), xdo("ctrl+Return")), [9, 2, 9, 4, 9, 6]),
    ("Delete", lambda: xdo("Delete"), [None, 2, None, 4, None, 6]),
]
for name, act, want in steps:
    act()
    check(until(lambda: quantities() == want, 5), "%s writes the shown rows only: %r" % (name, quantities()))
    ui.shot("02-%s.png" % name.split()[0].replace("+", "-").lower())
    xdo("ctrl+z")
    check(until(lambda: quantities() == start, 5), "Ctrl+Z after %s gives the list back: %r" % (name, quantities()))
    check(doc().get("selection") in ("B2:B6", ["B2:B6"]), "and keeps the selection: %r" % doc().get("selection"))

xdo("ctrl+b")
check(until(lambda: bold_rows() == [2, 4, 6], 5), "Ctrl+B makes the shown rows bold: %r" % bold_rows())
xdo("ctrl+d")
check(until(lambda: quantities() == [1, 2, 1, 4, 1, 6], 5), "Ctrl+D again: %r" % quantities())
ui.shot("03-bold-filled.png")
saved = os.path.join(work, "saved.xlsx")
check(c.call("app.save", {"path": saved}).get("ok"), "the workbook saves as xlsx")
back = openpyxl.load_workbook(saved).active
check([back.cell(row=r, column=2).value for r in range(2, 8)] == [1, 2, 1, 4, 1, 6],
      "openpyxl reads the filled shown rows and the untouched hidden ones: %r"
      % [back.cell(row=r, column=2).value for r in range(2, 8)])
check([r for r in range(2, 8) if back.cell(row=r, column=2).font.b] == [2, 4, 6],
      "openpyxl reads bold on the shown rows only: %r"
      % [r for r in range(2, 8) if back.cell(row=r, column=2).font.b])
check([r for r in range(2, 8) if back.row_dimensions[r].hidden] == [3, 5, 7],
      "the filtered rows stay hidden in the file")


# The list copied by a click on A1, a Shift+click on B6 and Ctrl+C: other programs read the
# shown rows alone, as text and as HTML, and Ctrl+V on G10 pastes those rows one under the
# other.
def clipboard(target):
    r = subprocess.run(["xclip", "-o", "-selection", "clipboard", "-t", target],
                       capture_output=True, timeout=10)
    return r.stdout.decode("utf-8", "replace") if r.returncode == 0 else None


a1, b6 = click_centre(c, "A1", True), click_centre(c, "B6", True)
g10 = click_centre(c, "G10", True)
ui.click_at(a1["x"], a1["y"])
x.key("Shift_L", True)
ui.click_at(b6["x"], b6["y"])
x.key("Shift_L", False)
check(until(lambda: doc().get("selection") in ("A1:B6", ["A1:B6"]), 5),
      "A1:B6 selected: %r" % doc().get("selection"))
xdo("ctrl+c")
shown_rows = "Fruit\tQty\napple\t1\napple\t1\napple\t1\n"
text = until(lambda: clipboard("UTF8_STRING"), 5) or ""
check(text.replace("\r\n", "\n") == shown_rows, "other programs read the shown rows: %r" % text)
html = clipboard("text/html") or ""
check("apple" in html and "pear" not in html and "kiwi" not in html,
      "and the HTML holds the shown rows alone: %r" % html)
ui.click_at(g10["x"], g10["y"])
xdo("ctrl+v")


def pasted():
    return [[value("%s%d" % (col, r)) for col in "GH"] for r in range(10, 15)]


want = [["Fruit", "Qty"], ["apple", 1], ["apple", 1], ["apple", 1], [None, None]]
check(until(lambda: pasted() == want, 5), "Ctrl+V on G10 pastes the shown rows: %r" % pasted())
ui.shot("03b-pasted-shown-rows.png")
xdo("ctrl+z")
check(until(lambda: pasted() == [[None, None]] * 5, 5), "Ctrl+Z takes the paste back: %r" % pasted())

# A chart that moves and sizes with its cells, over rows that are then hidden by hand.
def chart_blue():
    """Pixels of the chart's column colour (#4472C4) in the window."""
    px = ui.capture()
    n = 0
    for i in range(0, len(px), 4 * 3):
        b, g, r = px[i], px[i + 1], px[i + 2]
        n += abs(r - 0x44) <= 24 and abs(g - 0x72) <= 24 and abs(b - 0xC4) <= 24
    return n


blank = chart_blue()
# Where E13 shows, measured while no chart covers it (the channel's own click lands there).
e13 = click_centre(c, "E13", True)
ui.must("selection.set", {"cell": "B1"})
made = ui.must("insert.chart", {"type": "column", "range": "B1:B7", "at": "D10"})
chart_id = made.get("id") if isinstance(made, dict) else None
time.sleep(0.6)
shown = chart_blue()
ui.shot("04-chart.png")
check(shown > blank + 200, "the chart's columns are drawn: %d against %d" % (shown, blank))
charts = [o for o in ui.controls().get("objects", []) if o["kind"] == "chart"]
check(len(charts) == 1 and charts[0]["at"] == "D10", "one chart at D10: %r" % charts)
ui.must("selection.set", {"cell": "A1"})
ui.click_at(e13["x"], e13["y"])
check(until(lambda: inspect().get("selectedChart") is not None, 5), "a click on the chart selects it")

# Typed keys go to the selected chart: the active cell behind keeps its value, no entry starts.
active = doc().get("activeCell")
before = value(active)
subprocess.run(["xdotool", "type", "--delay", "60", "42"], capture_output=True)
time.sleep(0.5)
check(inspect().get("editor") is None, "typing over the selected chart starts no cell entry")
check(value(active) == before, "the cell behind keeps its value: %r" % value(active))
check(inspect().get("selectedChart") is not None, "the chart stays selected")
ui.shot("05-typed-on-chart.png")
xdo("Escape")

ui.must("home.hideRows", {"rows": "10:30"})
time.sleep(0.6)
hidden = chart_blue()
ui.shot("06-rows-hidden.png")
check(hidden < shown - 200, "with its rows hidden the chart is not drawn: %d against %d" % (hidden, shown))
ui.click_at(e13["x"], e13["y"])
check(inspect().get("selectedChart") is None, "nor met by a click where it stood")
ui.must("home.unhideRows", {"rows": "9:31"})
time.sleep(0.6)
again = chart_blue()
ui.shot("07-rows-shown.png")
check(again > hidden + 200, "shown again, its rows bring the chart back: %d" % again)
check(chart_id is None or [o["id"] for o in ui.controls().get("objects", [])] == [chart_id],
      "the chart itself never went")

# From A1, reached by Ctrl+Home, Ctrl+Down walks the shown rows only: it stops on row 6, the last apple,
# not on the hidden row 7 under it; Ctrl+Shift+Down selects down to the same row, and Ctrl+Up
# from there comes back to the header.
xdo("ctrl+Home")
check(until(lambda: doc().get("activeCell") == "A1", 5), "Ctrl+Home goes to A1: %r" % doc().get("activeCell"))
xdo("ctrl+Down")
check(until(lambda: doc().get("activeCell") == "A6", 5),
      "Ctrl+Down stops on the last shown row: %r" % doc().get("activeCell"))
ui.shot("08-ctrl-down.png")
xdo("ctrl+Up")
check(until(lambda: doc().get("activeCell") == "A1", 5),
      "Ctrl+Up goes back to the header: %r" % doc().get("activeCell"))
xdo("ctrl+shift+Down")
check(until(lambda: doc().get("selection") in ("A1:A6", ["A1:A6"]), 5),
      "Ctrl+Shift+Down selects to the last shown row: %r" % doc().get("selection"))

# Sort Z to A on the Data tab, clicked with B2 the active cell, orders the list by quantity and
# keeps the filter true: the rows shown are the apples, whichever rows they moved to.
xdo("ctrl+Home", "Right", "Down")
check(until(lambda: doc().get("activeCell") == "B2", 5), "B2 active: %r" % doc().get("activeCell"))
unsorted = quantities()
check(unsorted != sorted(unsorted, reverse=True), "the list is not in that order yet: %r" % unsorted)
ui.click_button("Data")
ui.click_button("Sort Z to A")
check(until(lambda: quantities() == sorted(unsorted, reverse=True), 5),
      "the list sorted by quantity, largest first: %r" % quantities())
ui.shot("09-sorted.png")
ui.must("selection.set", {"range": "A2:A7"})
seen = ui.must("edit.goToSpecial", {"kind": "visible"}).get("selection", "")
shown_rows = []
for part in seen.split(","):
    ends = part.split(":")
    shown_rows += range(int(ends[0][1:]), int(ends[-1][1:]) + 1)
check([value("A%d" % r) for r in shown_rows] == ["apple"] * 3,
      "the rows shown after the sort are the three apples: %s" % seen)
check(sum(1 for r in range(2, 8) if value("A%d" % r) == "apple") == 3, "three apples in the list")

# Under the filtered list, reached by Ctrl+Down and Down, Alt+= totals the rows shown.
# Escape first ends the copy of A1:B6 made above, which Enter would paste.
xdo("Escape", "ctrl+Home", "Right", "ctrl+Down", "Down")
check(until(lambda: doc().get("activeCell") == "B8", 5), "B8 under the list: %r" % doc().get("activeCell"))
xdo("alt+equal")
until(lambda: (c.call("cell.get", {"cell": "B8"}).get("result") or {}).get("formula"), 5)
total = c.call("cell.get", {"cell": "B8"}).get("result") or {}
shown_sum = sum(value("B%d" % r) for r in shown_rows)
check(total.get("formula") == "=SUBTOTAL(9,B2:B7)" and total.get("value") == shown_sum,
      "Alt+= under the filtered list totals the shown rows, %r: %r" % (shown_sum, total))
ui.shot("10-autosum-filtered.png")

# The rows of the list selected whole and deleted with Ctrl+-: the apples shown go, the rows the
# filter hides stay, and the total under the list moves up under them.
fruits_before = [value("A%d" % r) for r in range(2, 8)]
ui.must("selection.set", {"range": "2:7"})
xdo("ctrl+minus")
left = until(lambda: (lambda f: f if f[3] is None else None)([value("A%d" % r) for r in range(2, 9)]), 5)
left = left or [value("A%d" % r) for r in range(2, 9)]
check(left == [f for f in fruits_before if f != "apple"] + [None] * 4,
      "Ctrl+- over the filtered list deletes the shown rows alone: %r" % left)
ui.shot("11-shown-rows-deleted.png")
xdo("ctrl+z")
check(until(lambda: [value("A%d" % r) for r in range(2, 8)] == fruits_before, 5),
      "Ctrl+Z brings the deleted rows back: %r" % [value("A%d" % r) for r in range(2, 8)])

quit_checked(c, proc, wm, errlog, check, failures)
