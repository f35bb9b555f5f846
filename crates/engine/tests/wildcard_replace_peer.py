#!/usr/bin/python3
"""LibreOffice's Replace All with wildcards, for the Find and Replace peer test.

Usage: wildcard_replace_peer.py CASES.json OUT.json WORKDIR. CASES is a list of
[text, pattern, replacement]; each text is put in a cell of its own and replaced there by a
headless LibreOffice searching with wildcards, case ignored. OUT is the list of the texts the
cells hold afterwards, in the same order."""
import json
import sys

import office_pipe

cases_path, out_path, work = sys.argv[1], sys.argv[2], sys.argv[3]
cases = json.load(open(cases_path))
proc, desktop, doc = office_pipe.start(work, "cwreplace")
try:
    sheet = doc.Sheets.getByIndex(0)
    out = []
    for row, (text, pattern, replacement) in enumerate(cases):
        cell = sheet.getCellByPosition(0, row)
        cell.String = text
        found = sheet.getCellRangeByName("A%d" % (row + 1))
        d = found.createReplaceDescriptor()
        d.SearchString = pattern
        d.ReplaceString = replacement
        d.setPropertyValue("SearchWildcard", True)
        d.setPropertyValue("SearchCaseSensitive", False)
        found.replaceAll(d)
        out.append(cell.String)
    json.dump(out, open(out_path, "w"))
finally:
    office_pipe.stop(proc, desktop, doc)
