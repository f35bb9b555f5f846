"""The grid's frames under heavy conditional formats and long filter lists, with real X input.

Usage: grid_frames.py PROGRAM WORKDIR. Starts a window manager (openbox) and the program, then:

1. Opens a workbook written by openpyxl with 500 expression rules MOD(ROW()*31+COLUMN()*7,500)=k
   on A1:Z5000, rule k filling its cells with a colour of its own, so every cell of the range
   has exactly one format. After a real click, wheel notches, a long wheel run, Page Down keys
   and a typed value, the window's picture is read back once it has settled and every visible
   cell's centre must show its rule's colour (the nearest of the 500 colours, white and the
   waiting grey must be that one): a cell drawn plain, or left waiting, fails.
2. The frame right after a cell.set under 5,000 and 50,000 whole-sheet rules of every kind
   (written by openpyxl), for the times printed.
3. Fills three columns of 1,000,000 rows with distinct texts and turns a filter on; the columns
   in view are read ahead. Alt+Down on A opens on its list; after a large edit of every row of
   B, Alt+Down on B has its values read again on a worker while the window answers, then
   listed. Back to A (brought up to date for the edit, on a worker too), then B again and A
   again: each opens on its kept list at once, read nowhere and waited for in no frame. How
   the values came is what the window counts (its reads on a worker and its frames drawn
   still waiting for them), not how soon a picture showed them.

The frame times the window reports (perf.frameMs) and the times from each input to the first
changed capture are printed for a person to read; nothing is checked against a clock. Exits
non-zero after the last check when any failed."""
import os
import statistics
import subprocess
import sys
import time

from cellwright_control import checker, fresh_work, open_window, quiet_capture, quit_checked, wait_until
import xinput

program, work = sys.argv[1], sys.argv[2]
home = fresh_work(work)
failures = []
check = checker(failures)

RULES = 500


def colour(k):
    return (16 + 32 * (k % 8), 16 + 32 * ((k // 8) % 8), 16 + 32 * (k // 64))


def write_book(path):
    from openpyxl import Workbook
    from openpyxl.formatting.rule import FormulaRule
    from openpyxl.styles import PatternFill
    wb = Workbook()
    ws = wb.active
    ws["AB1"] = "rules"
    for k in range(RULES):
        hexa = "%02X%02X%02X" % colour(k)
        ws.conditional_formatting.add(
            "A1:Z5000", FormulaRule(formula=["MOD(ROW()*31+COLUMN()*7,500)=%d" % k],
                                    fill=PatternFill(start_color=hexa, end_color=hexa, fill_type="solid")))
    wb.save(path)


book = os.path.join(work, "rules.xlsx")
write_book(book)

wm, errlog, proc, c, win = open_window(program, work, {"HOME": home, "CELLWRIGHT_NO_NATIVE_MENU": "1"})
x = xinput.Display()
subprocess.run(["xdotool", "windowactivate", "--sync", win], capture_output=True)


def inspect():
    return c.call("ui.inspect")["result"]


wait_until(lambda: inspect().get("grid"), "the window's grid drawn", 60)
ins = inspect()
W, H = int(ins["window"][0]), int(ins["window"][1])
ox, oy = x.origin(win)
# The empty workbook's picture: the first view is read only once the window has drawn the
# opened one, which a loaded machine or a sanitizer build can take more than a moment to do.
before_open = x.capture(win, W, H)
opened = c.call("app.open", {"path": book})
check(opened.get("ok"), "the workbook of 500 rules opens: %s" % str(opened)[:300])
wait_until(lambda: x.capture(win, W, H) != before_open, "the opened workbook drawn", 60)
# At 100 % a column is 64 sheet points and a row 20, drawn at 0.8 pixels a point.
SCALE = 0.8
COL, ROW = 64 * SCALE, 20 * SCALE


def capture():
    return x.capture(win, W, H)


def settle(quiet=0.4, timeout=20):
    """Waits until the window has not changed for QUIET seconds; answers the last capture."""
    return quiet_capture(capture, quiet, timeout, 0.03)


def first_change(action, timeout=10):
    """Runs ACTION (real input); answers the milliseconds to the first changed capture."""
    before = settle()
    t0 = time.perf_counter()
    action()
    while time.perf_counter() - t0 < timeout:
        if capture() != before:
            return (time.perf_counter() - t0) * 1000
        time.sleep(0.005)
    return None


def frame_ms(samples=15):
    """The last frames' times as the window reports them, while it repaints."""
    out = []
    for _ in range(samples):
        ms = inspect().get("perf", {}).get("frameMs")
        if ms is not None:
            out.append(ms)
        time.sleep(0.02)
    return out


PALETTE = [colour(k) for k in range(RULES)] + [(255, 255, 255), (0xD9, 0xD9, 0xD9)]


def nearest(px):
    return min(range(len(PALETTE)), key=lambda i: sum((a - b) ** 2 for a, b in zip(px, PALETTE[i])))


def steady():
    """The settled picture and the state it shows. Under load a frame can take longer than
    settle's quiet time, leaving the picture behind the state (a scroll already taken, not yet
    drawn): the picture counts once two frames begun after the state was read have been drawn
    and neither the picture nor the scroll moved meanwhile."""
    pic, ins = settle(), inspect()
    for _ in range(40):
        n = ins["perf"]["frames"]
        wait_until(lambda: inspect()["perf"]["frames"] >= n + 2, "two frames drawn after the state read", 30)
        again, now = settle(), inspect()
        if again == pic and now["scroll"] == ins["scroll"]:
            break
        pic, ins = again, now
    return pic, ins


def check_cells(what):
    """Every fully visible cell of A1:Z5000 shows its rule's colour at its centre."""
    pic, ins = steady()
    gl, gt, gw, gh = ins["grid"]
    sx, sy = ins["scroll"]
    active = c.call("document.inspect")["result"].get("activeCell")
    wrong, seen = [], 0
    first_row, first_col = int(sy // 20), int(sx // 64)
    for r in range(first_row, first_row + int(gh // ROW) + 2):
        for col in range(first_col, min(26, first_col + int(gw // COL) + 2)):
            if r >= 5000:
                continue
            cx = gl + col * COL - sx * SCALE + COL / 2
            cy = gt + r * ROW - sy * SCALE + ROW / 2
            if cx - COL / 2 < gl or cy - ROW / 2 < gt or cx + COL / 2 > gl + gw or cy + ROW / 2 > gt + gh:
                continue
            a1 = chr(ord("A") + col) + str(r + 1)
            if a1 == active:
                continue
            i = (int(cy) * W + int(cx)) * 4
            b, g, red = pic[i], pic[i + 1], pic[i + 2]
            want = ((r + 1) * 31 + (col + 1) * 7) % 500
            seen += 1
            if nearest((red, g, b)) != want:
                wrong.append("%s shows %02X%02X%02X for %02X%02X%02X" % ((a1, red, g, b) + colour(want)))
    check(seen >= 200, "%s: at least 200 cells of the range are in view (%d)" % (what, seen))
    check(not wrong, "%s: %d of %d cells without their format, e.g. %s" % (what, len(wrong), seen, wrong[:5]))
    if wrong:
        xinput.write_png(os.path.join(work, "wrong-%s.png" % what.replace(" ", "-")), pic, W, H)
    print("%-24s %d cells checked, %d wrong" % (what, seen, len(wrong)), flush=True)


def at_cell(a1):
    ins = inspect()
    gl, gt = ins["grid"][0], ins["grid"][1]
    sx, sy = ins["scroll"]
    col, row = ord(a1[0]) - ord("A"), int(a1[1:]) - 1
    return (ox + gl + col * COL - sx * SCALE + COL / 2, oy + gt + row * ROW - sy * SCALE + ROW / 2)


def click(a1):
    px, py = at_cell(a1)
    x.move(int(px), int(py))
    time.sleep(0.05)
    x.button(True)
    x.button(False)


def wheel(notches, pause=0.02):
    for _ in range(notches):
        x.button(True, 5)
        x.button(False, 5)
        time.sleep(pause)


times = {}
check_cells("the first view")
times["click"] = [first_change(lambda: click("C4")) for _ in range(1)]
check_cells("after a click")
times["wheel notch"] = [first_change(lambda: wheel(1)) for _ in range(5)]
check_cells("after wheel notches")
times["scroll frames"] = frame_ms()
first_change(lambda: wheel(60, 0.005))
check_cells("after a long wheel run")
times["page down"] = [first_change(lambda: x.tap("Page_Down")) for _ in range(3)]
check_cells("after Page Down")
times["settled frames"] = frame_ms()
click_at = at_cell("D%d" % (int(inspect()["scroll"][1] // 20) + 5))
x.move(int(click_at[0]), int(click_at[1]))
x.button(True)
x.button(False)
time.sleep(0.3)
times["typed key"] = [first_change(lambda: x.tap("7"))]
x.tap("Return")
check_cells("after typing a value")

# The frame right after an edit: the channel's cell.set, then the frame it brings.
after_edit = []
for i in range(8):
    settle()
    c.call("cell.set", {"cell": "AB2", "input": str(i)})
    # Answered after the frame the edit brings, which is then the last frame.
    ms = inspect().get("perf", {}).get("frameMs")
    if ms is not None:
        after_edit.append(ms)
times["frame after cell.set"] = after_edit

for kind, ts in times.items():
    ts = [t for t in ts if t is not None]
    if ts:
        print("%-22s median %.1f ms, %.1f to %.1f (%d)" % (kind, statistics.median(ts), min(ts), max(ts), len(ts)),
              flush=True)

# The frame right after an edit under thousands of whole-sheet rules of every kind.
def whole_sheet_book(path, count):
    from openpyxl import Workbook
    from openpyxl.formatting.rule import CellIsRule, ColorScaleRule, DataBarRule, FormulaRule, Rule
    from openpyxl.styles import Font
    from openpyxl.styles.differential import DifferentialStyle
    wb = Workbook()
    ws = wb.active
    for r in range(1, 201):
        for col in range(1, 31):
            ws.cell(row=r, column=col, value=(r * 37 + col) % 1000)
    bold = DifferentialStyle(font=Font(bold=True))
    for i in range(count):
        k = str(i % 12)
        kind = i % 12
        if kind == 0:
            rule = FormulaRule(formula=["MOD(A1,%s+2)=0" % k], font=Font(bold=True))
        elif kind == 1:
            rule = CellIsRule(operator="greaterThan", formula=[k], font=Font(bold=True))
        elif kind == 2:
            rule = FormulaRule(formula=["AND(A1>B1,%s>0)" % k], font=Font(bold=True))
        elif kind == 3:
            rule = Rule(type="containsText", operator="containsText", text="x", dxf=bold,
                        formula=['NOT(ISERROR(SEARCH("x",A1)))'])
        elif kind == 4:
            rule = CellIsRule(operator="between", formula=["$A$1", "A1+" + k], font=Font(bold=True))
        elif kind == 5:
            rule = Rule(type="top10", rank=10, percent=True, dxf=bold)
        elif kind == 6:
            rule = Rule(type="containsBlanks", dxf=bold, formula=["LEN(TRIM(A1))=0"])
        elif kind == 7:
            rule = ColorScaleRule(start_type="min", start_color="F8696B", end_type="max", end_color="63BE7B")
        elif kind == 8:
            rule = FormulaRule(formula=["ISNUMBER(A1)*" + k], font=Font(bold=True))
        elif kind == 9:
            rule = DataBarRule(start_type="min", end_type="max", color="638EC6")
        elif kind == 10:
            rule = Rule(type="aboveAverage", dxf=bold)
        else:
            rule = Rule(type="duplicateValues", dxf=bold)
        ws.conditional_formatting.add("A1:XFD1048576", rule)
    wb.save(path)


for count in (5000, 50000):
    path = os.path.join(work, "whole-%d.xlsx" % count)
    whole_sheet_book(path, count)
    opened = c.call("app.open", {"path": path})
    check(opened.get("ok"), "the workbook of %d whole-sheet rules opens: %s" % (count, str(opened)[:300]))
    settle()
    unchanged, edited = [], []
    for i in range(10):
        settle(0.2)
        c.call("cell.set", {"cell": "C3", "input": str(100 + i)})
        ms = inspect().get("perf", {}).get("frameMs")
        if ms is not None:
            edited.append(ms)
    unchanged = frame_ms()
    for kind, ts in (("unchanged frame", unchanged), ("frame after cell.set", edited)):
        if ts:
            print("%d rules: %-22s median %.1f ms, %.1f to %.1f (%d)"
                  % (count, kind, statistics.median(ts), min(ts), max(ts), len(ts)), flush=True)

# 2. The filter's drop-downs over a million rows.
c.call("file.new", {})
wait_until(lambda: inspect().get("grid"), "the new workbook's grid drawn", 60)
run = lambda cmd, p: c.call("engine.execute", {"command": cmd, "params": p})
for col, text in (("A", '="a"&ROW()'), ("B", '="b"&(2000000-ROW())'), ("C", '="c"&MOD(ROW()*7,999983)')):
    c.call("cell.set", {"cell": col + "1", "input": "Head " + col})
    filled = run("range.fill", {"range": "%s2:%s1000001" % (col, col), "input": text})
    check(filled.get("ok"), "column %s filled: %s" % (col, str(filled)[:200]))

click("B1")
wait_until(lambda: c.call("document.inspect")["result"].get("activeCell") == "B1", "B1 selected by the click on it", 10)


def menu_state(pic, before, gl, gt):
    """(drawn, listed) of the drop-down under row 1, from the picture: drawn when much of the
    area under the buttons changed, listed when its check boxes (blue) are there."""
    changed = blue = 0
    for py in range(int(gt + ROW + 4), int(gt + 26 * ROW), 3):
        for px in range(max(0, int(gl - 20)), int(gl + 6 * COL), 3):
            i = (py * W + px) * 4
            if pic[i:i + 3] != before[i:i + 3]:
                changed += 1
            b, g, r = pic[i], pic[i + 1], pic[i + 2]
            if b > 150 and r < 110 and b - r > 80:
                blue += 1
    return changed > 1500, blue > 8


def filter_lists():
    got = c.call("ui.controls")["result"]["filterLists"]
    return got["workerReads"], got["waitingFrames"]


def open_menu(what, at_once=False):
    """Alt+Down on the active cell's button, the picture read back as fast as it can be:
    answers how many of the opening's reads went to a worker and how many frames showed the
    drop-down still without its values, as the window counts them, and prints the times to the
    drop-down drawn and its values listed."""
    ins = inspect()
    gl, gt = ins["grid"][0], ins["grid"][1]
    # At once: no wait for the window to be still, in which the lists are read ahead.
    before = capture() if at_once else settle()
    reads, waits = filter_lists()
    t0 = time.perf_counter()
    x.tap("Down", "Alt_L")
    shown = listed = None
    while time.perf_counter() - t0 < 30:
        drawn, full = menu_state(capture(), before, gl, gt)
        t = (time.perf_counter() - t0) * 1000
        if drawn and shown is None:
            shown = t
        if drawn and full:
            listed = t
            break
        time.sleep(0.005)
    reads_now, waits_now = filter_lists()
    print("%-22s menu drawn %s ms, values listed %s ms, %d frame(s) waiting for them"
          % (what, "%.0f" % shown if shown else "-", "%.0f" % listed if listed else "-",
             waits_now - waits), flush=True)
    check(listed is not None, "%s: the drop-down lists its values" % what)
    xinput.write_png(os.path.join(work, "menu-%s.png" % what.replace(" ", "-").replace(",", "")),
                     settle(0.3, 10), W, H)
    x.tap("Escape")
    settle()
    return reads_now - reads, waits_now - waits


r = run("data.filter", {"range": "A1:C1000001"})
check(r.get("ok"), "the filter is on: %s" % str(r)[:200])
# The columns in view are read ahead, one after the other, while the window is still.
settle(1.0, 60)
click("A1")
wait_until(lambda: c.call("document.inspect")["result"].get("activeCell") == "A1", "A1 selected by the click on it", 10)
open_menu("A, read ahead")
# A large edit of B (every row): its kept list cannot follow and is read again at the opening,
# on a worker while the drop-down shows.
filled = run("range.fill", {"range": "B2:B1000001", "input": '="e"&(3000000-ROW())'})
check(filled.get("ok"), "column B filled again: %s" % str(filled)[:200])
click("B1")
wait_until(lambda: c.call("document.inspect")["result"].get("activeCell") == "B1", "B1 selected by the click on it", 10)
reads, _ = open_menu("B after a large edit")
check(reads == 1, "B after a large edit: the values are read on a worker, the window answering "
                  "meanwhile (%d reads)" % reads)
click("A1")
wait_until(lambda: c.call("document.inspect")["result"].get("activeCell") == "A1", "A1 selected by the click on it", 10)
# A's list was kept for the state before the edit of B, which it follows (read again here,
# the edit being large, on a worker as well).
reads, _ = open_menu("A after B")
check(reads == 1, "A after B: its kept list is brought up to date on a worker (%d reads)" % reads)
click("B1")
wait_until(lambda: c.call("document.inspect")["result"].get("activeCell") == "B1", "B1 selected by the click on it", 10)
got = open_menu("B again")
check(got == (0, 0), "B again: the kept list is shown at once, read nowhere and waited for "
                     "in no frame: %r" % (got,))
click("A1")
wait_until(lambda: c.call("document.inspect")["result"].get("activeCell") == "A1", "A1 selected by the click on it", 10)
got = open_menu("A again")
check(got == (0, 0), "A again: the kept list is shown at once, read nowhere and waited for "
                     "in no frame: %r" % (got,))

quit_checked(c, proc, wm, errlog, check, failures)
