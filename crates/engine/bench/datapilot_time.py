#!/usr/bin/python3
"""The 1,000,000-row report of pivot_bench.cc (BM_ComputeAndRefresh1MRows), timed in
LibreOffice's DataPilot through UNO: the same five columns (Region of 8 texts, City of 200,
Year of 5 numbers, Sales, Units), two row fields, one column field and two data fields (a sum
and an average). The source is entered once; the time is that of inserting the DataPilot,
which computes and writes its output, the best of three. Run by hand:

    /usr/bin/python3 crates/engine/bench/datapilot_time.py [workdir]
"""
import os
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests"))
import office_pipe  # noqa: E402
import uno  # noqa: E402
from com.sun.star.table import CellAddress, CellRangeAddress

ROWS = 1000000
work = sys.argv[1] if len(sys.argv) > 1 else tempfile.mkdtemp()
proc, desktop, doc = office_pipe.start(work, "cwdatapilot")
try:
    sheet = doc.Sheets.getByIndex(0)
    sheet.getCellRangeByPosition(0, 0, 4, 0).setDataArray((("Region", "City", "Year", "Sales", "Units"),))
    chunk = 50000
    for start in range(1, ROWS + 1, chunk):
        block = tuple(("Region %d" % (r % 8), "City %d" % ((r * 7) % 200), 2020.0 + r % 5,
                       (r * 37) % 1000 + 0.5, float(r % 13))
                      for r in range(start, min(start + chunk, ROWS + 1)))
        sheet.getCellRangeByPosition(0, start, 4, start + len(block) - 1).setDataArray(block)
    src = CellRangeAddress()
    src.Sheet, src.StartColumn, src.StartRow, src.EndColumn, src.EndRow = 0, 0, 0, 4, ROWS
    best = None
    tables = sheet.getDataPilotTables()
    for n in range(3):
        desc = tables.createDataPilotDescriptor()
        desc.setSourceRange(src)
        fields = desc.getDataPilotFields()
        orient = lambda w: uno.Enum("com.sun.star.sheet.DataPilotFieldOrientation", w)
        fields.getByIndex(0).Orientation = orient("ROW")
        fields.getByIndex(1).Orientation = orient("ROW")
        fields.getByIndex(2).Orientation = orient("COLUMN")
        sales = fields.getByIndex(3)
        sales.Orientation = orient("DATA")
        sales.Function = uno.Enum("com.sun.star.sheet.GeneralFunction", "SUM")
        units = fields.getByIndex(4)
        units.Orientation = orient("DATA")
        units.Function = uno.Enum("com.sun.star.sheet.GeneralFunction", "AVERAGE")
        at = CellAddress()
        at.Sheet, at.Column, at.Row = 0, 7, 0
        t0 = time.perf_counter()
        tables.insertNewByName("P%d" % n, at, desc)
        took = time.perf_counter() - t0
        best = took if best is None else min(best, took)
        print("DataPilot insert %d: %.0f ms" % (n, took * 1000), flush=True)
        tables.removeByName("P%d" % n)
    print("best: %.0f ms" % (best * 1000))
finally:
    office_pipe.stop(proc, desktop, doc)
