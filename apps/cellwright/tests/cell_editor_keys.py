"""The keys inside a cell being typed into, with real keys from xdotool (XTest).

Usage: cell_editor_keys.py PROGRAM WORKDIR. Starts a window manager (openbox) and the program,
selects B2 and types "abcd" over it with real key events, then: Alt+Down keeps the entry open
and stores nothing; F2 turns the arrows to the text, where Shift+Left twice selects "cd" (the
selection painted on the cell's editor, looked for in the window's pixels) and X replaces it;
Ctrl+Z takes the X back, Ctrl+A selects the whole entry and Z replaces it, Ctrl+Z again brings
"abcd" back, the workbook's own change in A1 untouched by either Ctrl+Z; Ctrl+Y brings the Z
again until a typed change ends it; Enter stores "abcd" in
B2. Typing =A1+ over B3, two Rights point the reference at D3. With A1's cells copied first,
over B5 Ctrl+C and Ctrl+X put the selected text on the system clipboard as plain text (read
back with xclip) and Ctrl+V puts the clipboard's text at the caret, the entry's own and then
what another program (xclip) offered; A1's cells copied again paste into an entry over B7
as their text, on one line. Over B9 a click and a Shift+click select the entry's text, and what
is typed replaces it. The control channel only sets A1 up and reads state back.
Screenshots are left in WORKDIR to be looked at. Exits non-zero after the last check when any
failed."""
import subprocess
import sys
import time

from cellwright_control import checker, click_centre, fresh_work, open_person, quit_checked, until, wait_until

program, work = sys.argv[1], sys.argv[2]
home = fresh_work(work)
failures = []
check = checker(failures)

wm, errlog, proc, c, win, x, ui = open_person(program, work, home, check, settle=0.35)
inspect, doc, run = ui.inspect, ui.doc, ui.run
wait_until(lambda: inspect().get("grid"), "the window's grid drawn", 30)
W, H, ox, oy = ui.measure()


def xdo(*keys):
    subprocess.run(["xdotool", "key", "--clearmodifiers"] + list(keys), capture_output=True)
    time.sleep(0.3)


def editor_text():
    e = inspect().get("editor")
    return e["text"] if e else None


def value(a1):
    a = c.call("cell.get", {"cell": a1})
    return a.get("result", {}).get("value") if a.get("ok") else "(unread)"


def highlighted(cell_centre, cell_w, cell_h):
    """How many pixels of the selected-text colour (#C6DAFC) lie inside the cell's editor, clear
    of its blue frame (whose soft edges come near that colour)."""
    px = ui.capture()
    n = 0
    for py in range(int(cell_centre[1] - cell_h / 2 + 4), int(cell_centre[1] + cell_h / 2 - 4)):
        for qx in range(int(cell_centre[0] - cell_w / 2 + 4), int(cell_centre[0] + cell_w / 2 - 4)):
            i = (py * W + qx) * 4
            b, g, r = px[i], px[i + 1], px[i + 2]
            n += abs(r - 0xC6) <= 3 and abs(g - 0xDA) <= 3 and abs(b - 0xFC) <= 3
    return n


check(run("cell.set", {"cell": "A1", "input": "kept"})["ok"], "A1 set up")
b2 = click_centre(c, "B2", True)
c2 = click_centre(c, "C3", True)
cw, rh = c2["x"] - b2["x"], c2["y"] - b2["y"]
ui.click_at(b2["x"], b2["y"])
check(until(lambda: doc().get("activeCell") == "B2", 5), "B2 selected: %r" % doc().get("activeCell"))
subprocess.run(["xdotool", "type", "--delay", "40", "abcd"], capture_output=True)
check(until(lambda: editor_text() == "abcd", 5), "typed over B2: %r" % editor_text())

# Alt+Down opens a cell's list on the grid; while typing it stores nothing and moves nowhere.
xdo("alt+Down")
check(editor_text() == "abcd", "Alt+Down keeps the entry open: %r" % editor_text())
check(value("B2") is None, "Alt+Down stores nothing: %r" % value("B2"))
check(doc().get("activeCell") == "B2", "Alt+Down moves nowhere: %r" % doc().get("activeCell"))

# Edit mode: Shift+Left selects characters, and what is typed replaces them.
xdo("F2")
check(highlighted((b2["x"], b2["y"]), cw, rh) == 0, "nothing selected yet")
xdo("shift+Left", "shift+Left")
ui.shot("editor-selected.png")
check(highlighted((b2["x"], b2["y"]), cw, rh) > 20, "the selected cd is painted on the editor")
check(editor_text() == "abcd", "selecting changes no text: %r" % editor_text())
subprocess.run(["xdotool", "type", "X"], capture_output=True)
check(until(lambda: editor_text() == "abX", 5), "X replaced the selected cd: %r" % editor_text())
ui.shot("editor-replaced.png")

# Ctrl+Z takes the entry's own change back; the workbook's change in A1 stays.
xdo("ctrl+z")
check(editor_text() == "abcd", "Ctrl+Z brought cd back: %r" % editor_text())
xdo("ctrl+a")
ui.shot("editor-all-selected.png")
check(highlighted((b2["x"], b2["y"]), cw, rh) > 40, "the whole entry is painted selected")
subprocess.run(["xdotool", "type", "Z"], capture_output=True)
check(until(lambda: editor_text() == "Z", 5), "Z replaced the whole entry: %r" % editor_text())
xdo("ctrl+z")
check(editor_text() == "abcd", "Ctrl+Z brought abcd back: %r" % editor_text())
check(value("A1") == "kept", "the workbook's change stays: %r" % value("A1"))

# Ctrl+Y brings again what Ctrl+Z took back, as often as the two alternate; a change of the
# person's own ends it.
xdo("ctrl+y")
check(editor_text() == "Z", "Ctrl+Y brought Z again: %r" % editor_text())
xdo("ctrl+z")
check(editor_text() == "abcd", "Ctrl+Z took Z back once more: %r" % editor_text())
xdo("ctrl+y")
check(editor_text() == "Z", "Ctrl+Y brought Z a second time: %r" % editor_text())
xdo("ctrl+z")
subprocess.run(["xdotool", "type", "e"], capture_output=True)
check(until(lambda: editor_text() == "abcde", 5), "typed e after abcd: %r" % editor_text())
xdo("ctrl+y")
check(editor_text() == "abcde", "after a change Ctrl+Y brings nothing back: %r" % editor_text())
xdo("BackSpace")
check(editor_text() == "abcd", "Backspace took the e out: %r" % editor_text())
check(value("A1") == "kept", "the workbook's change stays after Ctrl+Y: %r" % value("A1"))

xdo("Return")
check(until(lambda: value("B2") == "abcd", 5), "Enter stored abcd in B2: %r" % value("B2"))
check(doc().get("activeCell") == "B3", "and moved down: %r" % doc().get("activeCell"))
check(value("A1") == "kept", "A1 still holds its text: %r" % value("A1"))

# Pointing with the arrows while typing a formula: each Right moves the reference on.
subprocess.run(["xdotool", "type", "--delay", "40", "=A1+"], capture_output=True)
check(until(lambda: editor_text() == "=A1+", 5), "typed a formula over B3: %r" % editor_text())
xdo("Right", "Right")
check(editor_text() == "=A1+D3", "two Rights point at D3: %r" % editor_text())
ui.shot("editor-pointed.png")
xdo("Escape")
check(until(lambda: editor_text() is None, 5) and value("B3") is None, "Escape drops the formula")


# Copy, cut and paste inside the entry work on the system clipboard's plain text, as another
# program reads and offers it; the grid's copy of A1, made first, takes no part.
def clipboard():
    r = subprocess.run(["xclip", "-o", "-selection", "clipboard"], capture_output=True, timeout=10)
    return r.stdout.decode("utf-8") if r.returncode == 0 else None


def offer(text):
    """Another program's copy: xclip keeps serving the text until something else is copied."""
    subprocess.run(["xclip", "-i", "-selection", "clipboard"], input=text.encode("utf-8"),
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=10)


# Centres found from B2's and C3's: a click of the channel's own on the cell just before the
# real one would make the two a double click, which opens the cell.
ui.click_at(b2["x"] - cw, b2["y"] - rh)
check(until(lambda: doc().get("activeCell") == "A1", 5), "A1 selected: %r" % doc().get("activeCell"))
xdo("ctrl+c")
check(until(lambda: (clipboard() or "").startswith("kept"), 5), "A1's cells copied: %r" % clipboard())
ui.click_at(b2["x"], b2["y"] + 3 * rh)
check(until(lambda: doc().get("activeCell") == "B5", 5), "B5 selected: %r" % doc().get("activeCell"))
subprocess.run(["xdotool", "type", "--delay", "40", "abcd"], capture_output=True)
check(until(lambda: editor_text() == "abcd", 5), "typed over B5: %r" % editor_text())
xdo("F2")
xdo("shift+Left", "shift+Left")
xdo("ctrl+c")
check(until(lambda: clipboard() == "cd", 5), "Ctrl+C copied the selected cd: %r" % clipboard())
check(editor_text() == "abcd", "copying changes no text: %r" % editor_text())
ui.shot("editor-copied.png")
xdo("ctrl+x")
check(editor_text() == "ab", "Ctrl+X took cd out: %r" % editor_text())
check(clipboard() == "cd", "and left it on the clipboard: %r" % clipboard())
xdo("Home")
xdo("ctrl+v")
check(editor_text() == "cdab", "Ctrl+V put cd at the caret: %r" % editor_text())
offer("pq")
xdo("End")
xdo("shift+Left")
xdo("ctrl+v")
check(until(lambda: editor_text() == "cdapq", 5),
      "Ctrl+V put another program's pq over the selected b: %r" % editor_text())
ui.shot("editor-pasted.png")
xdo("Return")
check(until(lambda: value("B5") == "cdapq", 5), "Enter stored cdapq in B5: %r" % value("B5"))
check(value("A1") == "kept", "A1 holds its text still: %r" % value("A1"))
ui.shot("editor-clipboard-done.png")

# A1's cells copied again paste into an entry as their text, without the copy's last line break.
ui.click_at(b2["x"] - cw, b2["y"] - rh)
xdo("ctrl+c")
check(until(lambda: clipboard() == "kept\n", 5), "A1's cells copied again: %r" % clipboard())
ui.click_at(b2["x"], b2["y"] + 5 * rh)
subprocess.run(["xdotool", "type", "x"], capture_output=True)
check(until(lambda: editor_text() == "x", 5), "typed x over B7: %r" % editor_text())
xdo("ctrl+v")
check(editor_text() == "xkept", "A1's text pasted after x on one line: %r" % editor_text())
ui.shot("editor-cells-pasted.png")
xdo("Return")
check(until(lambda: value("B7") == "xkept", 5), "Enter stored xkept in B7: %r" % value("B7"))

# Shift+click in the entry stretches the selection from the caret to the click, as in any text
# field: a click at the start of the entry's text places the caret there, a Shift+click past its
# end selects all of it, and what is typed replaces the selection.
b9 = (b2["x"], b2["y"] + 7 * rh)
ui.click_at(*b9)
check(until(lambda: doc().get("activeCell") == "B9", 5), "B9 selected: %r" % doc().get("activeCell"))
subprocess.run(["xdotool", "type", "--delay", "40", "abc"], capture_output=True)
check(until(lambda: editor_text() == "abc", 5), "typed abc over B9: %r" % editor_text())
left, right = b9[0] - cw / 2 + 2, b9[0] + cw / 2 - 4
ui.click_at(left, b9[1])
check(highlighted(b9, cw, rh) == 0, "a plain click selects nothing")
x.key("Shift_L", True)
ui.click_at(right, b9[1])
x.key("Shift_L", False)
time.sleep(0.3)
ui.shot("editor-shift-clicked.png")
check(highlighted(b9, cw, rh) > 20, "the Shift+click's selection is painted on the editor")
subprocess.run(["xdotool", "type", "Q"], capture_output=True)
check(until(lambda: editor_text() == "Q", 5), "Q replaced the text Shift+click selected: %r" % editor_text())
ui.click_at(left, b9[1])
x.key("Shift_L", True)
ui.click_at(right, b9[1])
ui.click_at(left, b9[1])
x.key("Shift_L", False)
time.sleep(0.3)
check(highlighted(b9, cw, rh) == 0, "a Shift+click back at the caret's own place selects nothing")
xdo("Escape")
check(until(lambda: editor_text() is None, 5) and value("B9") is None, "Escape drops the entry")

quit_checked(c, proc, wm, errlog, check, failures)
