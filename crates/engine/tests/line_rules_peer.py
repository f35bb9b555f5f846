#!/usr/bin/python3
"""Which cells a conditional format over whole columns or rows covers in LibreOffice after whole
rows or columns are inserted or deleted, for the line edit peer test.

Usage: line_rules_peer.py CASES.json OUT.json WORKDIR. CASES is a list of {"rule": "B:B",
"rows": true, "at": 0, "count": 2, "insert": false}: a fresh sheet gets a rule "greater than 1"
over the rule's columns or rows, then `count` rows (or columns, when "rows" is false) are
inserted before the zero-based line `at` or deleted from it. OUT holds, per case, the rule's
ranges afterwards as A1 texts ("B:B" for whole columns, "3:3" for whole rows), none when the
rule is gone."""
import json
import sys

import office_pipe
from com.sun.star.sheet.ConditionOperator import GREATER

cases_path, out_path, work = sys.argv[1], sys.argv[2], sys.argv[3]
cases = json.load(open(cases_path))
proc, desktop, doc = office_pipe.start(work, "cwlines")


def letters(col):
    out = ""
    col += 1
    while col:
        col, rest = divmod(col - 1, 26)
        out = chr(ord("A") + rest) + out
    return out


def lines_of(sheet, text):
    """The range of whole columns (B:C) or whole rows (3:4) that TEXT names."""
    first, last = text.split(":")
    if first.isdigit():
        return sheet.getCellRangeByPosition(0, int(first) - 1, sheet.Columns.Count - 1,
                                            int(last) - 1)
    return sheet.getCellRangeByName("%s1:%s%d" % (first, last, sheet.Rows.Count))


def a1(sheet, a):
    if a.StartRow == 0 and a.EndRow == sheet.Rows.Count - 1:
        return "%s:%s" % (letters(a.StartColumn), letters(a.EndColumn))
    if a.StartColumn == 0 and a.EndColumn == sheet.Columns.Count - 1:
        return "%d:%d" % (a.StartRow + 1, a.EndRow + 1)
    return "%s%d:%s%d" % (letters(a.StartColumn), a.StartRow + 1, letters(a.EndColumn),
                          a.EndRow + 1)


try:
    out = []
    for n, case in enumerate(cases):
        if n:
            doc.Sheets.insertNewByName("S%d" % n, n)
        sheet = doc.Sheets.getByIndex(n)
        rule = lines_of(sheet, case["rule"])
        cf = rule.ConditionalFormat
        cf.addNew((office_pipe.prop("Operator", GREATER), office_pipe.prop("Formula1", "1"),
                   office_pipe.prop("StyleName", "Accent")))
        rule.ConditionalFormat = cf
        lines = sheet.Rows if case["rows"] else sheet.Columns
        if case["insert"]:
            lines.insertByIndex(case["at"], case["count"])
        else:
            lines.removeByIndex(case["at"], case["count"])
        formats = sheet.ConditionalFormats.ConditionalFormats
        out.append([a1(sheet, a) for a in formats[0].Range.RangeAddresses] if formats else None)
    json.dump(out, open(out_path, "w"))
finally:
    office_pipe.stop(proc, desktop, doc)
