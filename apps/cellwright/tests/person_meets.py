"""What a person meets in the window, with real X input (XTest and xdotool) under a window manager.

Usage: person_meets.py PROGRAM WORKDIR [PART,PART...]. The parts (all by default):
- stacking: a text box and a chart made in either order, the box dragged onto the chart by the
  pointer and, in one case, brought to the front first; the capture shows the box's fill over
  the chart exactly when it is on top, and a click there selects whichever is on top; the last
  case saved as xlsx and reopened stacks the same;
- tabs: every dialog with text boxes opened, typed into from the open, then Tab through each
  field and on round to the first, and Shift+Tab back to the last, each field's text selected
  as the keyboard enters it (what is typed replaces it); Goal Seek opened by a click on the
  ribbon takes the typing at once;
- find: Find Next and Replace All that find nothing show the message on screen and the dialog
  stays; with a range selected, Find Next and Replace All keep to it;
- windows: two workbooks, Ctrl+Tab, Ctrl+Shift+Tab and Ctrl+F6 bring each forward in turn, View
  > Switch Windows lists both and a click on one brings it forward, and so does the open one's
  entry in the recent list;
- arrows: Trace Precedents then Trace Dependents by clicks leave both traces' arrows on screen
  until Remove Arrows; a formula changed so it no longer refers to a cell loses that arrow;
- small: a picture's corner keeps its proportions and its sides stretch, the undo list calls it
  a resize, a click on a cell ends a text box's edit and selects the cell, a cut of rows is
  answered where they land, "=1+" entered is refused on screen at its end, the filter menu
  counts as a pop-up, and Go to Footer scrolls the footer into view.
The control channel sets cells up, opens dialogs and reads state back. Screenshots are left in
WORKDIR. Exits non-zero after the last check when any failed."""
import os
import subprocess
import sys
import time
import zipfile

from cellwright_control import checker, click_centre, col_row, fresh_work, open_person, png_of, quit_checked, until, wait_until

program, work = sys.argv[1], sys.argv[2]
ALL = ["stacking", "tabs", "find", "windows", "arrows", "small"]
parts = sys.argv[3].split(",") if len(sys.argv) > 3 else ALL

home = fresh_work(work)
failures = []
check = checker(failures)

wm, errlog, proc, c, win, x, ui = open_person(program, work, home, check, settle=0.35)
inspect, doc, controls, run = ui.inspect, ui.doc, ui.controls, ui.run
wait_until(lambda: inspect().get("grid"), "the window's grid drawn", 30)
W, H, ox, oy = ui.measure()


def settle(n=3):
    """Lets the frames after an input pass: the queue of channel input read empty N times."""
    for _ in range(n):
        until(lambda: inspect().get("queuedInput") == 0, 5)
        time.sleep(0.05)


def tap(name, *mods):
    x.tap(name, *mods)
    time.sleep(0.3)


def type_text(text):
    subprocess.run(["xdotool", "type", "--delay", "40", text], capture_output=True)
    time.sleep(0.35)


def press_drag(a, b):
    ui.drag(a, b, steps=10, settle=0.5)


def dialog():
    return inspect().get("dialog")


def new_book():
    run("file.new", {})
    time.sleep(0.4)
    c.call("ui.ribbon", {"tab": "Home"})


def geometry():
    """The window point of the top-left corner of A1 and the size of a default cell, from the
    channel's clicks on two empty cells."""
    p1, p2 = click_centre(c, "M30", True), click_centre(c, "N31", True)
    cw, rh = p2["x"] - p1["x"], p2["y"] - p1["y"]
    return p1["x"] - 12.5 * cw, p1["y"] - 29.5 * rh, cw, rh


def object_rect(o, g):
    """An object's rectangle in window pixels (left, top, width, height) from its anchor."""
    left0, top0, cw, rh = g
    s = cw / 64.0
    col, row = col_row(o["at"])
    return (left0 + col * cw + o["dx"] * s, top0 + row * rh + o["dy"] * s, o["width"] * s, o["height"] * s)


def objects(kind=None):
    return [o for o in controls().get("objects", []) if kind is None or o["kind"] == kind]


def magenta_share(rect):
    """The share of the pixels inside RECT (shrunk by a margin) that are the box's magenta."""
    pixels = ui.capture()
    left, top, w, h = (int(v) for v in rect)
    n = hits = 0
    for py in range(top + 6, top + h - 6, 3):
        for px in range(left + 6, left + w - 6, 3):
            if 0 <= px < W and 0 <= py < H:
                b, g_, r = pixels[(py * W + px) * 4:(py * W + px) * 4 + 3]
                n += 1
                hits += r > 200 and g_ < 60 and b > 200
    return hits / max(n, 1)


# ---- stacking: a text box over a chart is seen and grabbed; the file keeps the order.
if "stacking" in parts:
    CASES = [
        # (case, made first, brought to the front, on top after the drag)
        ("the box made after the chart", "chart", False, "box"),
        ("the box made before the chart", "box", False, "chart"),
        ("the box made before the chart, brought to the front", "box", True, "box"),
    ]
    g = None
    for name, first, front, top in CASES:
        new_book()
        for r, (k, v) in enumerate([("North", 40), ("South", 25), ("East", 60), ("West", 35)]):
            run("cell.set", {"cell": "A%d" % (r + 1), "input": k})
            run("cell.set", {"cell": "B%d" % (r + 1), "input": str(v)})

        def make_chart():
            run("insert.chart", {"range": "A1:B4", "type": "column", "at": "D3", "width": 360, "height": 220})

        def make_box():
            run("insert.textBox", {"at": "K16", "width": 150, "height": 70, "text": "Read me"})

        (make_chart if first == "chart" else make_box)()
        (make_box if first == "chart" else make_chart)()
        box, chart = objects("shape")[0], objects("chart")[0]
        run("chart.shapeFill", {"kind": "shape", "id": box["id"], "color": "#FF00FF"})
        if front:
            run("arrange.bringForward", {"kind": "shape", "id": box["id"], "toFront": True})
        run("selection.set", {"cell": "A1"})
        settle()
        if g is None:
            g = geometry()
        b = object_rect(box, g)
        ch = object_rect(chart, g)
        # The pointer takes the box by its middle and drops it on the chart's middle.
        start = (b[0] + b[2] / 2, b[1] + b[3] / 2)
        goal = (ch[0] + ch[2] / 2, ch[1] + ch[3] / 2)
        press_drag(start, goal)
        settle()
        moved = [o for o in objects("shape") if o["id"] == box["id"]]
        check(moved and moved[0]["at"] != box["at"], "%s: the drag moved the box: %r" % (name, moved))
        nb = object_rect(moved[0], g) if moved else b
        share = magenta_share(nb)
        ui.shot("stacking-%s.png" % name.replace(" ", "-").replace(",", ""))
        if top == "box":
            check(share > 0.5, "%s: the box's fill shows over the chart (%.2f of it)" % (name, share))
        else:
            check(share < 0.02, "%s: the chart covers the box (%.2f of its fill shows)" % (name, share))
        # A click on the middle of the box selects whichever is on top.
        ui.click_at(nb[0] + nb[2] / 2, nb[1] + nb[3] / 2)
        want = box["id"] if top == "box" else chart["id"]
        check(until(lambda: inspect().get("selectedChart") == want, 3),
              "%s: a click there selects the %s: %r" % (name, top, inspect().get("selectedChart")))
        if top == "box":
            # Grabbed again, it moves again.
            before = [o for o in objects("shape") if o["id"] == box["id"]][0]
            press_drag((nb[0] + nb[2] / 2, nb[1] + nb[3] / 2), (nb[0] + nb[2] / 2 + 2 * g[2], nb[1] + nb[3] / 2))
            after = [o for o in objects("shape") if o["id"] == box["id"]][0]
            check(after["at"] != before["at"], "%s: the box on top is grabbed again: %r" % (name, after))
    # The last case's workbook saved as xlsx: the box comes after the chart in the drawing,
    # and opened again it is drawn over it.
    book = os.path.join(work, "stacked.xlsx")
    check(c.call("app.save", {"path": book}).get("ok"), "save the stacked workbook")
    drawing = ""
    with zipfile.ZipFile(book) as z:
        for n in z.namelist():
            if n.startswith("xl/drawings/drawing") and n.endswith(".xml"):
                drawing = z.read(n).decode("utf-8")
    check(0 <= drawing.find("<xdr:graphicFrame") < drawing.find("<xdr:sp "),
          "the chart comes before the box in the saved drawing")
    check(c.call("app.open", {"path": book}).get("ok"), "reopen the stacked workbook")
    settle()
    time.sleep(0.5)
    box = objects("shape")[0]
    share = magenta_share(object_rect(box, g))
    ui.shot("stacking-reopened.png")
    check(share > 0.5, "reopened, the box is drawn over the chart (%.2f of it)" % share)


# ---- tabs: every dialog with text boxes, typed into from the open and through by Tab.
def value_at(values, path):
    v = values
    for k in path.split("."):
        if isinstance(v, dict):
            v = v.get(k)
        elif isinstance(v, list) and k.isdigit() and int(k) < len(v):
            v = v[int(k)]
        else:
            return None
    return v


def typed_ok(values, field, kind, token):
    got = value_at(values, field)
    if kind == "p":  # a password is not echoed: it is there, masked
        return isinstance(got, str) and got.startswith("*")
    if kind == "n":
        return isinstance(got, (int, float)) and abs(got - float(token)) < 1e-9
    return got == token


# "tabs" runs every dialog; "tabs-a" and "tabs-b" each half of them (the ribbon's Goal Seek
# with the second), so that the halves run side by side.
if any(p in ("tabs", "tabs-a", "tabs-b") for p in parts):
    # (dialog, opening parameters, its fields in Tab order: t text, n number, p password)
    DIALOGS = [
        ("renameSheet", {}, [("name", "t")]),
        ("unhideSheet", {}, [("sheet", "t")]),
        ("series", {}, [("stop", "t"), ("step", "n")]),
        ("removeDuplicates", {}, [("columnsText", "t")]),
        ("textToColumns", {}, [("other", "t"), ("destination", "t")]),
        ("subtotal", {}, [("groupBy", "t"), ("columnsText", "t")]),
        ("forecastSheet", {}, [("timeline", "t"), ("values", "t"), ("end", "t"), ("forecastStart", "t"),
                               ("confidence", "t"), ("seasonality", "t")]),
        ("protectSheet", {}, [("password", "p")]),
        ("protectWorkbook", {}, [("password", "p")]),
        ("allowEditRanges", {}, [("title", "t"), ("range", "t"), ("password", "p"), ("newTitle", "t")]),
        ("insertLink", {}, [("text", "t"), ("target", "t"), ("tooltip", "t")]),
        ("insertPicture", {}, [("path", "t"), ("alt", "t")]),
        ("sparkline", {}, [("range", "t"), ("location", "t")]),
        ("defineName", {}, [("name", "t"), ("scope", "t"), ("comment", "t"), ("refersTo", "t")]),
        ("comment", {}, [("text", "t")]),
        ("chartTitle", {}, [("title", "t"), ("xTitle", "t"), ("yTitle", "t")]),
        ("pivotCalculatedField", {}, [("name", "t"), ("formula", "t")]),
        ("cfQuick", {}, [("value", "t")]),
        ("headerFooter", {}, [("header", "t"), ("footer", "t")]),
        ("dataValidation", {}, [("formula1", "t"), ("inputMessage", "t"), ("errorMessage", "t")]),
        ("find", {"replace": True}, [("what", "t"), ("with", "t")]),
        ("goTo", {}, [("reference", "t")]),
        ("formatCells", {"tab": "Number"}, [("style.num_fmt", "t")]),
        ("saveCopy", {}, [("path", "t")]),
        ("solver", {}, [("objective", "t"), ("value", "t"), ("variables", "t"), ("newLhs", "t"), ("newRhs", "t")]),
        ("goalSeek", {}, [("set", "t"), ("to", "t"), ("changing", "t")]),
    ]
    half = (len(DIALOGS) + 1) // 2
    if "tabs" not in parts:
        DIALOGS = DIALOGS[:half] if "tabs-a" in parts else DIALOGS[half:]
    new_book()
    for name, params, fields in DIALOGS:
        c.call("ui.dialog", dict(params, name=name))
        if not until(lambda: (dialog() or {}).get("name") == name, 5):
            check(False, "%s opens" % name)
            continue
        time.sleep(0.4)

        def token(i, kind):
            return str(40 + i) if kind == "n" else "k%d" % i

        # Typed from the open: the first field.
        field, kind = fields[0]
        type_text(token(0, kind))
        check(typed_ok(dialog()["values"], field, kind, token(0, kind)),
              "%s: typing from the open fills %s: %r" % (name, field, value_at(dialog()["values"], field)))
        # Tab to each next field: it takes the typing, replacing what it held.
        for i in range(1, len(fields)):
            field, kind = fields[i]
            tap("Tab")
            type_text(token(i, kind))
            values = dialog()["values"]
            check(typed_ok(values, field, kind, token(i, kind)),
                  "%s: Tab from %s reaches %s: %r" % (name, fields[i - 1][0], field, value_at(values, field)))
            prev, pkind = fields[i - 1]
            check(typed_ok(values, prev, pkind, token(i - 1, pkind)),
                  "%s: %s keeps what was typed: %r" % (name, prev, value_at(values, prev)))
        # Tab from the last comes round to the first, its text selected.
        first, fkind = fields[0]
        tap("Tab")
        type_text(token(7, fkind))
        check(typed_ok(dialog()["values"], first, fkind, token(7, fkind)),
              "%s: Tab from the last field selects %s again: %r" % (name, first, value_at(dialog()["values"], first)))
        # Shift+Tab goes back to the last, its text selected.
        last, lkind = fields[-1]
        tap("Tab", "Shift_L")
        type_text(token(8, lkind))
        check(typed_ok(dialog()["values"], last, lkind, token(8, lkind)),
              "%s: Shift+Tab from %s selects %s: %r" % (name, first, last, value_at(dialog()["values"], last)))
        ui.shot("tabs-%s.png" % name)
        c.call("ui.dialog.cancel")
        wait_until(lambda: dialog() is None, "the dialog cancelled", 3)

# Goal Seek opened by a click on the ribbon takes the typing at once.
if any(p in ("tabs", "tabs-b") for p in parts):
    run("cell.set", {"cell": "B1", "input": "3"})
    run("cell.set", {"cell": "B2", "input": "=B1*4"})
    run("selection.set", {"cell": "B2"})
    c.call("ui.ribbon", {"tab": "Data"})
    settle()
    label = until(lambda: next((k["label"] for k in controls()["controls"] if "Goal" in k["label"]), None), 5)
    check(label, "the Data tab shows Goal Seek")
    if label:
        ui.click_button(label)
        check(until(lambda: (dialog() or {}).get("name") == "goalSeek", 5), "the click opens Goal Seek")
        time.sleep(0.4)
        type_text("B2")
        tap("Tab")
        type_text("1200")
        tap("Tab")
        type_text("B1")
        v = (dialog() or {}).get("values", {})
        check((v.get("set"), v.get("to"), v.get("changing")) == ("B2", "1200", "B1"),
              "Goal Seek from the ribbon takes its three fields by typing and Tab: %r" % v)
        c.call("ui.dialog.cancel")


# ---- find: nothing found says so; a selected range is what is searched.
if "find" in parts:
    new_book()
    for cell, text in (("A1", "apple"), ("A2", "pear"), ("B2", "apple pie"), ("C5", "apple")):
        run("cell.set", {"cell": cell, "input": text})

    def message_shown():
        m = inspect().get("message")
        drawn = any(k["label"].strip() == "OK" for k in controls()["controls"])
        return m if m and drawn else None

    def find_dialog(replace, what, selection):
        run("selection.set", {"range" if ":" in selection else "cell": selection})
        settle()
        tap("h" if replace else "f", "Control_L")
        wait_until(lambda: (dialog() or {}).get("name") == "find", "the Find dialog opened by its keys", 5)
        time.sleep(0.3)
        type_text(what)

    CASES = [
        # (case, on the Replace tab, searched, replaced by, selection, button, what then holds)
        ("Find Next finding nothing", False, "zzz", None, "A1", "Find Next", "message"),
        ("Replace All finding nothing", True, "zzz", "kiwi", "A1", "Replace All", "message"),
        ("Find Next in a selected range", False, "apple", None, "B1:C6", "Find Next", {"active": "B2"}),
        ("Replace All in a selected range", True, "apple", "kiwi", "B1:C6", "Replace All",
         {"A1": "apple", "B2": "kiwi pie", "C5": "kiwi"}),
    ]
    for name, replace, what, repl, selection, button, want in CASES:
        find_dialog(replace, what, selection)
        if repl is not None:
            tap("Tab")
            type_text(repl)
        ui.click_button(button)
        settle()
        ui.shot("find-%s.png" % name.replace(" ", "-"))
        if want == "message":
            m = until(message_shown, 3)
            check(m and m.get("title") == "Find and Replace" and
                  m.get("text") == "We couldn't find what you were looking for: " + what,
                  "%s: the message box says it: %r" % (name, m))
            check(not controls().get("toast"), "%s: no toast: %r" % (name, controls().get("toast")))
            c.call("ui.message.dismiss")
            settle()
            d = dialog()
            check(d and d["name"] == "find" and d["values"].get("what") == what,
                  "%s: the dialog stays as it was: %r" % (name, d))
        elif "active" in want:
            d = doc()
            check(d.get("activeCell") == want["active"] and d.get("selection") == selection,
                  "%s: the match in the range is active and the range stays selected: %r" %
                  (name, (d.get("activeCell"), d.get("selection"))))
        else:
            got = {k: c.call("cell.get", {"cell": k})["result"].get("value") for k in want}
            check(got == want, "%s: only the range's cells are replaced: %r" % (name, got))
        c.call("ui.message.dismiss")
        c.call("ui.dialog.cancel")
        wait_until(lambda: dialog() is None, "the dialog cancelled", 3)


# ---- windows: the open workbooks in turn, by keys, the View tab and the recent list.
if "windows" in parts:
    import openpyxl
    books = []
    for n, text in (("first", "one"), ("second", "two")):
        p = os.path.join(work, n + ".xlsx")
        wb = openpyxl.Workbook()
        wb.active["A1"] = text
        wb.save(p)
        books.append(p)
    for p in books:
        check(c.call("app.open", {"path": p}).get("ok"), "open %s" % p)
    settle()

    def active():
        return inspect().get("activeDocument")

    def shown():
        return c.call("cell.get", {"cell": "A1"})["result"].get("value")

    n = len(inspect().get("documents", []))
    check(n >= 2 and shown() == "two", "two workbooks open, the second in front: %d, %r" % (n, shown()))
    KEYS = [
        # (keys, how far through the open workbooks they go)
        (("Tab", "Control_L"), 1),
        (("Tab", "Control_L"), 1),
        (("Tab", "Control_L", "Shift_L"), -1),
        (("F6", "Control_L"), 1),
        (("F6", "Control_L", "Shift_L"), -1),
    ]
    for keys, step in KEYS:
        before = active()
        tap(*keys)
        settle()
        want = (before + step) % n if isinstance(before, int) and n else None
        check(until(lambda: active() == want, 3),
              "%s goes from workbook %r to %r: %r" % ("+".join(keys[1:] + keys[:1]), before, want, active()))
    ui.shot("windows-keys.png")
    # View > Switch Windows lists the workbooks; a click on the second brings it forward.
    c.call("ui.ribbon", {"tab": "View"})
    settle()
    c.call("selection.set", {"cell": "A1"})
    ui.click_button("Switch Windows")
    settle()
    names = [k["label"] for k in controls()["controls"]]
    listed = [l for l in names if l.endswith("first.xlsx") or l.endswith("second.xlsx")]
    check(len(listed) == 2, "Switch Windows lists both workbooks: %r" % names)
    ui.shot("windows-switch-menu.png")
    target = next((l for l in listed if "second" in l), None)
    if target:
        ui.click_button(target)
        settle()
        check(until(lambda: shown() == "two", 3), "choosing the second from Switch Windows brings it forward: %r" % shown())
    # The recent list on the File view's Open page: the open first workbook's entry brings it forward.
    run("ui.backstage", {"page": "open"})
    settle()
    entry = until(lambda: next((k["label"] for k in controls()["controls"] if k["label"] == "first.xlsx"), None), 5)
    check(entry, "the recent list shows the first workbook: %r" % [k["label"] for k in controls()["controls"]])
    if entry:
        ui.click_button(entry)
        settle()
        check(until(lambda: shown() == "one", 3), "the recent entry of the open workbook brings it forward: %r" % shown())
        check(len(inspect().get("documents", [])) == n, "no other copy is opened: %r" % inspect().get("documents"))
    ui.shot("windows-recent.png")
    c.call("ui.ribbon", {"tab": "Home"})


# ---- arrows: traces add up until Remove Arrows; a changed formula loses its arrow.
if "arrows" in parts:
    new_book()
    for cell, v in (("A2", "5"), ("A3", "7"), ("C2", "=A2+A3"), ("C4", "=A2*2"), ("E6", "=A3")):
        run("cell.set", {"cell": cell, "input": v})
    c.call("ui.ribbon", {"tab": "Formulas"})
    settle()
    g = geometry()
    left0, top0, cw, rh = g

    def centre(a1):
        col, row = col_row(a1)
        return left0 + (col + 0.5) * cw, top0 + (row + 0.5) * rh

    def blue_near(a1, b1):
        """The tracer blue at the middle of the line between two cells' centres."""
        (ax, ay), (bx, by) = centre(a1), centre(b1)
        mx, my = (ax + bx) / 2, (ay + by) / 2
        pixels = ui.capture()
        hits = 0
        for py in range(int(my) - 5, int(my) + 6):
            for px in range(int(mx) - 5, int(mx) + 6):
                b, g_, r = pixels[(py * W + px) * 4:(py * W + px) * 4 + 3]
                hits += abs(r - 0x1F) < 40 and abs(g_ - 0x5F) < 40 and abs(b - 0xC9) < 40
        return hits

    ui.click_at(*centre("C2"))
    ui.click_button("Trace Precedents")
    ui.click_at(*centre("A2"))
    ui.click_button("Trace Dependents")
    settle()
    time.sleep(0.3)
    ui.shot("arrows-both.png")
    ARROWS = [("A3", "C2"), ("A2", "C4")]  # one precedent of C2, one dependent of A2
    for a, b in ARROWS:
        check(blue_near(a, b) > 3, "after both traces the arrow %s to %s is drawn (%d)" % (a, b, blue_near(a, b)))
    # C2 no longer refers to A3: that arrow goes at the recalculation, the others stay.
    run("cell.set", {"cell": "C2", "input": "=A2*3"})
    settle()
    time.sleep(0.3)
    ui.shot("arrows-after-edit.png")
    check(blue_near("A3", "C2") == 0, "the arrow from A3 to C2 goes once C2 no longer refers to A3 (%d)" % blue_near("A3", "C2"))
    check(blue_near("A2", "C4") > 3, "the dependent's arrow stays (%d)" % blue_near("A2", "C4"))
    ui.click_button("Remove Arrows")
    settle()
    time.sleep(0.3)
    check(blue_near("A2", "C4") == 0, "Remove Arrows takes them all (%d)" % blue_near("A2", "C4"))

# ---- small: a picture's handles, the undo list's name for a resize, a click on a cell while a
# text box is edited, a cut of rows answered where they land, "=1+" refused on screen at its
# end, the filter menu reported open, and Go to Footer showing the footer.
if "small" in parts:
    import base64

    new_book()
    run("insert.picture", {"base64": base64.b64encode(png_of(120, 80, (30, 160, 60))).decode(), "at": "C4",
                           "width": 120, "height": 80})
    run("selection.set", {"cell": "A1"})
    settle()
    g = geometry()
    HANDLES = [
        # (handle, pointer move in screen points, what the size does)
        ("corner", (60, 10), "keeps"),
        ("right", (40, 30), "width"),
        ("bottom", (25, 30), "height"),
    ]
    for handle, (mx, my), how in HANDLES:
        pic = objects("image")[0]
        r = object_rect(pic, g)
        s_ = g[2] / 64.0
        ui.click_at(r[0] + r[2] / 2, r[1] + r[3] / 2)
        at = {"corner": (r[0] + r[2] - 2, r[1] + r[3] - 2), "right": (r[0] + r[2] - 1, r[1] + r[3] / 2),
              "bottom": (r[0] + r[2] / 2, r[1] + r[3] - 1)}[handle]
        press_drag(at, (at[0] + mx, at[1] + my))
        settle()
        after = objects("image")[0]
        w0, h0, w1, h1 = pic["width"], pic["height"], after["width"], after["height"]
        if how == "keeps":
            ok_ = w1 > w0 + 30 and abs(w1 / h1 - w0 / h0) < 0.02
        elif how == "width":
            ok_ = abs(w1 - (w0 + mx / s_)) <= 2 and abs(h1 - h0) < 1e-6
        else:
            ok_ = abs(h1 - (h0 + my / s_)) <= 2 and abs(w1 - w0) < 1e-6
        check(ok_, "the picture's %s handle %s: %.1f x %.1f to %.1f x %.1f" %
              (handle, {"keeps": "keeps its proportions", "width": "stretches its width",
                        "height": "stretches its height"}[how], w0, h0, w1, h1))
        top = run("history.list", {})["result"]["undo"][0]
        check(top == "Resize Object", "the undo list names the %s drag a resize: %r" % (handle, top))
    ui.shot("small-picture-handles.png")

    # A text box being edited, then a click on a cell: the cell is selected.
    run("insert.textBox", {"at": "H3", "width": 160, "height": 60, "text": "Typing"})
    settle()
    box = objects("shape")[0]
    b = object_rect(box, g)
    x.move(ox + b[0] + b[2] / 2, oy + b[1] + b[3] / 2)
    subprocess.run(["xdotool", "click", "--repeat", "2", "--delay", "80", "1"], capture_output=True)
    check(until(lambda: controls().get("textBox") is not None, 5), "a double-click edits the text box")
    type_text(" more")
    col, row = col_row("B12")
    ui.click_at(g[0] + (col + 0.5) * g[2], g[1] + (row + 0.5) * g[3])
    check(until(lambda: controls().get("textBox") is None, 3), "the click away ends the text box's edit")
    check(until(lambda: doc().get("activeCell") == "B12", 3),
          "the same click selects the cell: %r" % doc().get("activeCell"))

    # Rows 2:3 cut and inserted at row 10: the answer names rows 8:9, where they land.
    new_book()
    for r in range(1, 13):
        run("cell.set", {"cell": "A%d" % r, "input": "r%d" % r})
        run("cell.set", {"cell": "B%d" % r, "input": str(r)})
    run("edit.cut", {"range": "2:3"})
    a = run("home.insertCopiedCells", {"at": "A10"})
    check(a.get("result", {}).get("pasted") == "A8:B9" and c.call("cell.get", {"cell": "A8"})["result"].get("value") == "r2",
          "the cut rows' answer names where they land: %r" % a)

    # "=1+" typed into a cell and entered: the message box stays up and names the formula's end.
    run("selection.set", {"cell": "D2"})
    settle()
    type_text("=1+")
    tap("Return")
    settle()
    m = until(lambda: inspect().get("message"), 3)
    drawn = any(k["label"].strip() == "OK" for k in controls()["controls"])
    check(m and drawn and m.get("text") == "There's a problem with this formula: unexpected end of formula",
          "=1+ is refused on screen at its end: %r (drawn %r)" % (m, drawn))
    ui.shot("small-refused-formula.png")
    c.call("ui.message.dismiss")
    tap("Escape")
    settle()

    # The filter menu open by Alt+Down is a pop-up for the controls' report.
    run("data.filter", {"range": "A1:B12"})
    run("selection.set", {"cell": "A1"})
    settle()
    tap("Down", "Alt_L")
    settle()
    check(until(lambda: controls().get("popupOpen"), 3), "the filter menu counts as an open pop-up")
    ui.shot("small-filter-menu.png")
    tap("Escape")

    # Page layout: a click in the first page's header band edits it; Go to Footer shows the
    # page's footer on screen.
    new_book()
    run("view.pageLayout", {})
    settle()
    time.sleep(0.4)
    grid = inspect()["grid"]
    unit, inch = 0.8, 96 * 0.8
    page_left, page_top = grid[0] + 14 * unit, grid[1] + 14 * unit
    ui.click_at(page_left + 612 / 0.75 * unit / 2, page_top + 0.375 * inch)
    check(until(lambda: inspect()["ui"]["ribbonTab"] == "Header & Footer", 3), "the header band edits the header")
    ui.click_button("Go to Footer")
    settle()
    time.sleep(0.3)
    sy = inspect()["scroll"][1]
    footer_bottom = grid[1] + (14 + 11 * 96 - sy) * unit
    check(grid[1] < footer_bottom - 0.5 * inch and footer_bottom <= grid[1] + grid[3] + 1,
          "Go to Footer scrolls the footer into view: its page ends at %.0f, the view at %.0f (scroll %r)" %
          (footer_bottom, grid[1] + grid[3], sy))
    type_text("Page end")
    ui.shot("small-go-to-footer.png")
    tap("Escape")
    run("view.normal", {})

quit_checked(c, proc, wm, errlog, check, failures)
