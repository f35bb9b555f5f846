"""Writes the workbook reader's test workbook with openpyxl: sheet "Sales" holding a
header row, numbers with a format code, a date, a logical, an error, fills (solid colour,
solid white, a "none" pattern that still carries colours), and the defined names a link
leaves behind, including the broken and look-alike ones."""
import datetime
import sys

import openpyxl
from openpyxl.styles import PatternFill
from openpyxl.workbook.defined_name import DefinedName

path = sys.argv[1]
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "Sales"
ws["A1"] = None
ws["B1"] = "North"
ws["C1"] = "South"
ws["A2"] = "Jan"
ws["B2"] = 1234.5
ws["B2"].number_format = "#,##0.0"
ws["C2"] = 7
ws["A3"] = datetime.date(2024, 1, 1)
ws["A3"].number_format = "yyyy-mm-dd"
ws["B3"] = True
ws["C3"] = "#N/A"
ws["B1"].fill = PatternFill(fill_type="solid", fgColor="FFAA3300")
ws["C1"].fill = PatternFill(fill_type="solid", fgColor="FFFFFFFF")
ws["A2"].fill = PatternFill(fill_type=None, fgColor="FF00FF00", bgColor="FF0000FF")
wb.create_sheet("Other")["A1"] = 1


def name(n, text, sheet=None):
    d = DefinedName(n, attr_text=text)
    if sheet is not None:
        d.localSheetId = sheet
    wb.defined_names.append(d)


name("_plvLink_abc", "Sales!$A$1:$C$3", sheet=0)
name("_plvOrient_abc", '"rows"')
name("_plvLink_", "Sales!$A$1:$B$2")
name("_plvlink_low", "Sales!$A$1:$B$2")
name("_plvLink_dup", "Sales!$B$2:$C$3", sheet=1)
name("_plvLink_dup", "Sales!$A$1:$A$2")
name("_plvOrient_dup", '"columns"', sheet=1)
name("_plvOrient_dup", '"rows"')
name("_plvLink_gone", "Sales!#REF!")
name("_plvLink_const", "42")
name("_plvLink_lost", "'No such'!$A$1:$B$2")
name("_plvLink_lower", "sales!$B$2:$C$2")
name("_plvLink_wide", "Sales!$A$1:$Z$100")
name("_plvLink_huge", "Sales!$A$1:$XFD$1048576")
wb.save(path)
