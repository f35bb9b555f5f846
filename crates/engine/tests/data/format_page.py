"""What a reader sees of each labelled row of a PDF's first page.

Usage: format_page.py PAGE.pdf PICTURE: draws the page at 288 dpi into PICTURE.png (pdftoppm),
finds its words (pdftotext -bbox) and prints a JSON object from each row's label (r<n>, its
first word) to [words, colour, fill]: the words right of the label joined by single spaces, the
colour of the pixel of their box farthest from the fill, and the fill at the pixel just above
the middle of the words, inside the cell."""
import html
import json
import re
import subprocess
import sys

from PIL import Image

WORD = r'xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)<'


def hexed(p):
    return "%02X%02X%02X" % p


def main(pdf, png):
    subprocess.run(["/usr/bin/pdftoppm", "-r", "288", "-f", "1", "-l", "1", "-png", "-singlefile",
                    pdf, png], check=True)
    px = Image.open(png + ".png").convert("RGB").load()
    box = subprocess.run(["/usr/bin/pdftotext", "-f", "1", "-l", "1", "-bbox", pdf, "-"],
                         capture_output=True, text=True).stdout
    lines = {}
    for m in re.finditer(WORD, box):
        x0, y0, x1, y1 = (float(m.group(i)) * 4 for i in range(1, 5))
        word = (x0, y0, x1, y1, html.unescape(m.group(5)))
        lines.setdefault(round((y0 + y1) / 16), []).append(word)
    out = {}
    for words in lines.values():
        words.sort()
        if not re.fullmatch(r"r\d+", words[0][4]) or len(words) < 2:
            continue
        rest = words[1:]
        x0, y0 = min(w[0] for w in rest), min(w[1] for w in rest)
        x1, y1 = max(w[2] for w in rest), max(w[3] for w in rest)
        fill = px[int((x0 + x1) / 2), int(y0) - 3]
        inside = (px[x, y] for x in range(int(x0), int(x1)) for y in range(int(y0), int(y1)))
        far = max((sum(abs(a - b) for a, b in zip(p, fill)), p) for p in inside)[1]
        out[words[0][4]] = [" ".join(w[4] for w in rest), hexed(far), hexed(fill)]
    print(json.dumps(out))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
