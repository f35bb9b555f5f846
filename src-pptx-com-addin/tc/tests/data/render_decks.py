#!/usr/bin/env python3
"""LibreOffice opens and draws every deck make_decks.py writes.

    render_decks.py WORK_FOLDER

Writes the decks, has LibreOffice (headless, a profile of its own) turn each
into a PNG of its slide, and checks that every picture shows the slide's chart:
pixels of the fixture's series colours where the native chart part is drawn,
anything but white for the decks without one (their label shape), and every
series colour the deck's sources (written beside it) give its chart part,
so the chart part LibreOffice draws is the one the conversion tests check
converted charts against. Exits 1 and names each deck that fails.
"""
import json
import os
import subprocess
import sys

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))


def main():
    work = sys.argv[1]
    decks = os.path.join(work, "decks")
    pngs = os.path.join(work, "png")
    os.makedirs(pngs, exist_ok=True)
    names = subprocess.run([sys.executable, os.path.join(HERE, "make_decks.py"), decks], check=True,
                           capture_output=True, text=True).stdout.split()
    profile = "file://" + os.path.join(work, "profile")
    subprocess.run(["soffice", "-env:UserInstallation=" + profile, "--headless", "--convert-to", "png",
                    "--outdir", pngs] + [os.path.join(decks, n) for n in names],
                   check=True, capture_output=True, timeout=600)
    failed = []
    blue = (0x44, 0x72, 0xC4)
    for n in names:
        png = os.path.join(pngs, n.replace(".pptx", ".png"))
        if not os.path.exists(png):
            failed.append(n + ": no picture")
            continue
        img = Image.open(png).convert("RGB")
        px = img.getdata()
        coloured = sum(1 for p in px if p != (255, 255, 255))
        series = sum(1 for p in px if all(abs(a - b) < 12 for a, b in zip(p, blue)))
        # Decks with a native chart part draw it; the others show their label.
        with_part = not any(k in n for k in ("bare", "waterfall", "mekko", "scatter", "bubble"))
        if coloured < 50 or (with_part and series < 200):
            failed.append(f"{n}: {coloured} drawn pixels, {series} of the first series' colour")
        with open(os.path.join(decks, n.replace(".pptx", ".sources.json"))) as f:
            part = json.load(f)["part"] or []
        for s in part if with_part else []:
            rgb = tuple(int(s["colour"][k:k + 2], 16) for k in (1, 3, 5))
            near = sum(1 for p in px if all(abs(a - b) < 12 for a, b in zip(p, rgb)))
            if near < 100:
                failed.append(f"{n}: {near} pixels of {s['name']}'s colour {s['colour']}")
    for f in failed:
        print(f)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
