"""Writes a workbook with a 200 x 200 linked range (sheet "Wide", names in the first row
and column, numbers with a format code elsewhere, every tenth row filled) for the reading
benchmark. With --time it instead reads that range back with openpyxl, as a python
program would, and prints the median of 5 reads in milliseconds."""
import statistics
import sys
import time

import openpyxl
from openpyxl.styles import PatternFill
from openpyxl.workbook.defined_name import DefinedName

path = sys.argv[1]
if "--time" in sys.argv:
    runs = []
    for _ in range(5):
        t0 = time.perf_counter()
        wb = openpyxl.load_workbook(path)
        ws = wb["Wide"]
        cells = [[(c.value, c.number_format, c.fill.fgColor.rgb) for c in row]
                 for row in ws.iter_rows(min_row=1, max_row=200, min_col=1, max_col=200)]
        runs.append((time.perf_counter() - t0) * 1000)
    print("openpyxl read 200x200: median %.1f ms" % statistics.median(runs))
    sys.exit(0)
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "Wide"
fill = PatternFill(fill_type="solid", fgColor="FF2E75B6")
for r in range(1, 201):
    for c in range(1, 201):
        if r == 1 and c == 1:
            continue
        if r == 1:
            ws.cell(row=r, column=c, value="S%d" % c)
        elif c == 1:
            ws.cell(row=r, column=c, value="C%d" % r)
        else:
            cell = ws.cell(row=r, column=c, value=(r * 7 + c * 13) % 97 + 0.5)
            cell.number_format = "#,##0.0"
            if r % 10 == 0:
                cell.fill = fill
wb.defined_names.append(DefinedName("_plvLink_wide", attr_text="Wide!$A$1:$GR$200"))
wb.save(path)
