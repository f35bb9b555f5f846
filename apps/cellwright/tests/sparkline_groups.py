"""Sparkline groups read from an xlsx file drawn with their options in the real program, on
screen and on the printed page.

Usage: sparkline_groups.py PROGRAM WORKDIR. openpyxl writes the values A1:F4 and the test adds
the sparkline groups as Excel writes them (an x14 extension of the worksheet), in column H,
beside the data, each group in a colour of its own:
- H1, green, columns right to left on a custom axis 0 .. 100 over 10 .. 60;
- H2, purple, the same columns on their own axis, left to right;
- H3, orange, columns over 1 .. 6;
- H4, brown, the same with hidden cells shown;
- H5, in a taller row, a grey line over 1, 6, 3, 4, 2, 5 with every point marked in teal, the
  first, last, high and low points too.
Column C is hidden. The window's screenshot and pdftoppm's rendering of the printed PDF are
read for the bars of each colour: H1 to H3 have five bars (C left out) and H4 six; H1's
tallest bar stands at the left and is 0.6 of H2's; H5's five markers are all of one size, those
at the cell's edges too. Both pictures are left in WORKDIR to be looked at. Exits non-zero after the last check
when any failed."""
import os
import subprocess
import sys
import zipfile

from cellwright_control import Client, checker, fresh_work, png_pixels, start

program, work = sys.argv[1], sys.argv[2]
home = fresh_work(work)
failures = []
check = checker(failures)

import openpyxl

wb = openpyxl.Workbook()
ws = wb.active
ws.title = "S"
for r, row in enumerate([[10, 20, 30, 40, 50, 60]] * 2 + [[1, 2, 3, 4, 5, 6]] * 2
                        + [[1, 6, 3, 4, 2, 5]], 1):
    for c, v in enumerate(row, 1):
        ws.cell(r, c, v)
    ws.row_dimensions[r].height = 36 if r < 5 else 60
ws.column_dimensions["H"].width = 30
ws.column_dimensions["C"].hidden = True
plain = os.path.join(work, "plain.xlsx")
wb.save(plain)

COLOURS = {"green": (0x00, 0xB0, 0x50), "purple": (0x70, 0x30, 0xA0),
           "orange": (0xED, 0x7D, 0x31), "brown": (0x8B, 0x45, 0x13),
           "grey": (0x80, 0x80, 0x80), "teal": (0x00, 0x80, 0x80)}


def group(colour, row, attrs):
    rgb = "FF%02X%02X%02X" % COLOURS[colour]
    return ('<x14:sparklineGroup type="column" displayEmptyCellsAs="gap" %s>'
            '<x14:colorSeries rgb="%s"/><x14:sparklines><x14:sparkline><xm:f>S!A%d:F%d</xm:f>'
            '<xm:sqref>H%d</xm:sqref></x14:sparkline></x14:sparklines></x14:sparklineGroup>'
            % (attrs, rgb, row, row, row))


teal = "FF%02X%02X%02X" % COLOURS["teal"]
marked = ('<x14:sparklineGroup markers="1" high="1" low="1" first="1" last="1">'
          '<x14:colorSeries rgb="FF808080"/>' + "".join(
              '<x14:%s rgb="%s"/>' % (t, teal)
              for t in ("colorMarkers", "colorFirst", "colorLast", "colorHigh", "colorLow")) +
          '<x14:sparklines><x14:sparkline><xm:f>S!A5:F5</xm:f><xm:sqref>H5</xm:sqref>'
          '</x14:sparkline></x14:sparklines></x14:sparklineGroup>')
groups = marked + (group("green", 1, 'rightToLeft="1" manualMin="0" manualMax="100" minAxisType="custom" '
                'maxAxisType="custom"') + group("purple", 2, "") + group("orange", 3, "") +
          group("brown", 4, 'displayHidden="1"'))
ext = ('<extLst><ext uri="{05C60535-1F16-4fd2-B633-F4F36F0B64E0}" '
       'xmlns:x14="http://schemas.microsoft.com/office/spreadsheetml/2009/9/main">'
       '<x14:sparklineGroups xmlns:xm="http://schemas.microsoft.com/office/excel/2006/main">'
       + groups + "</x14:sparklineGroups></ext></extLst>")
book = os.path.join(work, "sparklines.xlsx")
with zipfile.ZipFile(plain) as zin, zipfile.ZipFile(book, "w", zipfile.ZIP_DEFLATED) as zout:
    for item in zin.infolist():
        data = zin.read(item.filename)
        if item.filename == "xl/worksheets/sheet1.xml":
            data = data.replace(b"</worksheet>", ext.encode() + b"</worksheet>")
        zout.writestr(item, data)


def runs(png, colour):
    """The runs of columns of the picture that hold pixels of COLOUR, left to right: for each,
    its left x and the count of such pixels in each of its columns."""
    _, _, rows = png_pixels(open(png, "rb").read())
    want = COLOURS[colour]
    counts = {}
    for row in rows:
        for x, px in enumerate(row):
            if all(abs(a - b) <= 12 for a, b in zip(px[:3], want)):
                counts[x] = counts.get(x, 0) + 1
    out = []
    for x in sorted(counts):
        if not out or x != out[-1][0] + len(out[-1][1]):
            out.append((x, []))
        out[-1][1].append(counts[x])
    return out


def bars(png, colour):
    """The bars of COLOUR in the picture, left to right: (left x, height in pixels)."""
    return [(x, max(column)) for x, column in runs(png, colour)]


def marker_areas(png):
    """The teal pixels of each marker in the picture, left to right."""
    return [sum(column) for _, column in runs(png, "teal")]


def check_picture(png, label):
    green, purple = bars(png, "green"), bars(png, "purple")
    orange, brown = bars(png, "orange"), bars(png, "brown")
    check(len(green) == 5 and len(purple) == 5,
          "%s: five bars of H1 and H2 (C hidden): %r %r" % (label, green, purple))
    if len(green) == 5 and len(purple) == 5:
        # Right to left: the 60 bar (the last value) stands at the left.
        check(green[0][1] == max(h for _, h in green) and purple[-1][1] == max(h for _, h in purple),
              "%s: H1 runs right to left, H2 left to right: %r %r" % (label, green, purple))
        ratio = green[0][1] / max(purple[-1][1], 1)
        check(abs(ratio - 0.6) < 0.08, "%s: 60 on a 0 .. 100 axis is 0.6 of the full bar: %.2f"
              % (label, ratio))
    check(len(orange) == 5, "%s: H3 leaves hidden C out: %r" % (label, orange))
    check(len(brown) == 6, "%s: H4 shows hidden C: %r" % (label, brown))
    # Each marker's teal pixels: those of the first, high, low and last points at the cell's
    # edges are as many as the middle one's, give or take the edges' smoothing.
    areas = marker_areas(png)
    check(len(areas) == 5 and min(areas) >= 0.6 * max(areas),
          "%s: H5's five markers are of one size: %r" % (label, areas))


with open(os.path.join(work, "program.log"), "w+") as err:
    proc, port = start(program, {"CELLWRIGHT_NO_PREFS": "1", "HOME": home}, err)
    c = Client(port)
    a = c.call("app.open", {"path": book})
    check(a.get("ok"), "app.open: %r" % a)
    shot = os.path.join(work, "window.png")
    a = c.call("ui.screenshot", {"path": shot})
    check(a.get("ok"), "ui.screenshot: %r" % a)
    check_picture(shot, "window")
    pdf = os.path.join(work, "sparklines.pdf")
    a = c.call("engine.execute", {"command": "file.saveAs", "params": {"path": pdf}})
    check(a.get("ok") and a["result"].get("pages") == 1, "Save As sparklines.pdf: %r" % a)
    c.call("app.quit", {})
    proc.wait(60)
subprocess.run(["pdftoppm", "-r", "144", "-png", "-singlefile", pdf, os.path.join(work, "page")],
               check=True)
check_picture(os.path.join(work, "page.png"), "printed page")
if failures:
    sys.exit("%d checks failed" % len(failures))
print("sparkline groups: all checks passed")
