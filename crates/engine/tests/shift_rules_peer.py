#!/usr/bin/python3
"""Which cells a conditional format covers in LibreOffice after cells are inserted or deleted,
for the cell shift peer test.

Usage: shift_rules_peer.py CASES.json OUT.json WORKDIR. CASES is a list of {"rule": "B1:D3",
"band": "B2:C3", "insert": true, "right": true, "probe": "A1:H6"}: a fresh sheet gets the number
5 in every cell of the rule's range and a rule "greater than 1" over it, then the band's cells
are inserted (shifting right or down) or deleted (shifting left or up). OUT holds, per case,
the cells of the probe area that the rule then covers, as A1 texts in row order."""
import json
import sys

import office_pipe
import uno
from com.sun.star.sheet.CellDeleteMode import LEFT, UP
from com.sun.star.sheet.CellInsertMode import DOWN, RIGHT
from com.sun.star.sheet.ConditionOperator import GREATER

cases_path, out_path, work = sys.argv[1], sys.argv[2], sys.argv[3]
cases = json.load(open(cases_path))
proc, desktop, doc = office_pipe.start(work, "cwshift")


def a1(col, row):
    return "%s%d" % (chr(ord("A") + col), row + 1)


try:
    out = []
    for n, case in enumerate(cases):
        if n:
            doc.Sheets.insertNewByName("S%d" % n, n)
        sheet = doc.Sheets.getByIndex(n)
        rule = sheet.getCellRangeByName(case["rule"])
        a = rule.RangeAddress
        for c in range(a.StartColumn, a.EndColumn + 1):
            for r in range(a.StartRow, a.EndRow + 1):
                sheet.getCellByPosition(c, r).Value = 5
        cf = rule.ConditionalFormat
        cf.addNew((office_pipe.prop("Operator", GREATER), office_pipe.prop("Formula1", "1"),
                   office_pipe.prop("StyleName", "Accent")))
        rule.ConditionalFormat = cf
        band = sheet.getCellRangeByName(case["band"]).RangeAddress
        if case["insert"]:
            sheet.insertCells(band, RIGHT if case["right"] else DOWN)
        else:
            sheet.removeRange(band, LEFT if case["right"] else UP)
        sheet = doc.Sheets.getByIndex(n)
        p = sheet.getCellRangeByName(case["probe"]).RangeAddress
        covered = []
        for r in range(p.StartRow, p.EndRow + 1):
            for c in range(p.StartColumn, p.EndColumn + 1):
                if sheet.getCellByPosition(c, r).ConditionalFormat.Count:
                    covered.append(a1(c, r))
        out.append(covered)
    json.dump(out, open(out_path, "w"))
finally:
    office_pipe.stop(proc, desktop, doc)
