#!/usr/bin/python3
"""LibreOffice's DataPilot over a source given as JSON, for the pivot peer test.

Usage: datapilot_peer.py SPEC.json OUT.json WORKDIR. SPEC holds "rows" (the source, header
first; numbers as numbers, texts as texts, null for a blank, {"error": "#DIV/0!"} for an error
and {"date": serial} for a date) and "cases", each {"rows": [...], "columns": [...],
"func": "SUM", "group": {"field": name, "by": "YEARS"} or null}. For every case the DataPilot
is built in a headless LibreOffice and every cell of its result area is written to OUT as
{"filters": {field: item}, "value": number, "data": bool}: the items that select the cell
(none for the grand total) and whether any source row reached it."""
import json
import sys

import office_pipe
import uno
from com.sun.star.sheet import DataPilotFieldGroupInfo
from com.sun.star.table import CellAddress, CellRangeAddress

spec_path, out_path, work = sys.argv[1], sys.argv[2], sys.argv[3]
spec = json.load(open(spec_path))
proc, desktop, doc = office_pipe.start(work, "cwpivot")
try:
    sheet = doc.Sheets.getByIndex(0)
    formats = doc.NumberFormats
    date_key = formats.queryKey("YYYY-MM-DD", doc.CharLocale, False)
    if date_key < 0:
        date_key = formats.addNew("YYYY-MM-DD", doc.CharLocale)
    errors = {"#DIV/0!": "=1/0", "#N/A": "=NA()", "#VALUE!": "=\"a\"+1"}
    rows = spec["rows"]
    for r, row in enumerate(rows):
        for c, v in enumerate(row):
            cell = sheet.getCellByPosition(c, r)
            if v is None:
                continue
            if isinstance(v, str):
                cell.setString(v)
            elif isinstance(v, dict) and "error" in v:
                cell.setFormula(errors[v["error"]])
            elif isinstance(v, dict) and "date" in v:
                cell.setValue(v["date"])
                cell.NumberFormat = date_key
            else:
                cell.setValue(v)
    header = rows[0]
    src = CellRangeAddress()
    src.Sheet, src.StartColumn, src.StartRow = 0, 0, 0
    src.EndColumn, src.EndRow = len(header) - 1, len(rows) - 1
    orient = uno.Enum("com.sun.star.sheet.DataPilotFieldOrientation", "ROW")
    results = []
    tables = sheet.getDataPilotTables()
    for n, case in enumerate(spec["cases"]):
        desc = tables.createDataPilotDescriptor()
        desc.setSourceRange(src)
        fields = desc.getDataPilotFields()
        byname = {header[i]: fields.getByIndex(i) for i in range(len(header))}
        for name in case["rows"]:
            byname[name].Orientation = uno.Enum("com.sun.star.sheet.DataPilotFieldOrientation", "ROW")
        for name in case["columns"]:
            byname[name].Orientation = uno.Enum("com.sun.star.sheet.DataPilotFieldOrientation", "COLUMN")
        data = byname[case["data"]]
        data.Orientation = uno.Enum("com.sun.star.sheet.DataPilotFieldOrientation", "DATA")
        data.Function = uno.Enum("com.sun.star.sheet.GeneralFunction", case["func"])
        if case.get("group"):
            gi = DataPilotFieldGroupInfo()
            gi.HasDateValues = True
            gi.HasAutoStart = True
            gi.HasAutoEnd = True
            gi.GroupBy = uno.getConstantByName(
                "com.sun.star.sheet.DataPilotFieldGroupBy." + case["group"]["by"])
            byname[case["group"]["field"]].createDateGroup(gi)
        at = CellAddress()
        at.Sheet, at.Column, at.Row = 0, len(header) + 2, 0
        name = "P%d" % n
        tables.insertNewByName(name, at, desc)
        table = tables.getByName(name)
        out = table.getOutputRange()
        cells = []
        for r in range(out.StartRow, out.EndRow + 1):
            for c in range(out.StartColumn, out.EndColumn + 1):
                pos = CellAddress()
                pos.Sheet, pos.Column, pos.Row = 0, c, r
                pd = table.getPositionData(pos)
                if pd.PositionType != 1:  # RESULT
                    continue
                d = pd.PositionData
                cells.append({"filters": {f.FieldName: f.MatchValueName for f in d.FieldFilters},
                              "value": d.Result.Value,
                              "data": bool(d.Result.Flags & 1),
                              "error": bool(d.Result.Flags & 4)})
        results.append(cells)
        tables.removeByName(name)
    json.dump(results, open(out_path, "w"))
finally:
    office_pipe.stop(proc, desktop, doc)
