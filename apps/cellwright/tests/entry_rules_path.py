"""Entries typed as a person types them, in the real program under a window manager, with real
keys and clicks from xdotool.

Usage: entry_rules_path.py PROGRAM WORKDIR. openpyxl writes a sheet with A1:B1 merged, C1:C3
formatted as fractions and the heading Mon merged over A5:B5. A click on A1 and a Shift+click
on C2 select A1:C2; 5 typed and Ctrl+Enter enter it in every cell but B1, which the merged area
covers. In the fraction cells 1/2, 13/5 and -3/4 typed with Enter become those fractions, shown
as such, while 1/2 typed in a General cell is the second of January; a 19-digit number keeps
fifteen significant digits. Ctrl+D over A5:B7 merges each copied heading over two columns.
AutoComplete turns ap typed under Apple into Apple, leaves ba typed below a blank row, 12 typed
under 123 Main and ch after Backspace under Cherry as typed. Alt+= under
subtotals totals the subtotals, and under numbers after a subtotal those numbers alone. A
double-click on the fill handle of two selected columns fills both down beside the column to
their left and leaves the filled block selected; Text to Columns makes formulas of the pieces =1+2 and -O2 as typing them would, and
keeps an apostrophe's =1+2 as text. The workbook saved is read back by openpyxl: B1 stays
empty, the numbers are the ones typed, the merged areas, the filled columns and the split
pieces are there.
Screenshots are left in WORKDIR. Exits non-zero after the last check when any failed."""
import os
import subprocess
import sys
import time

from cellwright_control import (checker, click_centre, fresh_work, input_taken, open_person, quit_checked,
                                until, wait_until)

program, work = sys.argv[1], sys.argv[2]
home = fresh_work(work)
failures = []
check = checker(failures)

import openpyxl

book = os.path.join(work, "entries.xlsx")
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "Entries"
ws.merge_cells("A1:B1")
ws["A5"] = "Mon"
ws["G1"], ws["G2"], ws["H1"], ws["I1"] = "Apple", "Banana", "123 Main", "Cherry"
ws.merge_cells("A5:B5")
# Two subtotalled lists for AutoSum: quantities in K with a subtotal after each pair, and M with
# one subtotal between its numbers.
for a, v in (("K1", "Qty"), ("K2", 1), ("K3", 2), ("K4", "=SUM(K2:K3)"), ("K5", 4), ("K6", 5),
             ("K7", "=SUM(K5:K6)"), ("M1", 1), ("M2", 2), ("M3", "=SUM(M1:M2)"), ("M4", 4),
             ("M5", 5)):
    ws[a] = v
for r in (1, 2, 3):
    ws.cell(row=r, column=3).number_format = "# ?/?"
# A guide column O1:O8 beside two columns P1:Q3 to fill down from the fill handle, and a line of
# text in S1 to split at its commas.
for r in range(1, 9):
    ws.cell(row=r, column=15, value=r)
for r in (1, 2, 3):
    ws.cell(row=r, column=16, value=r * 10)
    ws.cell(row=r, column=17, value="=O%d*2" % r)
ws["S1"] = "12%,=1+2,-O2,'=1+2"
wb.save(book)

wm, errlog, proc, c, win, x, ui = open_person(program, work, home, check, settle=0.35)
inspect, doc = ui.inspect, ui.doc
check(c.call("app.open", {"path": book}).get("ok"), "the sheet opens")
wait_until(lambda: inspect().get("grid"), "the window's grid drawn", 30)
time.sleep(0.5)
ui.measure()
xdo, value = ui.keys, ui.value


def shown(a1):
    a = c.call("cell.get", {"cell": a1})
    return a.get("result", {}).get("text") if a.get("ok") else "(unread)"


# Where the cells show, read once before any real click: a real click just after the channel's
# own click on the same cell would make a double-click and open the cell's entry.
centre = {a: click_centre(c, a, True) for a in ("A1", "C2", "C1", "C3", "E1", "E2", "A5", "B7", "G3", "G5", "H2", "I2", "K8", "M6", "P1", "Q3", "R4")}


def typed(a1, text, key="Return"):
    """A1 clicked, TEXT typed by real keys and KEY pressed."""
    ui.click_at(centre[a1]["x"], centre[a1]["y"])
    check(until(lambda: doc().get("activeCell") == a1, 5), "a click makes %s active" % a1)
    subprocess.run(["xdotool", "type", "--delay", "40", "--", text], capture_output=True)
    time.sleep(0.3)
    xdo(key)


def shift_select(first, last):
    """FIRST clicked and LAST Shift+clicked; checks that the block between them is selected."""
    ui.click_at(centre[first]["x"], centre[first]["y"])
    x.key("Shift_L", True)
    ui.click_at(centre[last]["x"], centre[last]["y"])
    x.key("Shift_L", False)
    block = first + ":" + last
    check(until(lambda: doc().get("selection") in (block, [block]), 5),
          "%s selected by a click and a Shift+click: %r" % (block, doc().get("selection")))


# Ctrl+Enter over a selection that holds a merged area.
shift_select("A1", "C2")
subprocess.run(["xdotool", "type", "5"], capture_output=True)
time.sleep(0.3)
xdo("ctrl+Return")
cells = ["A1", "B1", "C1", "A2", "B2", "C2"]
want = [5, None, 5, 5, 5, 5]
check(until(lambda: [value(a) for a in cells] == want, 5),
      "Ctrl+Enter fills the selection but the cell the merged area covers: %r"
      % [value(a) for a in cells])
ui.shot("01-ctrl-enter.png")

# Fractions typed into the fraction cells, and one into a General cell.
for a, text in (("C1", "1/2"), ("C2", "13/5"), ("C3", "-3/4"), ("E1", "1/2"), ("E2", "1234567890123456789")):
    typed(a, text)
check(until(lambda: [value(a) for a in ("C1", "C2", "C3")] == [0.5, 2.6, -0.75], 5),
      "the typed fractions are fractions: %r" % [value(a) for a in ("C1", "C2", "C3")])
check([" ".join(shown(a).replace("- ", "-").split()) for a in ("C1", "C2", "C3")]
      == ["1/2", "2 3/5", "-3/4"],
      "and show as fractions: %r" % [shown(a) for a in ("C1", "C2", "C3")])
check(shown("E1") == "2-Jan", "1/2 typed in a General cell is a date: %r" % shown("E1"))
check(value("E2") == float(1234567890123450000), "19 digits keep fifteen: %r" % value("E2"))
ui.shot("02-fractions.png")

# Ctrl+D under a heading merged over two columns gives headings merged the same way.
shift_select("A5", "B7")
xdo("ctrl+d")
check(until(lambda: [value(a) for a in ("A6", "A7")] == ["Mon", "Mon"], 5),
      "Ctrl+D copies the heading: %r" % [value(a) for a in ("A6", "A7")])
check(all((c.call("cell.get", {"cell": a}).get("result") or {}).get("merge") == m
          for a, m in (("A6", "A6:B6"), ("B7", "A7:B7"))),
      "and merges each copy over two columns")
ui.shot("03-merged-heading.png")

# AutoComplete from the column: a word above completes, a blank row ends the list it looks in,
# digits are a number being typed, and Backspace drops the suggestion.
typed("G3", "ap")
typed("G5", "ba")
typed("H2", "12")
typed("I2", "ch", "BackSpace")
xdo("Return")
got = [value(a) for a in ("G3", "G5", "H2", "I2")]
check(got == ["Apple", "ba", 12, "ch"], "AutoComplete completes as far as the column reaches: %r" % got)
ui.shot("04-autocomplete.png")

# Alt+= under subtotals: right under them, the grand total of the subtotals; under numbers
# that follow a subtotal, those numbers alone, never the subtotalled rows a second time.
for a in ("K8", "M6"):
    ui.click_at(centre[a]["x"], centre[a]["y"])
    check(until(lambda: doc().get("activeCell") == a, 5), "a click makes %s active" % a)
    xdo("alt+equal")
    xdo("Return")
got = [value(a) for a in ("K8", "M6")]
check(got == [12, 9], "AutoSum totals the subtotals, or the numbers after one: %r" % got)
ui.shot("05-autosum.png")

# A double-click on the fill handle of P1:Q3 fills both columns down as far as O runs. The
# long number typed into E widened its column, as Excel's does, so the cells there are read
# again (R4 last, so no real click follows the channel's own on the same cell).
centre.update({a: click_centre(c, a, True) for a in ("P1", "Q3", "R4")})
shift_select("P1", "Q3")
# The handle sits on the corner P1:Q3 shares with R4.
hx = (centre["Q3"]["x"] + centre["R4"]["x"]) / 2 - 1
hy = (centre["Q3"]["y"] + centre["R4"]["y"]) / 2 - 1
input_taken(c)
x.move(int(ui.ox + hx), int(ui.oy + hy))
time.sleep(0.2)
for _ in range(2):
    x.button(True)
    x.button(False)
    time.sleep(0.08)
got = lambda: [value(a) for a in ("P8", "Q8", "P9", "Q9")]
check(until(lambda: got() == [80, 16, None, None], 5),
      "the fill handle's double-click fills both columns down to row 8: %r" % got())
time.sleep(0.3)
check(doc().get("selection") in ("P1:Q8", ["P1:Q8"]),
      "and the filled block stays selected once the button is up: %r" % doc().get("selection"))
ui.shot("06-fill-down-two-columns.png")

# Text to Columns enters each piece as typing would: "=1+2" and "-O2" become formulas, an
# apostrophe keeps "=1+2" as text.
check(c.call("data.textToColumns", {"range": "S1", "delimiters": [","], "destination": "S2"}).get("ok"),
      "Text to Columns splits S1")
got = [(c.call("cell.get", {"cell": a}).get("result") or {}) for a in ("S2", "T2", "U2", "V2")]
check([(g.get("formula"), g.get("text")) for g in got]
      == [(None, "12%"), ("=1+2", "3"), ("=-O2", "-2"), (None, "=1+2")],
      "the split pieces are what typing them gives: %r" % [(g.get("formula"), g.get("text")) for g in got])

saved = os.path.join(work, "saved.xlsx")
check(c.call("app.save", {"path": saved}).get("ok"), "the workbook saves as xlsx")
back = openpyxl.load_workbook(saved).active
got = [back[a].value for a in ("A1", "B1", "A2", "B2")]
check(got == [5, None, 5, 5], "openpyxl reads the filled cells and the empty covered one: %r" % got)
merged = sorted(str(m) for m in back.merged_cells.ranges)
check(merged == ["A1:B1", "A5:B5", "A6:B6", "A7:B7"], "openpyxl reads the merged areas: %r" % merged)
got = [back[a].value for a in ("C1", "C2", "C3")]
check(got == [0.5, 2.6, -0.75], "openpyxl reads the fractions' numbers: %r" % got)
check(back["E2"].value == float(1234567890123450000), "openpyxl reads fifteen digits: %r" % back["E2"].value)
got = [back[a].value for a in ("K8", "M6")]
check(got == ["=SUM(K7,K4)", "=SUM(M4:M5)"], "openpyxl reads the AutoSum formulas: %r" % got)
got = [back[a].value for a in ("P8", "Q8", "S2", "T2", "U2", "V2")]
got += [back[a].data_type for a in ("T2", "V2")]
check(got == [80, "=O8*2", 0.12, "=1+2", "=-O2", "=1+2", "f", "s"],
      "openpyxl reads the filled columns and the split pieces, the last as text: %r" % got)

quit_checked(c, proc, wm, errlog, check, failures)
