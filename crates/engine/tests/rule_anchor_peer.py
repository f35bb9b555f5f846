#!/usr/bin/python3
"""Where LibreOffice reads the formulas of a saved workbook's conditional formats and validations
from, for the rule anchor peer test.

Usage: rule_anchor_peer.py CASES.json OUT.json WORKDIR. CASES is a list of {"path": xlsx file,
"cells": ["B3", ...]}. OUT holds, per case, one answer per cell of its first sheet: {"rule":
[the cell from whose point of view LibreOffice reads the formulas of the cell's first
conditional format, as A1; its first formula there] or none when no rule covers the cell,
"validation": the same for the cell's validation, none when it has none}."""
import json
import sys

import office_pipe
import uno
from com.sun.star.beans import PropertyValue
from com.sun.star.sheet.ValidationType import ANY

cases_path, out_path, work = sys.argv[1], sys.argv[2], sys.argv[3]
cases = json.load(open(cases_path))
proc, desktop, doc = office_pipe.start(work, "cwanchor")


def a1(col, row):
    letters = ""
    col += 1
    while col:
        col, rest = divmod(col - 1, 26)
        letters = chr(ord("A") + rest) + letters
    return "%s%d" % (letters, row + 1)


try:
    out = []
    hidden = PropertyValue()
    hidden.Name, hidden.Value = "Hidden", True
    for case in cases:
        book = desktop.loadComponentFromURL(uno.systemPathToFileUrl(case["path"]), "_blank", 0,
                                            (hidden,))
        sheet = book.Sheets.getByIndex(0)
        answers = []
        for cell in case["cells"]:
            here = sheet.getCellRangeByName(cell)
            answer = {"rule": None, "validation": None}
            entries = here.ConditionalFormat
            if entries.getCount():
                entry = entries.getByIndex(0)
                at = entry.SourcePosition
                answer["rule"] = [a1(at.Column, at.Row), entry.Formula1]
            validation = here.Validation
            if validation.Type != ANY:
                at = validation.SourcePosition
                answer["validation"] = [a1(at.Column, at.Row), validation.Formula1]
            answers.append(answer)
        out.append(answers)
        book.close(True)
    json.dump(out, open(out_path, "w"))
finally:
    office_pipe.stop(proc, desktop, doc)
