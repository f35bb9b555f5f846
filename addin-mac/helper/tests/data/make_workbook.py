"""Writes the Excel link tests' workbook with openpyxl: sheet "Q1 data" with series names
in row 1 (North with a fill), categories in column A, numbers formatted "#,##0.0", and
the link's defined names "_plvLink_<id>" and "_plvOrient_<id>". Called again with
--north N it changes one value, as a user editing the workbook would."""
import sys

import openpyxl
from openpyxl.styles import PatternFill
from openpyxl.workbook.defined_name import DefinedName

path, link_id = sys.argv[1], sys.argv[2]
north = float(sys.argv[sys.argv.index("--north") + 1]) if "--north" in sys.argv else 10.5
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "Q1 data"
rows = [[None, "North", "South"], ["Jan", north, 5], ["Feb", 20, 15.25], ["Mar", 30, 25]]
for r, row in enumerate(rows, start=1):
    for c, v in enumerate(row, start=1):
        cell = ws.cell(row=r, column=c, value=v)
        if r > 1 and c > 1:
            cell.number_format = "#,##0.0"
ws["B1"].fill = PatternFill(fill_type="solid", fgColor="FFAA3300")
wb.defined_names.append(DefinedName("_plvLink_" + link_id, attr_text="'Q1 data'!$A$1:$C$4"))
wb.defined_names.append(DefinedName("_plvOrient_" + link_id, attr_text='"columns"'))
wb.save(path)
