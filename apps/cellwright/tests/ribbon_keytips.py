"""The ribbon and its key tips in the real program, with real keys from xdotool.

Usage: ribbon_keytips.py PROGRAM WORKDIR. Starts a window manager (openbox) and the program
with its control channel, clicks B2, taps Alt, then H and 1 as a user would, and reads B2's
style back over the channel: it must be bold, and nothing may have been typed into it. Then
Alt, H, A, R aligns it right; the View tab's language box, clicked with xdotool, turns the tab
row German; a table written by openpyxl brings the Table Design tab; screenshots of the
ribbon in the light and the dark theme (with and without the badges) are left in WORKDIR to
be looked at. Exits non-zero on the first failure."""
import base64
import os
import re
import subprocess
import sys
import time

from cellwright_control import checker, fresh_work, png_pixels, until, finish, open_window

program, work = sys.argv[1], sys.argv[2]
home = fresh_work(work)
failures = []
check = checker(failures)


wm, errlog, proc, c, win = open_window(program, work, {"HOME": home, "CELLWRIGHT_NO_NATIVE_MENU": "1"})


def keys(*names):
    for k in names:
        subprocess.run(["xdotool", "windowactivate", "--sync", win, "key", "--clearmodifiers", k],
                       capture_output=True)
        time.sleep(0.15)


def style_of(cell):
    a = c.call("cell.get", {"cell": cell})
    return a.get("result", {}) if a.get("ok") else {}


def run(command, params):
    return c.call("engine.execute", {"command": command, "params": params})


def screenshot(name):
    a = c.call("ui.screenshot", {})
    if a.get("ok") and "base64" in a.get("result", {}):
        with open(os.path.join(work, name), "wb") as f:
            f.write(base64.b64decode(a["result"]["base64"]))
    else:
        check(False, "screenshot %s: %r" % (name, a))


# The grid exists from its first drawn frame on; the click waits for it.
check(until(lambda: c.call("ui.cell.click", {"cell": "B2"})["ok"]) is not None, "click B2")
check(until(lambda: c.call("document.inspect")["result"].get("activeCell") == "B2"), "B2 selected")
keys("alt", "h", "1")
font = lambda cell: style_of(cell).get("style", {}).get("font", {})
check(until(lambda: font("B2").get("bold") is True) is not None,
      "Alt, H, 1 made B2 bold: %r" % style_of("B2"))
check(font("A1").get("bold") is False, "A1 stays as it was: %r" % font("A1"))
b2 = style_of("B2")
check(b2.get("value") is None and not b2.get("formula"), "nothing typed into B2: %r" % b2)
ins = c.call("ui.inspect")["result"]
check(ins["editor"] is None, "no edit began: %r" % ins["editor"])
keys("alt", "h", "a", "r")
check(until(lambda: style_of("B2").get("style", {}).get("align", {}).get("h") == "Right") is not None,
      "Alt, H, A, R aligned B2 right: %r" % style_of("B2").get("style"))

# Screenshots of the ribbon, light and dark, with and without the badges.
screenshot("home_light.png")
keys("alt", "h")
time.sleep(0.3)
screenshot("home_badges_light.png")
keys("Escape", "Escape")
check(run("view.theme", {"mode": "dark"})["ok"], "dark theme")
time.sleep(0.3)
screenshot("home_dark.png")
keys("alt")
time.sleep(0.3)
screenshot("tabs_badges_dark.png")
keys("Escape")
check(run("view.theme", {"mode": "light"})["ok"], "light theme")

# Every tab's body in both themes, left in WORKDIR to be looked at.
for theme in ("light", "dark"):
    check(run("view.theme", {"mode": theme})["ok"], "theme " + theme)
    for tab in ("Insert", "Formulas", "Data", "Review", "View"):
        check(run("ui.ribbonTab", {"tab": tab})["ok"], "tab " + tab)
        time.sleep(0.25)
        screenshot("tab_%s_%s.png" % (tab.lower(), theme))
# The contextual Table Design tab over a table of a workbook written by openpyxl, in both
# themes.
import openpyxl
from openpyxl.worksheet.table import Table, TableStyleInfo
wb = openpyxl.Workbook()
for row in (["Region", "Q1", "Q2"], ["North", 10, 12], ["South", 7, 9], ["East", 4, 11]):
    wb.active.append(row)
table = Table(displayName="Sales", ref="A1:C4")
table.tableStyleInfo = TableStyleInfo(name="TableStyleMedium2", showRowStripes=True)
wb.active.add_table(table)
book = os.path.join(work, "table.xlsx")
wb.save(book)
a = c.call("app.open", {"path": book})
check(a["ok"], "open the table's workbook: %r" % a)
check(until(lambda: c.call("ui.cell.click", {"cell": "B2"})["ok"]) is not None, "click B2")
check(until(lambda: c.call("document.inspect")["result"].get("activeCell") == "B2"), "B2 selected")
for theme in ("light", "dark"):
    check(run("view.theme", {"mode": theme})["ok"], "theme " + theme)
    check(run("ui.ribbonTab", {"tab": "Table Design"})["ok"], "tab Table Design")
    time.sleep(0.25)
    screenshot("tab_table_design_%s.png" % theme)
check(run("ui.ribbonTab", {"tab": "Home"})["ok"], "back to Home")
check(run("view.theme", {"mode": "light"})["ok"], "light again")

# The View tab's language box, clicked as a user would: the box's arrow is the rightmost dark
# ink of the ribbon's card, and its list holds the languages in their fixed order, of which
# Deutsch is the eighth.
def pixels():
    a = c.call("ui.screenshot", {})
    return png_pixels(base64.b64decode(a["result"]["base64"]), max_rows=500)


def dark(px):
    return max(px) < 110


def click_at(x, y):
    # Screen coordinates from the window's own corner (xdotool's window-relative moves and its
    # geometry count from the frame that the window manager put around it). The pointer comes
    # to rest before the press.
    info = subprocess.run(["xwininfo", "-id", win], capture_output=True, text=True).stdout
    wx = int(re.search(r"Absolute upper-left X:\s+(-?\d+)", info).group(1))
    wy = int(re.search(r"Absolute upper-left Y:\s+(-?\d+)", info).group(1))
    subprocess.run(["xdotool", "mousemove", str(wx + x), str(wy + y)], capture_output=True)
    time.sleep(0.3)
    subprocess.run(["xdotool", "click", "1"], capture_output=True)
    time.sleep(0.4)


check(run("ui.ribbonTab", {"tab": "View"})["ok"], "tab View")
time.sleep(0.3)
w, h, rows = pixels()
card = range(62, 146)  # below the title bar and the tab row, inside the card
arrow = max(((x, y) for y in card for x in range(w - 1, 0, -1) if dark(rows[y][x])), default=None)
check(arrow is not None, "the language box's arrow")
if arrow:
    ax, ay = arrow
    click_at(ax - 40, ay)

    # Rows of text in the opened list, below the box, as bands of dark ink (an accent or a
    # tilde joins the band of its line).
    def list_bands():
        w, h, rows = pixels()
        bands = []
        for y in range(ay + 12, min(h, 500)):
            if any(dark(rows[y][x]) for x in range(max(0, ax - 110), ax)):
                if bands and y - bands[-1][1] < 6:
                    bands[-1][1] = y
                else:
                    bands.append([y, y])
        return bands

    # The current language, English, is drawn highlighted; the ten others are dark, Srpski last.
    # A loaded machine may draw the opened list some frames after the click.
    bands = until(lambda: (lambda b: b if len(b) == 10 else None)(list_bands()), 15) or list_bands()
    screenshot("language_box_open.png")
    check(len(bands) == 10, "ten more languages in the list: %r" % bands)
    if len(bands) == 10:
        centre = [(b[0] + b[1]) // 2 for b in bands]
        pitch = (centre[-1] - centre[0]) / 9
        click_at(ax - 60, round(centre[-1] - 3 * pitch))  # Deutsch, three above Srpski
picked = lambda: c.call("ui.inspect")["result"]["ui"].get("language") in ("de", "Deutsch")
until(picked, 15)
ins = c.call("ui.inspect")["result"]
check(ins["ui"].get("language") in ("de", "Deutsch"), "Deutsch picked from the box: %r" % ins["ui"])
check(run("ui.ribbonTab", {"tab": "Home"})["ok"], "back to Home")
time.sleep(0.3)
screenshot("home_german.png")

finish(c, proc, wm, failures, errlog)
