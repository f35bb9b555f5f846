"""Where a person's input used to go nowhere or end the program, with real X input (XTest).

Usage: person_trips.py PROGRAM WORKDIR [FIRST-LAST]. Starts a window manager (openbox) and the
program, then with real pointer and key events (every part numbered in the code, or those from
FIRST to LAST, so that parts can run side by side, each with a program of its own):
- switches views with a multi-cell selection whose statistics the status bar shows, by the
  status bar's three buttons and by the View tab's, each view from each other one (the status
  bar once read the sheet it held from before the switch, after the switch replaced it);
- on every dialog page with drop-downs opens each one by a click and by Alt+Down, closes it by
  Escape (the page stays), and picks the next entry by Down and Enter;
- chooses Simplex LP on Solver Parameters from its list and solves a small linear model;
- jumps by the name box and types a six-row model with Tab and Enter, every cell kept;
- types straight after Ctrl+H into Find what, and commits a title on the File view's Info page
  by Tab.
The control channel sets cells up, opens dialogs and reads state back. Screenshots are left in
WORKDIR to be looked at. Exits non-zero after the last check when any failed."""
import os
import subprocess
import sys
import time

from cellwright_control import click_centre, checker, fresh_work, open_person, quit_checked, until, wait_until

program, work = sys.argv[1], sys.argv[2]
part_from, part_to = (int(v) for v in (sys.argv[3] if len(sys.argv) > 3 else "1-8").split("-"))


def runs(part):
    return part_from <= part <= part_to


home = fresh_work(work)
failures = []
check = checker(failures)

wm, errlog, proc, c, win, x, ui = open_person(program, work, home, check, settle=0.35)
inspect, doc, controls, run = ui.inspect, ui.doc, ui.controls, ui.run


wait_until(lambda: inspect().get("grid"), "the window's grid drawn", 30)
W, H, ox, oy = ui.measure()
capture, shot, click_at, button, click_button = ui.capture, ui.shot, ui.click_at, ui.button, ui.click_button


def alive():
    return proc.poll() is None


def xdo(*keys):
    subprocess.run(["xdotool", "key", "--clearmodifiers"] + list(keys), capture_output=True)
    time.sleep(0.3)


def type_text(text):
    subprocess.run(["xdotool", "type", "--delay", "30", text], capture_output=True)
    time.sleep(0.2)


def region(pixels, rect):
    """The BGRX bytes of a rectangle (left, top, width, height) of a capture."""
    left, top, w, h = (int(v) for v in rect)
    rows = []
    for py in range(max(top, 0), min(top + h, H)):
        rows.append(pixels[(py * W + left) * 4:(py * W + left + w) * 4])
    return b"".join(rows)


def view():
    return controls()["view"]


def dialog():
    d = inspect().get("dialog")
    return d if d else None


def combos():
    return controls()["comboBoxes"]


# ---- 1. View switches with a multi-cell selection and its statistics shown.
if runs(1):
    for cell, value in (("B2", "1"), ("C2", "2"), ("B3", "3"), ("C3", "4"), ("D4", "5")):
        run("cell.set", {"cell": cell, "input": value})
    run("selection.set", {"range": "B2:D4"})
    time.sleep(0.4)
    stats = c.call("selection.stats")["result"]
    check(stats.get("sum") == 15, "the selection's statistics: %r" % stats)


    # The status bar's buttons, from its right end at 100 %: Page Break Preview, Page Layout, Normal.
    STATUS = {"pageBreakPreview": (W - 221, H - 20), "pageLayout": (W - 254, H - 20),
              "normal": (W - 287, H - 20)}
    order = ["pageLayout", "normal", "pageBreakPreview", "pageLayout", "pageBreakPreview", "normal"]
    for want in order:
        click_at(*STATUS[want])
        check(alive(), "the program lives after the status bar's %s button" % want)
        if not alive():
            break
        check(until(lambda: view() == want, 3), "the status bar's button shows %s: %r" % (want, view()))
        check(doc()["selection"] == "B2:D4", "the selection stays: %r" % doc()["selection"])
        shot("views-status-%s.png" % want)
    if alive():
        c.call("ui.ribbon", {"tab": "View"})
        time.sleep(0.4)
        ribbon = {"normal": "Normal", "pageBreakPreview": "Page Break Preview", "pageLayout": "Page Layout"}
        for want in order:
            click_button(ribbon[want])
            check(alive(), "the program lives after the View tab's %s button" % want)
            if not alive():
                break
            check(until(lambda: view() == want, 3), "the View tab's button shows %s: %r" % (want, view()))
            shot("views-ribbon-%s.png" % want)
    if not alive():
        errlog.seek(0)
        print(errlog.read()[-6000:])
        raise SystemExit("the program ended during the view switches (%d failures)" % len(failures))
    run("view.normal", {})
    c.call("ui.ribbon", {"tab": "Home"})
    run("selection.set", {"cell": "A1"})
    time.sleep(0.3)

# ---- 2. Every dialog page's drop-downs, by a click and by Alt+Down.
if runs(2):


    PAGES = [("solver", {}, 2), ("sort", {}, 1), ("dataValidation", {}, 1),
             ("formatCells", {"tab": "Font"}, 1)]
    for page, params, least in PAGES:
        c.call("ui.dialog", dict(params, name=page))
        check(until(lambda: (dialog() or {}).get("name") == page, 5), "the %s page opens" % page)
        if params.get("tab"):
            click_button(params["tab"]) if button(params["tab"]) else None
        time.sleep(0.4)
        boxes = until(lambda: [b for b in combos() if b["rect"][1] > 150], 3) or []
        check(len(boxes) >= least, "%s: %d drop-downs or more: %r" % (page, least, boxes))
        for label in [b["label"] for b in boxes]:
            # Where the box is now: a pick on an earlier one may have laid the page out anew.
            now = [b for b in combos() if b["label"] == label]
            if not now:
                check(False, "%s/%s: the drop-down is still shown" % (page, label))
                continue
            left, top, w, h = now[0]["rect"]
            before = dict(dialog()["values"])
            click_at(left + w / 2, top + h / 2)
            check(controls()["popupOpen"], "%s/%s: a click opens the list" % (page, label))
            shot("combo-%s-%s-click.png" % (page, label.replace("/", "-")))
            x.tap("Escape")
            time.sleep(0.35)
            check((dialog() or {}).get("name") == page, "%s/%s: Escape leaves the page open" % (page, label))
            check(not controls()["popupOpen"], "%s/%s: Escape closes the list" % (page, label))
            x.key("Alt_L", True)
            x.tap("Down")
            x.key("Alt_L", False)
            time.sleep(0.35)
            check(controls()["popupOpen"], "%s/%s: Alt+Down opens the list" % (page, label))
            x.tap("Down")
            time.sleep(0.2)
            x.tap("Return")
            time.sleep(0.4)
            after = (dialog() or {}).get("values", {})
            check((dialog() or {}).get("name") == page,
                  "%s/%s: Enter in the list leaves the page open" % (page, label))
            check(after != before, "%s/%s: Down and Enter pick another entry: %r" % (page, label, after))
            check(not controls()["popupOpen"], "%s/%s: the pick closes the list" % (page, label))
        c.call("ui.dialog.cancel")
        time.sleep(0.3)

# ---- 3. Simplex LP chosen from its list, and a linear model solved with it:
if runs(3):
    # maximise 3x + 2y with x + y <= 4 and x + 3y <= 6, x and y not negative: 12 at (4, 0).
    for cell, value in (("A1", "1"), ("A2", "1"), ("B1", "=3*A1+2*A2"), ("B2", "=A1+A2"),
                        ("B3", "=A1+3*A2")):
        run("cell.set", {"cell": cell, "input": value})
    run("selection.set", {"cell": "B1"})
    c.call("ui.dialog", {"name": "solver"})
    check(until(lambda: (dialog() or {}).get("name") == "solver", 5), "Solver Parameters opens")
    for field, value in (("objective", "B1"), ("variables", "A1:A2"),
                         ("constraints", ["B2 <= 4", "B3 <= 6"])):
        c.call("ui.dialog.set", {"field": field, "value": value})
    time.sleep(0.3)
    method = [b for b in combos() if b["label"] == "solverMethod"]
    check(method, "the method's drop-down is shown")
    if method:
        left, top, w, h = method[0]["rect"]
        click_at(left + w / 2, top + h / 2)
        shot("solver-methods.png")
        # The list's second entry, a row under the first.
        click_at(left + 20, top + h + 4 + 23 + 11)
        check(dialog()["values"].get("method") == "simplex",
              "Simplex LP is chosen from the list: %r" % dialog()["values"].get("method"))
        shot("solver-simplex.png")
        click_button("Solve")
        check(until(lambda: (dialog() or {}).get("name") == "solverResults", 30),
              "Solve ends on Solver Results")
        shot("solver-simplex-results.png")
        click_button("OK")
        got = [c.call("cell.get", {"cell": a})["result"].get("value") for a in ("A1", "A2", "B1")]
        check(got == [4, 0, 12] or all(isinstance(v, (int, float)) for v in got) and
              abs(got[0] - 4) < 1e-9 and abs(got[1]) < 1e-9 and abs(got[2] - 12) < 1e-9,
              "Simplex LP finds 12 at (4, 0): %r" % got)
    c.call("ui.dialog.cancel")
    run("edit.undo", {})
    time.sleep(0.3)

# ---- 4. A name-box jump, then a six-row model typed with Tab and Enter.
if runs(4):
    x.move(ox + 60, oy + 164)
    x.button(True)
    x.button(False)
    time.sleep(0.3)
    xdo("F", "3", "Return")
    check(doc()["selection"] == "F3", "the name box jumps to F3: %r" % doc()["selection"])
    model = [["Item", "Qty", "Price"]] + [["r%d" % i, str(i), str(i * 10)] for i in range(1, 6)]
    for row in model:
        for j, v in enumerate(row):
            type_text(v)
            xdo("Tab" if j < len(row) - 1 else "Return")
    time.sleep(0.4)
    got = c.call("sheet.read", {"range": "F3:H8"})["result"]["values"]
    want = [[r[0], r[1] if r[1] == "Qty" else float(r[1]), r[2] if r[2] == "Price" else float(r[2])]
            for r in model]
    check(got == want, "every cell of the six-row model is kept: %r" % got)
    check(doc()["selection"] == "F9", "Enter ends on the next row's first cell: %r" % doc()["selection"])
    shot("name-box-model.png")

# ---- 5. Ctrl+H, then typing at once: Find what takes the keys.
if runs(5):
    xdo("ctrl+h")
    check(until(lambda: (dialog() or {}).get("name") == "find", 3), "Ctrl+H opens Find and Replace")
    type_text("r3")
    check((dialog() or {}).get("values", {}).get("what") == "r3",
          "typed straight after Ctrl+H lands in Find what: %r" % (dialog() or {}).get("values"))
    shot("find-typed.png")
    x.tap("Escape")
    time.sleep(0.3)

# ---- 6. The Info page: a title typed and left by Tab is the workbook's title, in the file.
if runs(6):
    click_button("File")
    click_button("Info")
    check(until(lambda: inspect()["backstage"] == "info", 3), "File › Info shows the Info page")
    protect = until(lambda: button("Protect Workbook"), 3)
    check(protect, "the Info page shows Protect Workbook")
    if protect:
        # The Title box: the first property box, under Location and Sheets.
        click_at(protect[0] + 237, protect[1] + 191)
        type_text("Quarterly model")
        x.tap("Tab")
        time.sleep(0.2)
        type_text("Plans")
        x.tap("Tab")
        time.sleep(0.4)
        shot("info-title-tab.png")
        x.tap("Escape")
        time.sleep(0.3)
        saved = os.path.join(work, "props.xlsx")
        check(c.call("app.save", {"path": saved}).get("ok"), "the workbook saves")
        import openpyxl
        p = openpyxl.load_workbook(saved).properties
        check(p.title == "Quarterly model" and p.subject == "Plans",
              "Tab commits the title and the subject: %r %r" % (p.title, p.subject))

# ---- 7. Tracer arrows stay on the traced cell: a click elsewhere leaves them, and another
if runs(7):
    # workbook whose sheet has the same name shows none. Then three drags are three undo steps.
    import openpyxl
    from openpyxl.drawing.image import Image as XlImage
    from PIL import Image

    red, blue = os.path.join(work, "red.png"), os.path.join(work, "blue.png")
    Image.new("RGB", (120, 80), (220, 40, 40)).save(red)
    Image.new("RGB", (90, 60), (40, 80, 220)).save(blue)
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "Sheet1"
    ws["A1"], ws["B1"], ws["D4"] = 2, 3, "=A1*B1"
    ws.add_image(XlImage(red), "H3")
    ws.add_image(XlImage(blue), "L12")
    book = os.path.join(work, "traced.xlsx")
    wb.save(book)
    check(c.call("app.open", {"path": book}).get("ok"), "the traced workbook opens")
    time.sleep(0.6)
    # Where cells are on screen: two empty cells' centres give the origin and the cell size.
    p1 = click_centre(c, "M30", True)
    p2 = click_centre(c, "N31", True)
    cw, rh = p2["x"] - p1["x"], p2["y"] - p1["y"]
    left0, top0 = p1["x"] - 12.5 * cw, p1["y"] - 29.5 * rh
    scale = cw / 64.0


    def cell_rect(col, row, cols=1, rows=1):
        """The screen rectangle of cells from a column and row counted from 0 (inset by 2 px, so
        the grid lines and a selection frame around them stay out)."""
        return (left0 + col * cw + 2, top0 + row * rh + 2, cols * cw - 4, rows * rh - 4)


    def coloured(pixels):
        """How many pixels of a region are of a clear colour (the arrows'), not grey or white."""
        return sum(1 for i in range(0, len(pixels) - 3, 4)
                   if max(pixels[i:i + 3]) - min(pixels[i:i + 3]) > 60)


    def a1_cell(a1):
        letters = "".join(ch for ch in a1 if ch.isalpha())
        col = 0
        for ch in letters:
            col = col * 26 + ord(ch) - 64
        return col - 1, int(a1[len(letters):]) - 1


    def cell_centre(col, row):
        return left0 + (col + 0.5) * cw, top0 + (row + 0.5) * rh


    between = cell_rect(1, 1, 2, 2)  # B2:C3, which the arrows from A1 and B1 to D4 cross
    click_at(*cell_centre(3, 3))
    check(until(lambda: doc()["activeCell"] == "D4", 3), "D4 is selected: %r" % doc()["activeCell"])
    blank = region(capture(), between)
    c.call("ui.ribbon", {"tab": "Formulas"})
    time.sleep(0.4)
    click_button("Trace Precedents")
    time.sleep(0.4)
    traced = region(capture(), between)
    check(traced != blank and coloured(traced) > 20 and coloured(blank) < 5,
          "Trace Precedents draws arrows across B2:C3")
    shot("trace-d4.png")
    click_at(*cell_centre(5, 14))
    check(until(lambda: doc()["activeCell"] == "F15", 3), "F15 is selected: %r" % doc()["activeCell"])
    time.sleep(0.3)
    check(region(capture(), between) == traced, "a click on F15 leaves the arrows on D4")
    shot("trace-after-click.png")
    documents = len(inspect()["documents"])
    run("file.new", {})
    time.sleep(0.6)
    check(len(inspect()["documents"]) == documents + 1, "a new workbook opens: %r" % inspect()["documents"])
    check(inspect()["documents"][inspect()["activeDocument"]]["title"] != "traced.xlsx"
          and doc()["sheets"][0]["name"] == "Sheet1", "it is another workbook with a Sheet1")
    left = until(lambda: coloured(region(capture(), between)) < 5, 3)
    check(left, "another workbook's Sheet1 shows no arrows: %d coloured pixels"
          % coloured(region(capture(), between)))
    shot("trace-other-book.png")
    c.call("app.open", {"path": book})
    time.sleep(0.6)
    active = [i for i, d in enumerate(inspect()["documents"]) if "traced" in d["title"]]
    check(active, "the traced workbook is still open: %r" % inspect()["documents"])

    # Three drags: a picture moved, the same picture resized, another picture moved.
    c.call("ui.ribbon", {"tab": "Home"})
    time.sleep(0.3)


    def objects():
        return {o["id"]: o for o in controls()["objects"] if o["kind"] == "image"}


    def drag(a, b, steps=8):
        x.move(ox + a[0], oy + a[1])
        time.sleep(0.1)
        x.button(True)
        time.sleep(0.15)
        for k in range(1, steps + 1):
            x.move(ox + a[0] + (b[0] - a[0]) * k / steps, oy + a[1] + (b[1] - a[1]) * k / steps)
            time.sleep(0.04)
        x.button(False)
        time.sleep(0.5)


    start = objects()
    ids = sorted(start)
    check(len(ids) == 2, "two pictures: %r" % start)
    if len(ids) == 2:
        undo0 = len(doc()["undo"])
        first, second = start[ids[0]], start[ids[1]]
        fx, fy = cell_centre(*a1_cell(first["at"]))
        centre = (fx - cw / 2 + first["width"] * scale / 2, fy - rh / 2 + first["height"] * scale / 2)
        click_at(*centre)
        drag(centre, (centre[0] + 2 * cw, centre[1] + 2 * rh))
        moved = objects()
        sx, sy = cell_centre(*a1_cell(moved[ids[0]]["at"]))
        corner = (sx - cw / 2 + moved[ids[0]]["dx"] * scale + first["width"] * scale - 2,
                  sy - rh / 2 + moved[ids[0]]["dy"] * scale + first["height"] * scale - 2)
        drag(corner, (corner[0] + 40, corner[1] + 24))
        resized = objects()
        bx, by = cell_centre(*a1_cell(second["at"]))
        bcentre = (bx - cw / 2 + second["width"] * scale / 2, by - rh / 2 + second["height"] * scale / 2)
        click_at(*bcentre)
        drag(bcentre, (bcentre[0] - 3 * cw, bcentre[1] + 2 * rh))
        last = objects()
        check(moved[ids[0]]["at"] != first["at"], "the first drag moved the red picture: %r" % moved)
        check(resized[ids[0]]["width"] > first["width"] + 30, "the second resized it: %r" % resized)
        check(last[ids[1]]["at"] != second["at"], "the third moved the blue one: %r" % last)
        check(len(doc()["undo"]) == undo0 + 3, "three drags are three undo steps: %r" % doc()["undo"][undo0:])
        for want in (resized, moved, start):
            xdo("ctrl+z")
            time.sleep(0.3)
            now = objects()
            check(all(now[k]["at"] == want[k]["at"] and abs(now[k]["width"] - want[k]["width"]) < 1e-6
                      for k in ids), "each undo takes back one drag: %r, wanted %r" % (now, want))
        shot("drags-undone.png")

# ---- 8. The page layout view takes drags, Shift+click and typing on its pages' cells.
if runs(8):
    run("file.new", {})
    time.sleep(0.4)
    run("view.pageLayout", {})
    time.sleep(0.6)


    def cell_point(a1):
        """Where a cell is on screen now, as the control channel places it (a click on it)."""
        r = click_centre(c, a1)
        return r["x"], r["y"]


    b3, d6, e8 = cell_point("B3"), cell_point("D6"), cell_point("E8")
    b10, b11, c12, b14 = cell_point("B10"), cell_point("B11"), cell_point("C12"), cell_point("B14")
    click_at(*cell_point("A1"))
    check(controls()["view"] == "pageLayout", "the page layout view is shown")
    drag(b3, d6)
    check(until(lambda: doc()["selection"] == "B3:D6", 3),
          "a drag over the page selects B3:D6: %r" % doc()["selection"])
    x.key("Shift_L", True)
    click_at(*e8)
    x.key("Shift_L", False)
    check(until(lambda: doc()["selection"] == "B3:E8", 3),
          "Shift+click extends to B3:E8: %r" % doc()["selection"])
    check(doc()["activeCell"] == "B3", "the active cell stays B3: %r" % doc()["activeCell"])
    shot("page-layout-extended.png")
    click_at(*d6)
    type_text("42")
    xdo("Return")
    check(c.call("cell.get", {"cell": "D6"})["result"].get("value") == 42,
          "typing on the page enters 42 in D6: %r" % c.call("cell.get", {"cell": "D6"})["result"])
    # The fill handle: 1 and 2 in B10:B11, the handle dragged down to B14 fills 3, 4, 5.
    run("cell.set", {"cell": "B10", "input": "1"})
    run("cell.set", {"cell": "B11", "input": "2"})
    drag(b10, b11)
    check(until(lambda: doc()["selection"] == "B10:B11", 3), "B10:B11 is selected: %r" % doc()["selection"])
    half_w, half_h = (c12[0] - b11[0]) / 2, (c12[1] - b11[1]) / 2
    drag((b11[0] + half_w - 1, b11[1] + half_h - 1), b14)
    got = [c.call("cell.get", {"cell": "B%d" % r})["result"].get("value") for r in (12, 13, 14)]
    check(got == [3, 4, 5], "the fill handle on the page fills the series 3, 4, 5: %r" % got)
    shot("page-layout-filled.png")
    # The pictures are drawn on the pages at their anchors and a click there selects one.
    c.call("app.open", {"path": book})
    time.sleep(0.5)
    run("view.pageLayout", {})
    time.sleep(0.6)
    h3 = cell_point("H3")
    click_at(*cell_point("A20"))
    pixel = capture()[(int(h3[1]) * W + int(h3[0])) * 4:(int(h3[1]) * W + int(h3[0])) * 4 + 3]
    check(pixel[2] > 180 and pixel[1] < 100 and pixel[0] < 100,
          "the red picture is drawn on the page at H3: BGR %r" % list(pixel))
    shot("page-layout-picture.png")
    click_at(*h3)
    check(until(lambda: inspect()["selectedChart"] is not None, 3),
          "a click on the picture on the page selects it: %r" % inspect()["selectedChart"])
    run("view.normal", {})

quit_checked(c, proc, wm, errlog, check, failures)
