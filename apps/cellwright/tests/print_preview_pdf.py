"""The print preview shows each page as the PDF prints it, in the real program under a window
manager with real X input (XTest).

Usage: print_preview_pdf.py PROGRAM WORKDIR. openpyxl writes a workbook with a header and a
footer made of fields (text, page number, page count, sheet name, file name), filled and
bordered cells; the program inserts a clustered bar chart beside them. The File view's Print
page is opened by real clicks on the File tab and its Print entry. The page the preview draws
is then compared with the PDF of the same job (file.exportPdf):
- every text the preview draws is a word pdftotext -bbox finds on the PDF's page, at the same
  left edge, the same height and the same width (within a point);
- the preview's pixels, captured from the window, against pdftoppm's rendering of the PDF's
  page at the preview's size: in cells of 8 by 8 pixels the mean colours agree (text strokes
  differ by their rasterisers only), and the fills and the chart's bars show in both;
- a second page reached by the preview's "next" button (a real click) shows its own page
  number in the header, as the PDF's second page does.
Screenshots and pdftoppm's pages are left in WORKDIR to be looked at. Exits non-zero after the
last check when any failed."""
import os
import re
import subprocess
import sys
import time

from cellwright_control import checker, fresh_work, open_person, quit_checked, until, wait_until

program, work = sys.argv[1], sys.argv[2]
home = fresh_work(work)
failures = []
check = checker(failures)

import openpyxl
from openpyxl.styles import Border, Font, PatternFill, Side

wb = openpyxl.Workbook()
ws = wb.active
ws.title = "Budget"
ws.append(["Item", "Cost", "Share"])
for i in range(1, 71):
    ws.append(["Item %d" % i, i * 7, i / 100])
yellow = PatternFill("solid", fgColor="FFD966")
blue = PatternFill("solid", fgColor="5B9BD5")
thin = Side(style="thin", color="000000")
for cell in ws[1]:
    cell.fill = yellow
    cell.font = Font(bold=True)
for r in range(3, 7):
    ws.cell(r, 2).fill = blue
for row in ws["A1:C8"]:
    for cell in row:
        cell.border = Border(left=thin, right=thin, top=thin, bottom=thin)
ws.oddHeader.left.text = "Quarterly budget"
ws.oddHeader.center.text = "Page &P of &N"
ws.oddHeader.right.text = "&A"
ws.oddFooter.left.text = "&F"
ws.oddFooter.right.text = "Sheet &A page &P"
book = os.path.join(work, "budget.xlsx")
wb.save(book)

wm, errlog, proc, c, win, x, ui = open_person(program, work, home, check)
inspect, controls, run = ui.inspect, ui.controls, ui.run


a = c.call("app.open", {"path": book})
check(a.get("ok"), "app.open: %r" % a)
wait_until(lambda: inspect().get("grid"), "the window's grid drawn", 30)
made = run("insert.chart", {"range": "A1:B8", "type": "bar", "title": "Costs", "at": "E2"})
check(made.get("ok"), "insert.chart: %r" % made)
W, H, ox, oy = ui.measure()
capture, shot, click_at, click_button = ui.capture, ui.shot, ui.click_at, ui.click_button


click_button("File")
check(until(lambda: inspect().get("backstage") is not None, 5), "a click on File opens the File view: %r"
      % inspect().get("backstage"))
click_button("Print")
preview = until(lambda: controls().get("printPreview"), 10)
check(preview, "the Print page shows a preview page")
shot("preview-page-1.png")

pdf = os.path.join(work, "budget.pdf")
exported = run("file.exportPdf", {"path": pdf})
check(exported.get("ok") and os.path.exists(pdf), "file.exportPdf: %r" % exported)


def tool(*args):
    return subprocess.run(list(args), capture_output=True, text=True)


def pdf_words(page):
    """The words pdftotext -bbox finds on a page: (text, xMin, yMin, xMax, yMax) in points."""
    out = tool("pdftotext", "-bbox", "-f", str(page), "-l", str(page), pdf, "-").stdout
    words = []
    for m in re.finditer(r'<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>', out):
        words.append((m.group(5).replace("&amp;", "&"), float(m.group(1)), float(m.group(2)),
                      float(m.group(3)), float(m.group(4))))
    return words


def font_extents():
    """The heights from descent to ascent, in ems, of the faces the PDF embeds, and 1 for the
    standard fonts."""
    data = open(pdf, "rb").read()
    return [1.0] + [(int(a) - int(d)) / 1000 for a, d in
                    re.findall(rb"/Ascent (-?\d+) /Descent (-?\d+)", data)]


def compare_texts(preview, page):
    """Every text the preview drew starts a run of PDF words on the same line at the same left
    edge, as wide; answers the texts compared."""
    words = pdf_words(page)
    extents = font_extents()
    check(words, "pdftotext finds words on page %d" % page)
    compared = []
    for t in preview["texts"]:
        text = t["text"].strip()
        if not text:
            continue
        first = text.split()[0]
        near = sorted((w for w in words if w[0] == first and abs(w[1] - t["x"]) < 1.0
                       and abs(w[2] - t["top"]) < 0.6 * t["size"] + 1),
                      key=lambda w: abs(w[1] - t["x"]) + abs(w[2] - t["top"]))
        check(near, "page %d: the preview's %r at (%.2f, %.2f) is a word of the PDF there: %r"
              % (page, text, t["x"], t["top"], [w for w in words if w[0] == first][:6]))
        if not near:
            continue
        w = near[0]
        # The run of words on that line from that one to the text's last word.
        line = sorted((v for v in words if abs(v[2] - w[2]) < 0.5 and v[1] >= w[1] - 0.01),
                      key=lambda v: v[1])[:len(text.split())]
        right = line[-1][3]
        check(abs((right - w[1]) - t["width"]) < max(1.0, 0.03 * t["width"]),
              "page %d: %r is %.2f wide in the preview and %.2f in the PDF" % (page, text, t["width"], right - w[1]))
        # pdftotext's box spans the printed font's ascent to its descent, the preview's the
        # screen face's line: the same size, the tops a fraction of it apart. An embedded face
        # spans the extent its descriptor gives, a standard font about its size.
        check(abs(t["top"] - w[2]) < 0.2 * t["size"] + 0.3 and
              any(abs((w[4] - w[2]) - e * t["size"]) < 0.15 * t["size"] for e in extents),
              "page %d: %r at top %.2f, size %.2f in the preview; %.2f..%.2f in the PDF"
              % (page, text, t["top"], t["size"], w[2], w[4]))
        compared.append(text)
    return compared


def controls_pages():
    return run("file.printPreview", {}).get("result", {}).get("pageList", [])


def rendered(page, width, height):
    """pdftoppm's rendering of a PDF page at width × height pixels, as RGB rows."""
    stem = os.path.join(work, "pdf-page-%d" % page)
    tool("pdftoppm", "-f", str(page), "-l", str(page), "-singlefile", "-scale-to-x", str(width),
         "-scale-to-y", str(height), pdf, stem)
    data = open(stem + ".ppm", "rb").read()
    m = re.match(rb"P6\s+(\d+)\s+(\d+)\s+255\s", data)
    return data[m.end():], int(m.group(1)), int(m.group(2))


def compare_pixels(preview, page, name):
    left, top, w, h = (int(round(v)) for v in preview["rect"])
    shown = capture()
    rgb, pw, ph = rendered(page, w, h)
    check((pw, ph) == (w, h), "pdftoppm renders %dx%d: %dx%d" % (w, h, pw, ph))
    cell = 8
    differ = total = 0
    worst = []
    crop = bytearray()
    for yy in range(h):
        row = shown[((top + yy) * W + left) * 4:((top + yy) * W + left + w) * 4]
        line = bytearray(w * 3)
        line[0::3], line[1::3], line[2::3] = row[2::4], row[1::4], row[0::4]
        crop += line
    with open(os.path.join(work, name + "-preview.ppm"), "wb") as f:
        f.write(b"P6 %d %d 255\n" % (w, h) + bytes(crop))
    for cy in range(1, h // cell - 1):
        for cx in range(1, w // cell - 1):
            sums_a = [0, 0, 0]
            sums_b = [0, 0, 0]
            for yy in range(cy * cell, cy * cell + cell):
                base = (yy * w + cx * cell) * 3
                for k in range(3):
                    sums_a[k] += sum(crop[base + k:base + cell * 3:3])
                    sums_b[k] += sum(rgb[base + k:base + cell * 3:3])
            n = cell * cell
            d = max(abs(sums_a[k] - sums_b[k]) / n for k in range(3))
            total += 1
            if d > 48:
                differ += 1
                worst.append((cx * cell, cy * cell, round(d)))
    share = differ / max(total, 1)
    check(share < 0.02, "page %d: %d of %d cells of 8x8 pixels differ from the PDF's (%.1f %%): %r"
          % (page, differ, total, 100 * share, worst[:12]))
    return crop, rgb, w, h


def colour_share(pixels, w, h, want, tolerance=40):
    n = 0
    for i in range(0, w * h * 3, 3 * 3):
        if all(abs(pixels[i + k] - want[k]) <= tolerance for k in range(3)):
            n += 1
    return n / (w * h / 3)


if preview:
    texts = compare_texts(preview, 1)
    info = tool("pdfinfo", pdf).stdout
    pages = int(re.search(r"Pages:\s+(\d+)", info).group(1)) if "Pages:" in info else 0
    check(pages == len(controls_pages()) and pages >= 2,
          "the PDF has the preview's pages: %d, %r" % (pages, controls_pages()))
    for want in ("Quarterly budget", "Page 1 of %d" % pages, "Budget", "budget.xlsx", "Sheet Budget page 1",
                 "Costs", "Item 7"):
        check(want in texts, "the preview's page 1 draws %r as the PDF prints it: %r" % (want, texts))
    crop, rgb, w, h = compare_pixels(preview, 1, "page-1")
    for label, colour in (("yellow header fill", (0xFF, 0xD9, 0x66)), ("blue fill", (0x5B, 0x9B, 0xD5))):
        a, b = colour_share(crop, w, h, colour), colour_share(rgb, w, h, colour)
        check(a > 0.001 and abs(a - b) < 0.3 * b, "the %s shows on the preview (%.4f) as in the PDF (%.4f)"
              % (label, a, b))
    next_button = [k["rect"] for k in controls()["controls"] if k["label"] == "Next page"]
    check(next_button, "the preview has its next-page button")
    if next_button:
        r = next_button[0]
        click_at(r[0] + r[2] / 2, r[1] + r[3] / 2)
        second = until(lambda: (lambda p: p if p and p["page"] == 2 else None)(controls().get("printPreview")), 5)
        check(second, "a click on the next button shows page 2")
        if second:
            shot("preview-page-2.png")
            texts = compare_texts(second, 2)
            check("Page 2 of %d" % pages in texts and "Sheet Budget page 2" in texts,
                  "page 2's header and footer count it: %r" % texts)
            compare_pixels(second, 2, "page-2")

quit_checked(c, proc, wm, errlog, check, failures)
