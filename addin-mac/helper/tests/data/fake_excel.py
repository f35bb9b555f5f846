"""A stand-in for Excel answering the add-in's AppleScript, as the reply records the
helper reads: it opens a workbook with openpyxl and reports either a selection
(--select "Sheet!A1:C3") or the range of a link's defined name (--link ID); with
--values it leaves out number formats and colours, as the background watch asks.

Records are separated by U+001E, fields by U+001F: book (path, workbook id, holds the
link), orient, area (sheet, address) and one v record per cell (row, column, type,
value, number format, fill colour), rows and columns counted from 1 inside the area.
"""
import sys

import openpyxl
from openpyxl.utils.cell import range_boundaries, get_column_letter

RS, US = "\x1e", "\x1f"


def record(*fields):
    return US.join(str(f) for f in fields) + RS


def main():
    if sys.argv[1] == "excel":
        # Run as the add-in's PlotvaneExcel.scpt: the handler "excel" with one
        # TAB-separated argument, "select", "link" or "books" (the watch's
        # values of the workbook's link), then the workbook and its range, id
        # or "values".
        fields = sys.argv[2].split("\t")
        kind, path = fields[0], fields[1]
        if kind == "books":
            wb = openpyxl.load_workbook(path)
            ids = [d.name[len("_plvLink_"):] for d in wb.defined_names.definedName
                   if d.name.startswith("_plvLink_")]
            if not ids:
                sys.stdout.write(record("err", "no linked range"))
                return
            sys.argv = [sys.argv[0], path, "--link", ids[0], "--values"]
        else:
            sys.argv = [sys.argv[0], path, "--select" if kind == "select" else "--link", fields[2]]
    path = sys.argv[1]
    mode, arg = sys.argv[2], sys.argv[3]
    wb = openpyxl.load_workbook(path)
    names = {d.name: d for d in wb.defined_names.definedName}
    out = []
    if mode == "--link":
        link = "_plvLink_" + arg
        holds = link in names
        out.append(record("book", path, "", "1" if holds else "0"))
        orient = names.get("_plvOrient_" + arg)
        if orient is not None:
            out.append(record("orient", orient.attr_text))
        if not holds:
            sys.stdout.write("".join(out))
            return
        text = names[link].attr_text
        if "#REF!" in text:
            out.append(record("gone"))
            sys.stdout.write("".join(out))
            return
        sheet, address = text.rsplit("!", 1)
        sheet = sheet.strip("'").replace("''", "'")
    else:
        sheet, address = arg.rsplit("!", 1)
        out.append(record("book", path, "", "0"))
    out.append(record("area", sheet, address))
    ws = wb[sheet]
    c0, r0, c1, r1 = range_boundaries(address.replace("$", ""))
    for r in range(r0, r1 + 1):
        for c in range(c0, c1 + 1):
            cell = ws.cell(row=r, column=c)
            v = cell.value
            if v is None:
                kind, text = "s", ""
            elif isinstance(v, bool):
                kind, text = "b", "true" if v else "false"
            elif isinstance(v, (int, float)):
                kind, text = "n", repr(v)
            else:
                kind, text = "s", str(v)
            fill = ""
            if cell.fill is not None and cell.fill.fill_type == "solid":
                rgb = cell.fill.fgColor.rgb
                if isinstance(rgb, str) and len(rgb) == 8:
                    fill = "#" + rgb[2:]
            if "--values" in sys.argv:
                out.append(record("v", r - r0 + 1, c - c0 + 1, kind, text))
            else:
                out.append(record("v", r - r0 + 1, c - c0 + 1, kind, text, cell.number_format, fill))
    sys.stdout.write("".join(out))


main()
