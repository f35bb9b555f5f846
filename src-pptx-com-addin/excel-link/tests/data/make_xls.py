"""Writes an Excel 97-2003 workbook with python3-xlwt (which writes no defined names):
sheet "Data" with a header row, numbers, a long text in the shared strings and a date."""
import datetime
import sys

import xlwt

wb = xlwt.Workbook()
ws = wb.add_sheet("Data")
ws.write(0, 1, "North")
ws.write(0, 2, "Süd")
ws.write(1, 0, "Jan")
ws.write(1, 1, 1234.5)
ws.write(1, 2, 7)
ws.write(2, 0, datetime.date(2024, 1, 1), xlwt.easyxf(num_format_str="yyyy-mm-dd"))
ws.write(2, 1, -0.25)
wb.add_sheet("Other").write(0, 0, 1)
wb.save(sys.argv[1])
