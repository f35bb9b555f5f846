#!/usr/bin/python3
"""The canonical workbook text of xlsx-dump, made with openpyxl, for comparing the two readers.

Usage: xlsx_dump.py FILE. Prints the same lines as the C++ tool for the features both model:
values, formulas, styles, merges, panes, comments, links, validations, conditional formats,
tables, page setup and defined names. openpyxl has no warnings, so none are printed.
"""
import struct
import sys

import openpyxl
from openpyxl.styles.colors import COLOR_INDEX
from openpyxl.utils.datetime import to_excel

CF_KINDS = ["cellIs", "expression", "containsText", "notContainsText", "beginsWith", "endsWith",
            "containsBlanks", "notContainsBlanks", "containsErrors", "notContainsErrors", "duplicateValues",
            "uniqueValues", "top10", "aboveAverage", "timePeriod", "colorScale", "dataBar", "iconSet"]
VALIDATION_KINDS = {None: 0, "none": 0, "whole": 1, "decimal": 2, "list": 3, "date": 4, "time": 5, "textLength": 6,
                    "custom": 7}
PAPER = {1: "Letter", 3: "Tabloid", 4: "Ledger", 5: "Legal", 6: "Statement", 7: "Executive", 8: "A3", 9: "A4",
         11: "A5", 12: "B4", 13: "B5", 20: "Envelope #10", 27: "Envelope DL", 34: "Envelope B5"}
PATTERNS = {"solid": "Solid", "mediumGray": "Gray50", "darkGray": "Gray75", "lightGray": "Gray25",
            "gray125": "Gray125", "gray0625": "Gray0625", "darkHorizontal": "DarkHorizontal",
            "darkVertical": "DarkVertical", "darkDown": "DarkDown", "darkUp": "DarkUp", "darkGrid": "DarkGrid",
            "darkTrellis": "DarkTrellis", "lightHorizontal": "LightHorizontal", "lightVertical": "LightVertical",
            "lightDown": "LightDown", "lightUp": "LightUp", "lightGrid": "LightGrid", "lightTrellis": "LightTrellis"}
H_ALIGN = {"left": "Left", "center": "Center", "right": "Right", "fill": "Fill", "justify": "Justify",
           "centerContinuous": "CenterAcross", "distributed": "Distributed"}
V_ALIGN = {"top": "Top", "center": "Center", "justify": "Justify", "distributed": "Distributed"}
BORDERS = {"thin": "Thin", "medium": "Medium", "thick": "Thick", "dashed": "Dashed", "dotted": "Dotted",
           "double": "Double", "hair": "Hair", "mediumDashed": "MediumDashed", "dashDot": "DashDot",
           "mediumDashDot": "MediumDashDot", "dashDotDot": "DashDotDot", "mediumDashDotDot": "MediumDashDotDot",
           "slantDashDot": "SlantDashDot"}


def quote(s):
    return s.replace("\\", "\\\\").replace("\n", "\\n").replace("\r", "\\r").replace("\t", "\\t")


def number(x):
    return "%.15g" % float(x)


def color(c):
    if c is None or c.type == "auto":
        return "auto"
    if c.type == "rgb" and isinstance(c.rgb, str):
        return "#" + c.rgb[-6:].upper()
    if c.type == "theme":
        tint = int(round(abs(c.tint or 0) * 1000)) * (1 if (c.tint or 0) >= 0 else -1)
        return "theme%d/%d" % (c.theme, tint)
    if c.type == "indexed" and c.indexed is not None and c.indexed < 64:
        return "#" + COLOR_INDEX[c.indexed][-6:].upper()
    return "auto"


def font_color(c):
    text = color(c)
    return "auto" if text == "theme1/0" else text


def style_text(cell, base_font):
    f = cell.font if cell.has_style else base_font
    out = "font=%s/%s" % (quote(f.name or "Calibri"), number(f.sz or 11))
    if f.b:
        out += "/bold"
    if f.i:
        out += "/italic"
    if f.u and f.u != "none":
        out += "/underline"
    if f.strike:
        out += "/strike"
    out += "/" + font_color(f.color)
    fill = cell.fill
    if fill is not None and getattr(fill, "fill_type", None) in PATTERNS:
        out += " fill=%s/%s" % (PATTERNS[fill.fill_type], color(fill.fgColor))
    if cell.number_format and cell.number_format != "General":
        out += " numfmt=" + quote(cell.number_format)
    a = cell.alignment
    if a.horizontal in H_ALIGN:
        out += " h=" + H_ALIGN[a.horizontal]
    if a.vertical in V_ALIGN:
        out += " v=" + V_ALIGN[a.vertical]
    if a.wrap_text:
        out += " wrap"
    for side in ("left", "right", "top", "bottom"):
        s = getattr(cell.border, side)
        if s is not None and s.style in BORDERS:
            out += " border-%s=%s" % (side, BORDERS[s.style])
    return out


def value_text(v, data_type, epoch):
    if v is None:
        return "empty"
    if isinstance(v, bool):
        return "b:TRUE" if v else "b:FALSE"
    if hasattr(v, "year") or hasattr(v, "hour"):
        return "n:" + number(to_excel(v, epoch))
    if isinstance(v, (int, float)):
        return "n:" + number(v)
    if data_type == "e":
        return "e:" + v
    return "s:" + quote(str(v))


def main(path):
    values = openpyxl.load_workbook(path, data_only=True)
    formulas = openpyxl.load_workbook(path)
    out = []
    epoch = values.epoch
    base_font = values._fonts[values._cell_styles[0].fontId] if values._cell_styles else None
    for ws, wf in zip(values.worksheets, formulas.worksheets):
        n = quote(ws.title)
        out.append("sheet " + n)
        base = None
        for (row, col), cell in sorted(ws._cells.items()):
            fcell = wf._cells.get((row, col))
            formula = fcell.value if fcell is not None and fcell.data_type == "f" else None
            styled = cell.has_style and cell.style_id != 0
            if cell.value is None and formula is None and not styled:
                continue
            line = "cell %s!%s %s" % (n, cell.coordinate, value_text(cell.value, cell.data_type, epoch))
            if formula is not None:
                line += " f:" + formula[1:]
            if styled:
                if base is None:
                    class Base:
                        has_style = False
                        font = base_font
                        fill = None
                        number_format = "General"
                        alignment = openpyxl.styles.Alignment()
                        border = openpyxl.styles.Border()
                    base = style_text(Base, base_font)
                text = style_text(cell, base_font)
                if text != base:
                    line += " " + text
            out.append(line)
        for m in ws.merged_cells.ranges:
            out.append("merge %s %s" % (n, m.coord))
        if ws.freeze_panes:
            c = ws[ws.freeze_panes]
            out.append("freeze %s rows=%d cols=%d" % (n, c.row - 1, c.column - 1))
        for (row, col), cell in sorted(ws._cells.items()):
            if cell.comment is not None:
                out.append("comment %s!%s %s|%s" % (n, cell.coordinate, quote(cell.comment.author or ""),
                                                   quote(cell.comment.text)))
        for (row, col), cell in sorted(ws._cells.items()):
            h = cell.hyperlink
            if h is not None:
                target = h.target or ""
                if h.location:
                    target = target + "#" + h.location if target else h.location.lstrip("#")
                if target:
                    out.append("link %s!%s %s" % (n, cell.coordinate, quote(target)))
        for dv in ws.data_validations.dataValidation:
            f1 = (dv.formula1 or "").strip()
            if f1 and not f1.startswith('"') and dv.type == "list":
                f1 = "=" + f1
            out.append("validation %s %s kind=%d f1=%s" % (n, str(dv.sqref), VALIDATION_KINDS.get(dv.type, 0),
                                                           quote(f1)))
        for cf in ws.conditional_formatting:
            for rule in cf.rules:
                out.append("cf %s %s kind=%d priority=%d" % (n, str(cf.sqref), CF_KINDS.index(rule.type),
                                                              rule.priority or 0))
        for t in ws.tables.values():
            cols = ",".join(quote(c.name) for c in t.tableColumns)
            style = t.tableStyleInfo.name if t.tableStyleInfo is not None and t.tableStyleInfo.name else ""
            out.append("table %s %s %s style=%s columns=%s" % (n, quote(t.displayName or t.name), t.ref,
                                                               quote(style), cols))
        ps, pm = ws.page_setup, ws.page_margins
        scale = min(max(int(ps.scale), 10), 400) if ps.scale is not None else 100
        paper = PAPER.get(int(ps.paperSize), "Letter") if ps.paperSize is not None else "Letter"
        # The model keeps margins as 32-bit floats.
        margins = ",".join("%.3g" % struct.unpack("f", struct.pack("f", v))[0] for v in (pm.left, pm.right, pm.top, pm.bottom, pm.header, pm.footer))
        out.append("page %s orientation=%s paper=%s scale=%d margins=%s" % (
            n, "landscape" if ps.orientation == "landscape" else "portrait", quote(paper), scale, margins))
    for d in formulas.defined_names.definedName:
        low = d.name.lower()
        if low in ("_xlnm.print_area", "_xlnm.print_titles", "_xlnm._filterdatabase") or low.startswith("_xlchart."):
            continue
        scope = "*" if d.localSheetId is None else quote(formulas.worksheets[int(d.localSheetId)].title)
        out.append("name %s %s %s" % (scope, quote(d.name), quote((d.attr_text or "").strip().lstrip("="))))
    sys.stdout.write("".join(line + "\n" for line in out))


if __name__ == "__main__":
    main(sys.argv[1])
